/*
 * Names a new pair of files per open() and swaps the open objects over to them.
 */
#include "support/scratch_store.h"

#include "config/preferences.h"
#include "store/database/local_database.h"

ScratchStore::ScratchStore() = default;

// Defined here because unique_ptr needs the complete types to delete them.
ScratchStore::~ScratchStore() = default;

void ScratchStore::open(const QString &prefix)
{
    m_name = prefix + QString::number(++m_files);
    reopen();
}

void ScratchStore::reopen()
{
    close();
    m_db = std::make_unique<LocalDatabase>(m_dir.filePath(m_name + QStringLiteral(".db")));
    m_prefs = std::make_unique<Preferences>(m_dir.filePath(m_name + QStringLiteral(".ini")));
}

void ScratchStore::close()
{
    m_prefs.reset();
    m_db.reset();
}

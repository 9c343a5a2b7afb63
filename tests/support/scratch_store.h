#pragma once

#include <QString>
#include <QTemporaryDir>

#include <memory>

class LocalDatabase;
class Preferences;

// A fresh database and preference file for each test, owned here and handed
// to the code under test through db() and prefs(). Every open() starts on
// new files in one temporary folder, so nothing leaks from one test into
// the next.
class ScratchStore
{
public:
    ScratchStore();
    ~ScratchStore();

    // Opens "<prefix><n>.db" and "<prefix><n>.ini"; the previous pair closes.
    void open(const QString &prefix);
    // Closes both and opens the same pair again, as a till restarted over
    // its files.
    void reopen();
    // Closes both; db() and prefs() are null until the next open().
    void close();

    LocalDatabase *db() const { return m_db.get(); }
    Preferences *prefs() const { return m_prefs.get(); }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    int m_files = 0;
    QString m_name;
    std::unique_ptr<LocalDatabase> m_db;
    std::unique_ptr<Preferences> m_prefs;
};

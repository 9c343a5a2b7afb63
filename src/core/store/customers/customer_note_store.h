#pragma once

#include "models/customer_note_record.h"
#include "utils/result.h"

#include <QList>
#include <QString>

class LocalDatabase;

// Free-text notes about a customer (customer_notes), written on this till
// and uploaded by the push cycle. A customer's notes may be stored under its
// "srv_" id or under the bare server id, so reads take both forms.
class CustomerNoteStore
{
public:
    explicit CustomerNoteStore(LocalDatabase &database);

    // Every note of the customer not waiting for its deletion upload, newest
    // update first.
    Result<QList<CustomerNoteRecord>> notesOf(const QString &serverForm, const QString &bareForm);
    // A new note, pending upload; `now` is both its creation and update time.
    Result<void> insert(const QString &id, const QString &customerId, const QString &content, const QString &now);
    // The note leaves every list at once; the row stays until the cloud
    // confirms the deletion.
    Result<void> markDeleted(const QString &id);

private:
    LocalDatabase &m_database;
};

#pragma once

#include <QString>

// A free-text note kept about a customer.
struct CustomerNoteRecord
{
    QString id;
    QString customerId;
    QString content;
    QString createdAt;
    QString updatedAt;

    bool operator==(const CustomerNoteRecord &other) const = default;
};

#pragma once

#include <QList>
#include <QString>

// One save of an option group ("extra") with its options and the products
// that offer it. Every id is chosen before the write, so the store only
// writes what it is given.
struct ExtraGroupWrite
{
    struct Option
    {
        QString id;
        // An option read from the database keeps its row (availability,
        // stock mode, its product_extras rows); a new one is inserted.
        bool isNew = true;
        QString name;
        double price = 0;
    };

    struct Link
    {
        QString id;
        QString productId;
    };

    QString id;
    bool create = false;
    QString name;
    QString selectionMode;
    bool isRequired = false;
    QList<Option> options;
    QList<Link> links;
    // Local ISO time of the save.
    QString now;
};

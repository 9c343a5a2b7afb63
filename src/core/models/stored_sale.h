#pragma once

#include "models/transaction.h"
#include "utils/json_util.h"

#include <QString>

#include <optional>

// A stored sale as its upload reads it: the typed sale, and beside it what
// the typed sale reads into a default or a normalised form. The cloud is
// sent what the row holds: a row of an older till keeps its NULLs and its
// time text, and lines the cloud's history wrote keep the cloud's number
// forms (a whole quantity as 2, where the till writes 2.0).
struct StoredSale
{
    Transaction sale;
    // The cloud's id of the sale; its own id until the cloud gave one.
    QString syncId;
    // NULL stays unset where the typed sale reads "" or "dine_in".
    std::optional<QString> orderNumber;
    std::optional<QString> orderType;
    std::optional<QString> cashierName;
    QString createdAt; // the stored text, which the typed time may not keep
    // The items and payments columns as decoded; each a list, unless
    // `unreadable` says why one of them is not.
    OrderedJson lines = OrderedJson::array();
    OrderedJson payments = OrderedJson::array();
    QString unreadable;
};

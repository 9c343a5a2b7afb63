#pragma once

#include <QString>

#include <functional>
#include <optional>

class SaleCustomerStore;

// Where a digital receipt can go: a customer's phone and email as this till
// stores them. Handed to the pages that send receipts as a look-up, so they
// hold no database.
class CustomerContacts
{
public:
    struct Contact
    {
        QString phone;
        QString email;
    };

    // None for a customer that cannot be read.
    using Lookup = std::function<std::optional<Contact>(const QString &customerId)>;

    static Lookup stored(SaleCustomerStore *store);
};

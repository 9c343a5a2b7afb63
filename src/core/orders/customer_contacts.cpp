/*
 * Builds a look-up that reads the store anew at each call and turns a failed read into none.
 */
#include "orders/customer_contacts.h"

#include "store/sales/sale_customer_store.h"

CustomerContacts::Lookup CustomerContacts::stored(SaleCustomerStore *store)
{
    // The look-up keeps the bare pointer, so the store must outlive every copy of it.
    return [store](const QString &customerId) -> std::optional<Contact> {
        const Result<SaleCustomerStore::Contact> read = store->contact(customerId);
        if (!read)
            return std::nullopt;
        return Contact { read.value().phone, read.value().email };
    };
}

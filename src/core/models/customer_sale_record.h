#pragma once

#include <QString>

#include <optional>

// One completed sale in a customer's history, from this till or the cloud.
struct CustomerSaleRecord
{
    std::optional<QString> orderNumber;
    double grandTotal = 0;
    // The lines as JSON text (productName and quantity of each).
    QString items;
    QString createdAt;

    bool operator==(const CustomerSaleRecord &other) const = default;
};

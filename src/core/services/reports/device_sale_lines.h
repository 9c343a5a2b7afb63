#pragma once

#include <string_view>
#include <vector>

// The four fields of each line of a stored `items` text that the device
// report and the dashboard count (product id, name, quantity, unit price),
// read straight from the bytes: a month is thousands of sales, and building
// every field of every line (SaleJsonScanner) costs more than the query that
// read them.
//
// It accepts only the plain form the till writes (an array of objects of
// ASCII strings without escapes, simple numbers, literals, nested lists and
// objects of the same), where it reads exactly what
// DeviceSalesReport::lenientLines reads, and declines everything else, which
// the caller then gives to lenientLines.
namespace DeviceSaleLines {

struct Line
{
    // A text product id; empty when the line has none or one of another type.
    std::string_view productId;
    // The id a Transaction read by the general reader carries
    // (TransactionJson): "productId", else "product_id", a null counting as
    // absent; empty unless that one is a text. It alone tells the line that
    // carries the rest of a bill as SaleTakings tells it.
    std::string_view keptId;
    // Empty when absent or null.
    std::string_view productName;
    // A name, even "", was given (not absent, not null).
    bool named = false;
    double quantity = 1;
    double price = 0;
};

// Fills `lines` (cleared first) and answers true, or answers false for a
// text outside the plain form.
bool read(std::string_view items, std::vector<Line> &lines);

} // namespace DeviceSaleLines

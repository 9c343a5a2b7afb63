/*
 * Builds one fixed JSON array of sale lines as text, the same on each call, for benchmarks that
 * need a realistic sale.
 */
#pragma once

#include <QLatin1Char>
#include <QString>
#include <QStringList>

// Six lines with their options and notes: about 2 KB, as a busy outlet's sale.
inline QString benchItems()
{
    QStringList lines;
    for (int l = 0; l < 6; ++l) {
        // arg() fills both %1 marks with the line's number: l = 0 gives "p_0" and "Nasi Goreng
        // Spesial 0".
        lines << QStringLiteral(R"({"productId":"p_%1","productName":"Nasi Goreng Spesial %1","quantity":2,)"
                                R"("price":25000,"total":50000,"notes":"pedas, tanpa bawang goreng",)"
                                R"("extras":[{"id":"x1","name":"Telur Mata Sapi"},{"id":"x2","name":"Kerupuk"}],)"
                                R"("commissionEmployee":"","batchNumber":1,"packageId":null,"packageName":null,)"
                                R"("categoryName":"Makanan Utama","discountShare":0.0})")
                     .arg(l);
    }
    // Joining puts commas only between lines, five for six, since JSON allows no trailing one.
    return QLatin1Char('[') + lines.join(QLatin1Char(',')) + QLatin1Char(']');
}

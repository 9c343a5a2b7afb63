#pragma once

#include "models/transaction.h"

#include <QList>

#include <functional>
#include <initializer_list>

// The sales a report counts, handed over one at a time in the order they
// were read. A report folds each into its figures as it comes and keeps
// none, so a year of a busy outlet needs the memory of its groups, not of
// its sales.
class SaleWalk
{
public:
    using Visit = std::function<void(const Transaction &)>;
    using Source = std::function<void(const Visit &)>;

    // Sales already read, in their order; implicit, so rows in hand go to a
    // report as they are.
    SaleWalk(QList<Transaction> sales);
    SaleWalk(std::initializer_list<Transaction> sales);
    // `source` calls its argument once per sale; a source that reads may
    // stop early and say so to whoever made it.
    explicit SaleWalk(Source source);

    void each(const Visit &visit) const;

private:
    QList<Transaction> m_sales;
    Source m_source;
};

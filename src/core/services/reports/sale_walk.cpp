/*
 * Hands sales to a visitor one by one, from the source when one is set, otherwise from the stored
 * list.
 */
#include "services/reports/sale_walk.h"

SaleWalk::SaleWalk(QList<Transaction> sales) : m_sales(std::move(sales))
{ }

SaleWalk::SaleWalk(std::initializer_list<Transaction> sales) : m_sales(sales)
{ }

SaleWalk::SaleWalk(Source source) : m_source(std::move(source))
{ }

void SaleWalk::each(const Visit &visit) const
{
    if (m_source) {
        m_source(visit);
        return;
    }
    for (const Transaction &sale : m_sales)
        visit(sale);
}

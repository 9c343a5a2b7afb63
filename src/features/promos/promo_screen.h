#pragma once

#include "features/promos/promo_services.h"

#include <QWidget>

class QPushButton;
class QStackedWidget;
class QTabBar;
class QVBoxLayout;

// The outlet's promotions on this till, per transaction and per product.
// Users whose role may give discounts add, edit and delete them; others
// see the list only. Nothing here is uploaded.
class PromoScreen : public QWidget
{
    Q_OBJECT

public:
    using Collaborators = PromoServices;

    explicit PromoScreen(Collaborators collaborators, QWidget *parent = nullptr);

    void loadPromos();
    const QList<PromoRecord> &promoRows() const { return m_rows; }
    bool isLoading() const { return m_loading; }
    void showFormDialog(const std::optional<PromoRecord> &promo);
    void confirmDelete(const PromoRecord &promo);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void loadProducts();
    void buildPromoList(QVBoxLayout *list, const QList<PromoRecord> &promos, bool mayChange);
    QWidget *buildCard(const PromoRecord &promo, bool mayChange);

    Collaborators m_with;
    QList<PromoRecord> m_rows;
    QList<ProductChoice> m_products;
    bool m_loading = true;
    QTabBar *m_tabs = nullptr;
    QStackedWidget *m_pages = nullptr;
    QStackedWidget *m_tabPages = nullptr;
    QVBoxLayout *m_transactionList = nullptr;
    QVBoxLayout *m_productList = nullptr;
    QPushButton *m_add = nullptr;
};

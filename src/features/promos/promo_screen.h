#pragma once

#include "features/promos/promo_services.h"

#include <QVariantMap>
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
    const QList<QVariantMap> &promoRows() const { return m_rows; }
    bool isLoading() const { return m_loading; }
    void showFormDialog(const std::optional<QVariantMap> &row);
    void confirmDelete(const QVariantMap &row);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void loadProducts();
    void buildPromoList(QVBoxLayout *list, const QList<QVariantMap> &rows, bool mayChange);
    QWidget *buildCard(const QVariantMap &row, bool mayChange);

    Collaborators m_with;
    QList<QVariantMap> m_rows;
    QList<QVariantMap> m_products;
    bool m_loading = true;
    QTabBar *m_tabs = nullptr;
    QStackedWidget *m_pages = nullptr;
    QStackedWidget *m_tabPages = nullptr;
    QVBoxLayout *m_transactionList = nullptr;
    QVBoxLayout *m_productList = nullptr;
    QPushButton *m_add = nullptr;
};

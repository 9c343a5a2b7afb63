#pragma once

#include "features/products/catalogue_services.h"
#include "services/catalogue/inventory_counter.h"

#include <QWidget>

class QStackedWidget;
class QVBoxLayout;

// The stock table: raw materials, then products whose stock is held on the
// product, each with its opening, received, sold and current figures for
// today. Counted once, when the page is made; it writes nothing.
class InventoryScreen : public QWidget
{
    Q_OBJECT

public:
    using Collaborators = CatalogueServices;

    explicit InventoryScreen(Collaborators collaborators, QWidget *parent = nullptr);

    const QList<InventoryCounter::Line> &lines() const { return m_lines; }
    bool isLoading() const { return m_loading; }

private:
    void loadInventory();
    QWidget *buildRow(const InventoryCounter::Line &line);

    Collaborators m_with;
    QList<InventoryCounter::Line> m_lines;
    bool m_loading = true;
    QStackedWidget *m_pages = nullptr;
    QVBoxLayout *m_rows = nullptr;
};

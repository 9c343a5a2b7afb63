#pragma once

#include "features/products/catalogue_services.h"
#include "services/catalogue/unique_micros.h"

#include <QWidget>

class QPushButton;
class QStackedWidget;
class QVBoxLayout;

// "Master Ekstra": the option groups that products offer when sold, newest
// first, each an expandable card with its rule, options and actions. Saves
// and deletes stay on this till.
class ExtraScreen : public QWidget
{
    Q_OBJECT

public:
    using Collaborators = CatalogueServices;

    explicit ExtraScreen(Collaborators collaborators, QWidget *parent = nullptr);

    void loadData();
    const QList<ExtraGroupRecord> &groupRows() const { return m_groups; }
    bool isLoading() const { return m_loading; }
    void showMainDialog(const std::optional<ExtraGroupRecord> &group);
    void confirmDelete(const ExtraGroupRecord &group);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildCard(const ExtraGroupRecord &group, bool mayDelete);

    Collaborators m_with;
    QList<ExtraGroupRecord> m_groups;
    QList<ProductChoice> m_products;
    bool m_loading = true;
    // Option and link ids of every save of this page come from here.
    UniqueMicros m_micros;
    QStackedWidget *m_pages = nullptr;
    QVBoxLayout *m_list = nullptr;
    QPushButton *m_add = nullptr;
};

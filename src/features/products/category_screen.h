#pragma once

#include "features/products/catalogue_services.h"

#include <QWidget>

class QPushButton;
class QStackedWidget;
class QVBoxLayout;

// The product categories by name, with their icons; a category is added or
// changed in a small form and sent once to the cloud. Categories are not
// deleted here.
class CategoryScreen : public QWidget
{
    Q_OBJECT

public:
    using Collaborators = CatalogueServices;

    explicit CategoryScreen(Collaborators collaborators, QWidget *parent = nullptr);

    void loadData();
    const QList<CategoryRecord> &categoryRows() const { return m_rows; }
    bool isLoading() const { return m_loading; }
    void showFormDialog(const std::optional<CategoryRecord> &category);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildCard(const CategoryRecord &category);

    Collaborators m_with;
    QList<CategoryRecord> m_rows;
    bool m_loading = true;
    QStackedWidget *m_pages = nullptr;
    QVBoxLayout *m_list = nullptr;
    QPushButton *m_add = nullptr;
};

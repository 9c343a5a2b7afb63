#pragma once

#include "features/products/catalogue_services.h"

#include <QWidget>

class ProductCardDelegate;
class ProductListModel;
class QComboBox;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedWidget;

// The catalogue's products: newest first, filtered by a search and a
// category that survive reloads; a tap opens the product form, the owner
// may delete. Rows changed elsewhere show at the next reload.
class ProductScreen : public QWidget
{
    Q_OBJECT

public:
    using Collaborators = CatalogueServices;

    explicit ProductScreen(Collaborators collaborators, QWidget *parent = nullptr);

    // Reads products and categories again; on a failed read the list keeps
    // showing its progress until a later load succeeds.
    void loadData();
    bool isLoading() const { return m_loading; }
    int visibleCount() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildSearchAndFilter();
    void fillCategoryChoice();
    void applyFilter();
    void openForm(const std::optional<ProductRecord> &product);
    void confirmDelete(const ProductRecord &product);
    void placeAddButton();

    Collaborators m_with;
    QList<CategoryRecord> m_categories;
    QString m_selectedCategory;
    QString m_search;
    bool m_loading = true;
    QLineEdit *m_searchField = nullptr;
    QComboBox *m_categoryChoice = nullptr;
    QStackedWidget *m_pages = nullptr;
    QListView *m_list = nullptr;
    ProductListModel *m_model = nullptr;
    ProductCardDelegate *m_delegate = nullptr;
    QPushButton *m_add = nullptr;
};

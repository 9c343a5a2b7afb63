#pragma once

#include "features/products/catalogue_services.h"
#include "services/catalogue/product_form_rules.h"
#include "ui/widgets/qiv_modal_barrier.h"

#include <QCoroTask>
#include <QPointer>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

// Creates or edits one product: name, code, prices, category, photo and
// how its stock is kept (by hand, by a recipe of raw materials, or not).
// A save writes the product, its recipe and its photo's upload row at once,
// then waits a bounded time for the immediate upload before it closes.
class ProductFormDialog : public QivModalBarrier
{
    Q_OBJECT

public:
    using Collaborators = CatalogueServices;
    static constexpr int kWidth = 600;

    // `product` present means an edit of that stored product.
    ProductFormDialog(QWidget *context, const std::optional<ProductRecord> &product, std::function<void()> onSaved,
        Collaborators collaborators);

    bool isEdit() const { return m_product.has_value(); }
    const std::optional<ProductRecord> &product() const { return m_product; }
    const QList<RecipeLine> &recipe() const { return m_input.recipe; }
    QString trackingMode() const { return m_input.trackingMode; }
    QString categoryId() const { return m_input.categoryId; }
    std::optional<QString> photoPath() const { return m_input.photoPath; }

    void selectTab(int index);
    void setTrackingMode(const QString &mode);
    // Opens the raw-material picker over the form.
    void pickRawMaterial();
    void removeRecipeLine(int index);
    // Lets the user choose a picture and keeps the stored copy as the photo.
    void pickImage();
    QCoro::Task<void> save();

private:
    QWidget *buildHeader();
    QWidget *buildSideMenu();
    QWidget *buildInfoTab();
    QWidget *buildStockTab();
    QWidget *buildExtrasTab();
    QWidget *buildFooter();
    QWidget *inScroll(QWidget *content);
    void refreshPhoto();
    void refreshModes();
    void refreshRecipe();
    void showCostOf(const QList<RawMaterialRecord> &materials);
    ProductFormRules::Input currentInput() const;
    QList<RawMaterialRecord> recipeChoices() const;
    QDateTime now() const;

    Collaborators m_with;
    std::optional<ProductRecord> m_product;
    std::function<void()> m_onSaved;
    QPointer<QWidget> m_context;
    ProductFormRules::Input m_input;
    QList<CategoryRecord> m_categories;
    bool m_saving = false;

    QList<QPushButton *> m_tabButtons;
    QStackedWidget *m_tabs = nullptr;
    QPushButton *m_photo = nullptr;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_sku = nullptr;
    QLineEdit *m_price = nullptr;
    QLineEdit *m_cost = nullptr;
    QLineEdit *m_stock = nullptr;
    QComboBox *m_category = nullptr;
    QList<QPair<QString, QPushButton *>> m_modeCards;
    QWidget *m_stockSection = nullptr;
    QWidget *m_recipeSection = nullptr;
    QVBoxLayout *m_recipeLines = nullptr;
};

// Opens the form without waiting for it; `onSaved` runs once after each
// successful save, never on cancel.
void showProductFormDialog(QWidget *context, std::function<void()> onSaved, const std::optional<ProductRecord> &product,
    const CatalogueServices &services);

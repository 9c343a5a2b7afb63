#pragma once

#include "models/category_record.h"

#include <QList>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// The catalogue's two toolbar rows: logo (wide only), search, camera scan,
// raw-material stock, view size, category-grid toggle; then the category
// drop-down and "Custom". It shows the screen's state and reports what the
// cashier asks for; the screen changes its state and calls sync() again.
class CatalogueToolbar : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kControlHeight = 36;
    static constexpr int kWideDropDown = 200;
    static constexpr int kNarrowDropDown = 130;

    struct View
    {
        bool wide = true;
        QString searchQuery;
        QString gridSize = QStringLiteral("small");
        bool showCategoryGrid = false;
        QString selectedCategoryId = QStringLiteral("all");
        QList<CategoryRecord> categories;
        bool canManageStock = false;
        bool allowCustomAmount = false;
    };

    explicit CatalogueToolbar(QWidget *parent = nullptr);

    void sync(const View &view);
    // The camera flow puts its code into the field.
    void setSearchText(const QString &text);

    QLineEdit *searchField() const { return m_search; }
    QToolButton *clearButton() const { return m_clear; }
    QPushButton *cameraButton() const { return m_camera; }
    QPushButton *rawMaterialButton() const { return m_rawMaterial; }
    QList<QToolButton *> sizeSegments() const { return m_segments; }
    QToolButton *sizeCycleButton() const { return m_cycle; }
    QPushButton *categoryGridToggle() const { return m_categoryToggle; }
    QComboBox *categoryDropDown() const { return m_categories; }
    QPushButton *customButton() const { return m_custom; }
    QLabel *logo() const { return m_logo; }

Q_SIGNALS:
    void searchEdited(const QString &text);
    void searchCleared();
    void cameraRequested();
    void rawMaterialRequested();
    void gridSizeChosen(const QString &gridSize);
    void gridSizeCycled();
    void categoryGridToggled();
    void categoryChosen(const QString &categoryId);
    void customRequested();

private:
    QPushButton *squareButton(const QString &objectName, const QString &tooltip);

    View m_view;
    bool m_syncing = false;
    QLabel *m_logo = nullptr;
    QLineEdit *m_search = nullptr;
    QToolButton *m_clear = nullptr;
    QPushButton *m_camera = nullptr;
    QPushButton *m_rawMaterial = nullptr;
    QWidget *m_segmentBox = nullptr;
    QList<QToolButton *> m_segments;
    QToolButton *m_cycle = nullptr;
    QPushButton *m_categoryToggle = nullptr;
    QComboBox *m_categories = nullptr;
    QPushButton *m_custom = nullptr;
};

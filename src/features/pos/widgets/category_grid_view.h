#pragma once

#include "models/catalogue_row.h"
#include "models/category_record.h"

#include <QList>
#include <QWidget>

class QLabel;
class QScrollArea;

// The category view of the catalogue: one card per category with the number
// of its products; a tap asks for that category's sheet.
class CategoryGridView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kSpacing = 12;
    static constexpr double kAspect = 0.95;

    explicit CategoryGridView(QWidget *parent = nullptr);

    // Categories in display order, products to count per category id.
    void setContent(const QList<CategoryRecord> &categories, const QList<CatalogueRow> &products);
    int cardCount() const { return int(m_cards.size()); }
    QWidget *card(int index) const { return m_cards.value(index); }
    int columnCount() const { return m_columns; }
    bool showsNoCategories() const;

Q_SIGNALS:
    void categoryChosen(const QString &categoryId, const QString &categoryName);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    class Card;
    void layoutCards();

    QList<QWidget *> m_cards;
    int m_columns = 2;
    QLabel *m_noCategories = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_canvas = nullptr;
};

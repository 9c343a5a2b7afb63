#pragma once

#include <QLayout>
#include <QList>

class QLayoutItem;

// Lays its widgets left to right and starts a new row where the next one
// would not fit, so a row of tabs or chips never runs past the edge of a
// narrow window nor hides behind a scroll bar. Each item keeps its own size
// hint; with `stretchRows` the items of a row share the row's spare width.
class FlowLayout : public QLayout
{
public:
    explicit FlowLayout(QWidget *parent = nullptr, int horizontalSpacing = 0, int verticalSpacing = 0);
    ~FlowLayout() override;

    void setStretchRows(bool stretch) { m_stretchRows = stretch; }

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;

private:
    int arrange(const QRect &rect, bool apply) const;

    QList<QLayoutItem *> m_items;
    int m_hSpacing = 0;
    int m_vSpacing = 0;
    bool m_stretchRows = false;
};

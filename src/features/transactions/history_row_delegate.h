#pragma once

#include <QModelIndex>
#include <QRect>
#include <QStyledItemDelegate>

// Paints the status badges and the action cell of the history table, and
// turns a press on a painted button into a request. The buttons are painted
// rather than made widgets, so thousands of rows stay cheap.
class HistoryRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Where the buttons of an action cell lie.
    static QRect detailRect(const QRect &cell);
    static QRect printRect(const QRect &cell);
    static QRect arrowRect(const QRect &cell);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

Q_SIGNALS:
    void detailRequested(const QModelIndex &index);
    void printRequested(const QModelIndex &index);
    void toggleRequested(const QModelIndex &index);

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
        const QModelIndex &index) override;

private:
    void paintBadge(
        QPainter *painter, const QRect &cell, const QString &text, const QColor &ink, const QColor &fill) const;
    void paintActions(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
};

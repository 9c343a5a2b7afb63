#pragma once

#include <QLabel>

class QPainter;

// "Aktif" in green or "Habis" in red on a pale rounded badge.
class StatusBadge : public QLabel
{
    Q_OBJECT

public:
    explicit StatusBadge(bool available, QWidget *parent = nullptr);

    static QString text(bool available);
    static QSize sizeFor(bool available, const QFont &font);
    // The same badge drawn into a list row, its top right corner at `topRight`.
    static QRect paint(QPainter &painter, const QPoint &topRight, bool available, const QFont &font);
};

#pragma once

#include "features/pos/payment/payment_icons.h"

#include <QColor>
#include <QFont>
#include <QString>

class QFrame;
class QLabel;
class QScrollArea;
class QWidget;

// The small pieces the payment page is drawn from, and its colours, so the
// summary and the payment panel look alike.
class PaymentWidgets
{
public:
    PaymentWidgets() = delete;

    static QColor green() { return QColor::fromRgb(0x16A34A); }
    static QColor red() { return QColor::fromRgb(0xDC2626); }
    static QColor orange() { return QColor::fromRgb(0xEA580C); }
    static QColor blue() { return QColor::fromRgb(0x2563EB); }
    static QColor purple() { return QColor::fromRgb(0x7C3AED); }
    static QColor teal() { return QColor::fromRgb(0x0D9488); }
    static QColor slate() { return QColor::fromRgb(0x64748B); }
    static QColor grey() { return QColor::fromRgb(0x6B7280); }

    static QLabel *label(const QString &text, QWidget *parent, qreal pointSize = 12,
        QFont::Weight weight = QFont::Normal, const QColor &color = QColor::fromRgba(0xFF1A1A2E));
    static QFrame *divider(QWidget *parent, bool vertical = false);
    static QScrollArea *scroll(QWidget *content, const QString &name, QWidget *parent);
    // A label on the left and an amount (object name "amount") on the right.
    static QWidget *row(QWidget *parent, const QString &caption, const QString &amount, const QColor &amountColor,
        const QString &name = {});
    // "rgba(...)" of a colour at a percentage of opacity, for style sheets.
    static QString rgba(const QColor &color, int alphaPercent);

    // Tab label, accent and pictogram of a non-cash kind.
    static QString kindLabel(const QString &kind);
    static QColor kindAccent(const QString &kind);
    static PaymentIcons::Shape kindIcon(const QString &kind);
};

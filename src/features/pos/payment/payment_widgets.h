#pragma once

#include "features/pos/payment/payment_icons.h"
#include "ui/widgets/qiv_theme.h"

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

    static QColor green() { return QivTheme::success(); }
    static QColor red() { return QivTheme::danger(); }
    static QColor orange() { return QivTheme::orange(); }
    static QColor blue() { return QivTheme::blueStrong(); }
    static QColor purple() { return QivTheme::orderTypeBar(); }
    static QColor teal() { return QivTheme::teal(); }
    static QColor slate() { return QivTheme::slate(); }
    static QColor grey() { return QivTheme::textSecondary(); }

    static QLabel *label(const QString &text, QWidget *parent, qreal pointSize = 12,
        QFont::Weight weight = QFont::Normal, const QColor &color = QivTheme::textOnSurface());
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

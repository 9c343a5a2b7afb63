#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QPalette>
#include <QPointF>
#include <QString>

class QApplication;
class QGraphicsDropShadowEffect;
class QWidget;

// The application's look in one place. Screens take colours, text styles and
// shadows from here instead of spelling hex values of their own.
//
// Widgets opt into the component styles of the style sheet with the dynamic
// property "qivRole": "card", "appBar", "appBarTitle", "outlined" (outlined
// button), "chip" (checkable button), "icon" (a button showing only an icon),
// "bottomNav", "divider" (a QFrame line).
class QivTheme
{
public:
    enum class TextStyle {
        DisplayLarge,
        DisplayMedium,
        DisplaySmall,
        TitleLarge,
        TitleMedium,
        TitleSmall,
        BodyLarge,
        BodyMedium,
        BodySmall,
        LabelLarge,
        LabelMedium,
        LabelSmall,
    };

    struct Shadow
    {
        QColor color;
        QPointF offset;
        qreal blurRadius = 0;
    };

    // A complete theme, built afresh on each call of lightTheme()/darkTheme()
    // so the root can rebuild it (for example after the text scale changed).
    struct Data
    {
        bool dark = false;
        QPalette palette;
        QFont font;
        QString styleSheet;
    };

    // Light palette.
    static QColor primary() { return QColor::fromRgba(0xFF6D28D9); }
    static QColor onPrimary() { return QColor::fromRgba(0xFFFFFFFF); }
    static QColor secondary() { return QColor::fromRgba(0xFFE53935); }
    static QColor error() { return QColor::fromRgba(0xFFEF4444); }
    static QColor surface() { return QColor::fromRgba(0xFFFFFFFF); }
    static QColor textOnSurface() { return QColor::fromRgba(0xFF1A1A2E); }
    static QColor background() { return QColor::fromRgba(0xFFFAFBFC); }
    static QColor textSecondary() { return QColor::fromRgba(0xFF6B7280); }
    static QColor textFaint() { return QColor::fromRgba(0xFF9CA3AF); }
    static QColor inputFill() { return QColor::fromRgba(0xFFF5F7FA); }
    // Thin borders of cards, inputs and dividers.
    static QColor border() { return QColor::fromRgba(0xFFE5E7EB); }
    // Light grey of keys, chips and rows under a finger.
    static QColor subtleFill() { return QColor::fromRgba(0xFFF3F4F6); }
    // Done and applied (a promo on the order, change to give); its pale fill.
    static QColor success() { return QColor::fromRgba(0xFF16A34A); }
    static QColor successFill() { return QColor::fromRgba(0xFFDCFCE7); }
    // Removing and voiding (clear the cart, "Kosongkan Meja"); its pale fill.
    static QColor danger() { return QColor::fromRgba(0xFFDC2626); }
    static QColor dangerFill() { return QColor::fromRgba(0xFFFEF2F2); }
    // Loyalty points and waiting states.
    static QColor amber() { return QColor::fromRgba(0xFFF59E0B); }
    // Pale amber under a waiting note, and the dark amber of its text.
    static QColor amberFill() { return QColor::fromRgba(0xFFFEF3C7); }
    static QColor amberStrong() { return QColor::fromRgba(0xFFB45309); }
    // Pale violet under a count or today's mark in the primary colour.
    static QColor primaryFill() { return QColor::fromRgba(0xFFEDE9FE); }
    // Clocked in, delivered: the green of arrivals (softer than success).
    static QColor emerald() { return QColor::fromRgba(0xFF10B981); }
    // Order types that are neither the primary violet nor a state colour.
    static QColor violetSoft() { return QColor::fromRgba(0xFF8B5CF6); }
    static QColor blue() { return QColor::fromRgba(0xFF3B82F6); }
    // The order-type bar of the selling screen's header.
    static QColor orderTypeBar() { return QColor::fromRgba(0xFF7C3AED); }
    // The dark box of a floating notice.
    static QColor noticeFill() { return QColor::fromRgba(0xFF1E293B); }

    // Poppins is not packaged for the tills' distribution; Inter (Debian's
    // fonts-inter) stands in for it, in its display cut where installed.
    static QString displayFamily() { return QStringLiteral("Inter Display"); }
    static QString textFamily() { return QStringLiteral("Inter"); }

    // `scale` is the operator's text scale; 1.0 keeps the sizes of the type scale.
    static QFont font(TextStyle style, qreal scale = 1.0);
    static QColor textColor(TextStyle style);
    // A font of the body family (or the display family) at any point size and weight.
    static QFont textFont(qreal pointSize, QFont::Weight weight, qreal scale = 1.0);
    static QFont displayFont(qreal pointSize, QFont::Weight weight, qreal scale = 1.0);

    static Data lightTheme(qreal scale = 1.0);
    // Registered for completeness; the application always shows the light theme.
    static Data darkTheme(qreal scale = 1.0);

    static const QList<Shadow> &shadowSm();
    static const QList<Shadow> &shadowLg();
    // A widget carries one graphics effect, so only the first shadow of a list is drawn.
    static QGraphicsDropShadowEffect *createShadowEffect(const QList<Shadow> &shadows, QObject *parent = nullptr);
    static void applyShadow(QWidget *widget, const QList<Shadow> &shadows);

    // Palette, default font and style sheet for the whole application.
    static void apply(QApplication &app, const Data &theme);
    static bool fontsAvailable();
};

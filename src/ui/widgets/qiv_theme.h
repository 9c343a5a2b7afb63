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
// A widget takes a component's look from the application style sheet by its
// role (setRole), so one look has one spelling and the screens set no sheet
// of their own for it. Sizes come in steps (FontSize, and the "@font..." and
// "@radius..." tokens of css()) rather than in literal pixels.
class QivTheme
{
public:
    enum class Role {
        Card,
        DialogCard,
        Option,
        Chip,
        Outlined,
        Icon,
        PrimaryButton,
        DangerButton,
        TextButton,
        LinkButton,
        Title,
        Label,
        Body,
        Strong,
        Accent,
        Caption,
        Faint,
        Error,
        Divider,
        Clear,
        WhiteScroll,
        ClearScroll,
        AppBar,
        AppBarTitle,
        BottomNav,
    };

    enum class FontSize {
        Xxs,
        Xs,
        Sm,
        Md,
        Base,
        Lg,
        Xl,
        Xxl,
        Xxxl,
        Display,
    };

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

    // Roles the screens share beyond the core palette. Names say what a colour
    // is for where it has one meaning, and its family (amber, teal...) where it
    // marks a kind of thing in several places.
    // Firmer outline of fields, outlined buttons and sheet handles.
    static QColor borderStrong() { return QColor::fromRgba(0xFFD1D5DB); }
    // Off-white of panels, rows under the pointer and bill boxes.
    static QColor surfaceMuted() { return QColor::fromRgba(0xFFF9FAFB); }
    // Palest violet behind an amount box or a chosen row.
    static QColor primaryTint() { return QColor::fromRgba(0xFFF5F3FF); }
    // Dark grey of strong secondary text and close icons.
    static QColor textStrong() { return QColor::fromRgba(0xFF374151); }
    // Near-black of dark boxes (camera frame, toasts) and of text on pale tiles.
    static QColor ink() { return QColor::fromRgba(0xFF1F2937); }
    // Darkest box, behind the scanner's camera.
    static QColor inkDeep() { return QColor::fromRgba(0xFF111827); }
    // Grey between textSecondary and textStrong for chips and captions.
    static QColor textMuted() { return QColor::fromRgba(0xFF4B5563); }
    // Hairlines inside the cart column.
    static QColor dividerSoft() { return QColor::fromRgba(0xFFEEF0F3); }
    // Pale amber box; its text, border and the deeper amber of stars.
    static QColor amberTint() { return QColor::fromRgba(0xFFFFFBEB); }
    static QColor amberText() { return QColor::fromRgba(0xFF92400E); }
    static QColor amberBorder() { return QColor::fromRgba(0xFFFDE68A); }
    static QColor amberDeep() { return QColor::fromRgba(0xFFD97706); }
    // Darker violets: headings on violet tints, pressed buttons, disabled fills, borders of chosen tiles, the night end
    // of a gradient.
    static QColor primaryDeep() { return QColor::fromRgba(0xFF4C1D95); }
    static QColor primaryPressed() { return QColor::fromRgba(0xFF5B21B6); }
    static QColor primaryMuted() { return QColor::fromRgba(0xFFC4B5FD); }
    static QColor primaryBorder() { return QColor::fromRgba(0xFFDDD6FE); }
    static QColor primaryNight() { return QColor::fromRgba(0xFF2D1B69); }
    // Red family beside danger()/dangerFill(): borders, pressed fills, deep text.
    static QColor dangerBorder() { return QColor::fromRgba(0xFFFECACA); }
    static QColor dangerSoft() { return QColor::fromRgba(0xFFFEE2E2); }
    static QColor dangerPressed() { return QColor::fromRgba(0xFFFFE4E6); }
    static QColor dangerDeep() { return QColor::fromRgba(0xFFB91C1C); }
    static QColor dangerBlush() { return QColor::fromRgba(0xFFFDECEC); }
    // Blue family beside blue(): strong, deep, its pale fill, and sky.
    static QColor blueStrong() { return QColor::fromRgba(0xFF2563EB); }
    static QColor blueDeep() { return QColor::fromRgba(0xFF1D4ED8); }
    static QColor blueFill() { return QColor::fromRgba(0xFFEFF6FF); }
    static QColor sky() { return QColor::fromRgba(0xFF0EA5E9); }
    // First colours of the customer-group palette.
    static QColor indigo() { return QColor::fromRgba(0xFF6366F1); }
    static QColor pink() { return QColor::fromRgba(0xFFEC4899); }
    // Split payments and their boxes.
    static QColor teal() { return QColor::fromRgba(0xFF0D9488); }
    static QColor tealSoft() { return QColor::fromRgba(0xFF14B8A6); }
    static QColor tealFill() { return QColor::fromRgba(0xFFCCFBF1); }
    static QColor tealTint() { return QColor::fromRgba(0xFFF0FDFA); }
    static QColor tealBorder() { return QColor::fromRgba(0xFF99F6E4); }
    static QColor tealBright() { return QColor::fromRgba(0xFF5EEAD4); }
    static QColor tealDeep() { return QColor::fromRgba(0xFF115E59); }
    // Price negotiation and the billing warning box.
    static QColor orange() { return QColor::fromRgba(0xFFEA580C); }
    static QColor orangeSoft() { return QColor::fromRgba(0xFFF97316); }
    static QColor orangeTint() { return QColor::fromRgba(0xFFFFF7ED); }
    static QColor orangeBorder() { return QColor::fromRgba(0xFFFDBA74); }
    static QColor orangeDeep() { return QColor::fromRgba(0xFF9A3412); }
    // Green family beside success()/emerald().
    static QColor successTint() { return QColor::fromRgba(0xFFF0FDF4); }
    static QColor successDeep() { return QColor::fromRgba(0xFF166534); }
    static QColor emeraldDeep() { return QColor::fromRgba(0xFF065F46); }
    // Billing units in use and idle.
    static QColor unitInUse() { return QColor::fromRgba(0xFF43A047); }
    static QColor unitIdle() { return QColor::fromRgba(0xFF9E9E9E); }
    // Slate greys of dialog captions and slim scroll handles.
    static QColor slate() { return QColor::fromRgba(0xFF64748B); }
    static QColor slateBorder() { return QColor::fromRgba(0xFFCBD5E1); }
    // The grey box of a snack notice.
    static QColor snackFill() { return QColor::fromRgba(0xFF323232); }

    // Black at `alpha` (0-255), for shadows and the scrim behind sheets.
    static QColor shade(int alpha) { return QColor(0, 0, 0, alpha); }
    static QColor withAlpha(QColor colour, int alpha)
    {
        colour.setAlpha(alpha);
        return colour;
    }
    // "#RRGGBB" in capitals, as the screens have always written colours into
    // style sheets and stored rows.
    static QString hex(const QColor &colour);
    // A colour for a style sheet with its alpha kept ("#AARRGGBB" when
    // translucent): hex() drops the alpha, so a tint written with it fills
    // with the full ink colour and hides text in that colour.
    static QString sheetColour(const QColor &colour);
    // A style sheet whose colours and sizes are named: every "@name" (e.g.
    // "border: 1px solid @border; border-radius: @radiusCard;") becomes that
    // colour's hex() or that token's size, and "@name/alpha" that colour as
    // rgba() with the alpha as written. An unknown name is a typo that would
    // leave the declaration silently broken, so it is logged as critical (which
    // fails any test that meets it).
    static QString css(const QString &sheet);

    // Gives `widget` the look of `role` from the application style sheet, and
    // the font size `size` where one is given. A widget already shown is
    // polished again, so a role may change with the widget's state.
    static void setRole(QWidget *widget, Role role);
    static void setRole(QWidget *widget, Role role, FontSize size);
    // Takes the role (and its font size) away again: the widget's own look
    // returns.
    static void clearRole(QWidget *widget);

    // Style sheets that several screens set word for word, so one look has
    // one spelling.
    // A bold heading of `px` pixels in the text colour.
    static QString titleStyle(int px);
    // Secondary text of `px` pixels: captions under a heading or a field.
    static QString captionStyle(int px);
    // Only the colour of secondary, faint or error text, at the label's own size.
    static QString secondaryTextStyle();
    static QString faintTextStyle();
    static QString errorTextStyle();
    // A scroll area whose viewport and content are white, not the window's grey.
    static QString whiteScrollStyle();
    static QString transparentScrollStyle();
    // A one-pixel line in the border colour.
    static QString dividerStyle();
    // The grip at the top of a bottom sheet.
    static QString sheetHandleStyle();
    // A grey button without a frame, the "Batal" of the small dialogs.
    static QString textButtonStyle();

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

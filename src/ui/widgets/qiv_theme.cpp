/*
 * Turns the app's colours, fonts and sizes into a palette, an application font and one
 * application-wide style sheet. lightTheme() and darkTheme() each fill a SheetColours, from which
 * buildPalette() and buildStyleSheet() derive their results, and apply() installs them. Sheets are
 * written with "@name" placeholders that css() replaces from the tables of colours, font sizes and
 * radii. Widgets opt into a look through setRole(), which sets the dynamic properties qivRole and
 * qivSize that the sheet's selectors match, so the names given out by roleName() and the size
 * table must agree with those selectors.
 */
#include "ui/widgets/qiv_theme.h"

#include "utils/log.h"

#include <QApplication>
#include <QFontDatabase>
#include <QGraphicsDropShadowEffect>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

#include <iterator>
#include <span>

namespace {

// One row of the text scale. `display` chooses between displayFont() and textFont() in
// QivTheme::font(), and pointSize is the value before the text scale is applied.
struct TextStyleMetrics
{
    bool display;
    qreal pointSize;
    QFont::Weight weight;
    QRgb color;
};

// Written as 0xAARRGGBB with the alpha byte at FF. textColor() reads them with fromRgba(), which
// honours that byte, so a value without it would come out fully transparent.
constexpr QRgb kNearBlack = 0xFF1A1A2E;
constexpr QRgb kGrey = 0xFF6B7280;
constexpr QRgb kLightGrey = 0xFF9CA3AF;

TextStyleMetrics metricsOf(QivTheme::TextStyle style)
{
    using S = QivTheme::TextStyle;
    // There is no default branch, so a compiler that checks enum switches can point out a style
    // added without a row here.
    switch (style) {
    case S::DisplayLarge:
        return { true, 28, QFont::Bold, kNearBlack };
    case S::DisplayMedium:
        return { true, 24, QFont::DemiBold, kNearBlack };
    case S::DisplaySmall:
        return { true, 20, QFont::DemiBold, kNearBlack };
    case S::TitleLarge:
        return { true, 18, QFont::DemiBold, kNearBlack };
    case S::TitleMedium:
        return { false, 16, QFont::Medium, kNearBlack };
    case S::TitleSmall:
        return { false, 14, QFont::Medium, kGrey };
    case S::BodyLarge:
        return { false, 16, QFont::Normal, kNearBlack };
    case S::BodyMedium:
        return { false, 14, QFont::Normal, kNearBlack };
    case S::BodySmall:
        return { false, 12, QFont::Normal, kGrey };
    case S::LabelLarge:
        return { false, 14, QFont::DemiBold, kNearBlack };
    case S::LabelMedium:
        return { false, 12, QFont::Medium, kGrey };
    case S::LabelSmall:
        return { false, 10, QFont::Medium, kLightGrey };
    }
    // Reached only by a value outside the enumerators; it gets the same metrics as BodyMedium.
    return { false, 14, QFont::Normal, kNearBlack };
}

QFont makeFont(const QStringList &families, qreal pointSize, QFont::Weight weight, qreal scale)
{
    QFont f;
    f.setFamilies(families);
    // A scale of zero or less counts as 1, because a font needs a positive point size. With scale
    // 1.25 a 14 pt style becomes 17.5 pt.
    f.setPointSizeF(pointSize * (scale > 0 ? scale : 1.0));
    f.setWeight(weight);
    return f;
}

// Writes the alpha as 0 to 255, so white at alpha 26 becomes "rgba(255, 255, 255, 26)".
// Translucent colours such as the dark theme's border keep their alpha this way, which hex() would
// drop.
QString rgba(const QColor &c)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

// A named size in pixels. The name serves as "@name" in sheets, and for font sizes also as the
// qivSize value that widgets carry. Unlike the point sizes in buildStyleSheet(), these pixels do
// not follow the text scale.
struct Token
{
    const char *name;
    int px;
};

// The steps of the type scale, in the pixels the screens have always used.
constexpr Token kFontSizes[] = {
    { "fontXxs", 10 },
    { "fontXs", 11 },
    { "fontSm", 12 },
    { "fontMd", 13 },
    { "fontBase", 14 },
    { "fontLg", 15 },
    { "fontXl", 16 },
    { "fontXxl", 17 },
    { "fontXxxl", 18 },
    { "fontDisplay", 20 },
};

// Corner radii by what they round: the rounder the box, the larger it is.
constexpr Token kRadii[] = {
    { "radiusTag", 4 },
    { "radiusBadge", 6 },
    { "radiusChip", 8 },
    { "radiusButton", 10 },
    { "radiusCard", 12 },
    { "radiusPanel", 14 },
    { "radiusDialog", 16 },
    { "radiusSheet", 20 },
};

// fontSizeToken() indexes the table with the enumerator's number. The assertion compares only the
// counts, with Display as the last step, so the rows must also be kept in the order of the enum.
static_assert(std::size(kFontSizes) == size_t(QivTheme::FontSize::Display) + 1, "one token per FontSize step");

const char *fontSizeToken(QivTheme::FontSize size)
{
    return kFontSizes[int(size)].name;
}

// Shared by setRole() and clearRole(). An invalid QVariant removes a dynamic property, so a role
// given without a size also takes away the size an earlier call had set.
void giveRole(QWidget *widget, const QVariant &role, const QVariant &size)
{
    widget->setProperty("qivSize", size);
    widget->setProperty("qivRole", role);
    // The style sheet reads dynamic properties only when it polishes a widget.
    if (widget->testAttribute(Qt::WA_WState_Polished)) {
        // Both properties are set by now, so one pass picks up the two together. A widget that has
        // not been polished yet needs nothing here, as its first polish reads them.
        widget->style()->unpolish(widget);
        widget->style()->polish(widget);
    }
}

// The strings are the qivRole values that the selectors in buildStyleSheet() test for. Renaming
// one here without its selector leaves widgets of that role with only the general rules for their
// type.
const char *roleName(QivTheme::Role role)
{
    using R = QivTheme::Role;
    switch (role) {
    case R::Card:
        return "card";
    case R::DialogCard:
        return "dialogCard";
    case R::Option:
        return "option";
    case R::Chip:
        return "chip";
    case R::Outlined:
        return "outlined";
    case R::Icon:
        return "icon";
    case R::PrimaryButton:
        return "primaryButton";
    case R::DangerButton:
        return "dangerButton";
    case R::TextButton:
        return "textButton";
    case R::LinkButton:
        return "linkButton";
    case R::Title:
        return "title";
    case R::Label:
        return "label";
    case R::Body:
        return "body";
    case R::Strong:
        return "strong";
    case R::Accent:
        return "accent";
    case R::Caption:
        return "caption";
    case R::Faint:
        return "faint";
    case R::Error:
        return "error";
    case R::Divider:
        return "divider";
    case R::Clear:
        return "clear";
    case R::WhiteScroll:
        return "whiteScroll";
    case R::ClearScroll:
        return "clearScroll";
    case R::AppBar:
        return "appBar";
    case R::AppBarTitle:
        return "appBarTitle";
    case R::BottomNav:
        return "bottomNav";
    }
    // An empty role matches no selector in the sheet.
    return "";
}

// The colours and families that differ between the themes. A QColor left unset is invalid and
// would be written into the sheet as black, so both theme functions have to fill each field,
// including one added later.
struct SheetColours
{
    QColor window, surface, text, textSecondary, hint, inputFill, border, accent, onAccent, appBar, appBarIcon;
    QColor error, danger, textStrong, accentPressed, accentMuted, accentTint;
    QString titleFamily, bodyFamily;
};

// Point sizes in the sheet follow the text scale, so they are written out
// here rather than left to the application font.
QString buildStyleSheet(const SheetColours &c, qreal scale)
{
    // Applies the text scale with the same guard as makeFont(). pt(15) at scale 1.2 gives
    // "18.0pt"; QString::number() writes a dot in any locale, as the sheet's syntax needs.
    auto pt = [scale](qreal size) { return QString::number(size * (scale > 0 ? scale : 1.0), 'f', 1) + "pt"; };
    QColor chipSelected = c.accent;
    // rgba() writes this 0.15 as alpha 38, which gives a selected chip a light wash of the accent
    // under accent-coloured text.
    chipSelected.setAlphaF(0.15);
    QString sheet;
    // Text colours come from the palette, so a screen can still recolour one label.
    sheet += QStringLiteral("QMainWindow { background: %1; }\n").arg(rgba(c.window));
    // The look of a button without a role, and the base for those with one: a role rule has higher
    // specificity and replaces only the properties it names. Against "QPushButton:disabled" a role
    // rule is equal in specificity and wins by coming later, so a role that should look different
    // when disabled needs a disabled rule of its own, as primaryButton has.
    sheet += QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: @radiusCard;"
                            " padding: 10px 20px; font-family: '%3'; font-size: %4; font-weight: 600; }\n"
                            "QPushButton:disabled { background: %5; color: %6; }\n")
                 .arg(rgba(c.accent), rgba(c.onAccent), c.bodyFamily, pt(15), rgba(c.border), rgba(c.hint));
    // Names only background, colour and border; padding, font and radius come from the plain
    // button rule above.
    sheet += QStringLiteral("QPushButton[qivRole=\"outlined\"] { background: transparent; color: %1;"
                            " border: 1px solid %1; }\n")
                 .arg(rgba(c.accent));
    // Icon-only buttons: the text buttons' padding would leave no room for the glyph.
    sheet += QStringLiteral("QPushButton[qivRole=\"icon\"] { padding: 0px; border-radius: @radiusButton; }\n");
    // The smaller padding, size and normal weight undo the plain button's values. The ":checked"
    // rule adds a state to the selector and so outranks the chip rule itself.
    sheet += QStringLiteral("QPushButton[qivRole=\"chip\"] { background: %1; color: %2; border-radius: @radiusChip;"
                            " padding: 6px 12px; font-size: %3; font-weight: 400; }\n"
                            "QPushButton[qivRole=\"chip\"]:checked { background: %4; color: %5; }\n")
                 .arg(rgba(c.inputFill), rgba(c.text), pt(13), rgba(chipSelected), rgba(c.accent));
    // The combo box's 36px right padding equals the width of its drop-down area, so the text ends
    // before the arrow. That rule has to stay after the shared one: both have the same
    // specificity, and in the other order the shared padding would set the right side back to
    // 12px.
    sheet += QStringLiteral("QLineEdit, QTextEdit, QPlainTextEdit, QSpinBox, QDoubleSpinBox, QComboBox {"
                            " background: %1; border: 1px solid %2; border-radius: @radiusCard; padding: 8px 12px; }\n"
                            "QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus, QSpinBox:focus,"
                            " QDoubleSpinBox:focus, QComboBox:focus { border: 2px solid %3; }\n"
                            "QLineEdit:disabled, QTextEdit:disabled, QPlainTextEdit:disabled, QSpinBox:disabled,"
                            " QDoubleSpinBox:disabled, QComboBox:disabled { border: none; }\n"
                            // No bevelled arrow button inside the rounded box; QivComboBox draws its chevron.
                            "QComboBox { padding-right: 36px; }\n"
                            "QComboBox::drop-down { subcontrol-origin: padding; subcontrol-position: center right;"
                            " width: 36px; border: none; background: transparent; }\n")
                 .arg(rgba(c.inputFill), rgba(c.border), rgba(c.accent));
    // Any widget may be a card; a plain QWidget needs Qt::WA_StyledBackground to show it.
    sheet
        += QStringLiteral("*[qivRole=\"card\"] { background: %1; border: 1px solid %2; border-radius: @radiusCard; }\n")
               .arg(rgba(c.surface), rgba(c.border));
    sheet += QStringLiteral("*[qivRole=\"dialogCard\"] { background: %1; border-radius: @radiusDialog; }\n")
                 .arg(rgba(c.surface));
    // A choice among a few, one per row, its caption on the left.
    sheet += QStringLiteral("QPushButton[qivRole=\"option\"] { text-align: left; color: %1; font-size: %2;"
                            " font-weight: 500; padding: 10px; border: 1px solid %3; border-radius: @radiusChip;"
                            " background: %4; }\n"
                            "QPushButton[qivRole=\"option\"]:checked { border: 2px solid %5; background: %6; }\n")
                 .arg(rgba(c.text), pt(11), rgba(c.border), rgba(c.surface), rgba(c.accent), rgba(c.accentTint));
    // Only the fill: a divider's thickness and direction are its widget's size.
    sheet += QStringLiteral("*[qivRole=\"divider\"] { background: %1; }\n").arg(rgba(c.border));
    // The disabled rule reuses the caption colour %2, so only the fill changes, to the muted
    // accent. Without naming the colour here, the caption would still need to win over the hint
    // colour of the plain disabled button.
    sheet += QStringLiteral("QPushButton[qivRole=\"primaryButton\"] { background: %1; color: %2; border: none;"
                            " border-radius: @radiusButton; font-weight: 700; }\n"
                            "QPushButton[qivRole=\"primaryButton\"]:pressed { background: %3; }\n"
                            "QPushButton[qivRole=\"primaryButton\"]:disabled { background: %4; color: %2; }\n")
                 .arg(rgba(c.accent), rgba(c.onAccent), rgba(c.accentPressed), rgba(c.accentMuted));
    sheet += QStringLiteral("QPushButton[qivRole=\"dangerButton\"] { background: %1; color: %2; border: none;"
                            " border-radius: @radiusButton; font-weight: 700; }\n")
                 .arg(rgba(c.danger), rgba(c.onAccent));
    // Buttons without a fill: the plain button's accent background would show through.
    sheet
        += QStringLiteral("QPushButton[qivRole=\"textButton\"] { border: none; background: transparent; color: %1;"
                          " padding: 0 14px; }\n"
                          "QPushButton[qivRole=\"linkButton\"] { border: none; background: transparent; color: %2;"
                          " font-weight: 600; padding: 4px 8px; }\n"
                          "QPushButton[qivRole=\"linkButton\"]:hover { background: %3; border-radius: @radiusChip; }\n")
               .arg(rgba(c.textSecondary), rgba(c.accent), rgba(c.accentTint));
    // Text roles set colour and weight only; the size is the widget's own
    // or its FontSize step below.
    sheet += QStringLiteral("*[qivRole=\"title\"] { font-weight: 700; color: %1; }\n"
                            "*[qivRole=\"label\"] { font-weight: 600; color: %1; }\n"
                            "*[qivRole=\"body\"] { color: %1; }\n"
                            "*[qivRole=\"strong\"] { color: %5; }\n"
                            "*[qivRole=\"accent\"] { color: %6; }\n"
                            "*[qivRole=\"caption\"] { color: %2; }\n"
                            "*[qivRole=\"faint\"] { color: %3; }\n"
                            "*[qivRole=\"error\"] { color: %4; }\n")
                 .arg(rgba(c.text), rgba(c.textSecondary), rgba(c.hint), rgba(c.error), rgba(c.textStrong),
                     rgba(c.accent));
    // Reaches the children too, as a sheet without selector set on the widget did.
    sheet += QStringLiteral("*[qivRole=\"clear\"], *[qivRole=\"clear\"] * { background: transparent; }\n");
    // "QScrollArea > QWidget > QWidget" reaches the content widget inside the viewport, which can
    // paint a background of its own over the scroll area's. Despite its name, whiteScroll uses the
    // theme's surface colour, so it is dark in the dark theme.
    sheet += QStringLiteral("QScrollArea[qivRole=\"whiteScroll\"],"
                            " QScrollArea[qivRole=\"whiteScroll\"] > QWidget > QWidget { background: %1; }\n"
                            "QScrollArea[qivRole=\"clearScroll\"],"
                            " QScrollArea[qivRole=\"clearScroll\"] > QWidget > QWidget { background: transparent; }\n")
                 .arg(rgba(c.surface));
    // The tool button rule uses a descendant selector, so it applies at whatever depth a button
    // sits inside the bar. The title's 20 pt follows the text scale.
    sheet += QStringLiteral("QWidget[qivRole=\"appBar\"] { background: %1; }\n"
                            "QWidget[qivRole=\"appBar\"] QToolButton { color: %2; }\n"
                            "QLabel[qivRole=\"appBarTitle\"] { font-family: '%3'; font-size: %4; font-weight: 600;"
                            " color: %5; }\n")
                 .arg(rgba(c.appBar), rgba(c.appBarIcon), c.titleFamily, pt(20), rgba(c.text));
    // One slim scroll bar everywhere, wide enough to drag with a finger; the
    // platform's bevelled bar looked foreign in the pickers.
    sheet += QStringLiteral("QScrollBar:vertical { width: 10px; background: transparent; margin: 2px; }\n"
                            "QScrollBar:horizontal { height: 10px; background: transparent; margin: 2px; }\n"
                            "QScrollBar::handle { background: %1; border-radius: 3px; min-height: 32px;"
                            " min-width: 32px; }\n"
                            "QScrollBar::add-line, QScrollBar::sub-line { width: 0px; height: 0px; }\n"
                            "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }\n")
                 .arg(rgba(c.hint));
    // A tab button shows its state by colour alone: the hint colour normally, the accent while
    // checked.
    sheet += QStringLiteral("QWidget[qivRole=\"bottomNav\"] { background: %1; }\n"
                            "QWidget[qivRole=\"bottomNav\"] QToolButton { color: %2; border: none; }\n"
                            "QWidget[qivRole=\"bottomNav\"] QToolButton:checked { color: %3; }\n")
                 .arg(rgba(c.surface), rgba(c.hint), rgba(c.accent));
    // Writes one rule per size step, for example *[qivSize="fontMd"] { font-size: 13px; }. Such a
    // rule outranks the font size of the plain QPushButton rule, but not that of a role rule which
    // also names the widget type and a size, such as chip, option or appBarTitle; those keep their
    // own size.
    for (const Token &size : kFontSizes)
        sheet += QStringLiteral("*[qivSize=\"%1\"] { font-size: %2px; }\n")
                     .arg(QLatin1StringView(size.name))
                     .arg(size.px);
    // Runs once over the finished sheet and turns the radius names into pixels, "@radiusCard" into
    // "12px" for example. Values already filled in by arg() pass through unchanged as long as they
    // contain no "@".
    return QivTheme::css(sheet);
}

QPalette buildPalette(const SheetColours &c)
{
    QPalette p;
    p.setColor(QPalette::Window, c.window);
    p.setColor(QPalette::WindowText, c.text);
    p.setColor(QPalette::Base, c.surface);
    p.setColor(QPalette::AlternateBase, c.inputFill);
    p.setColor(QPalette::Text, c.text);
    p.setColor(QPalette::Button, c.surface);
    p.setColor(QPalette::ButtonText, c.text);
    p.setColor(QPalette::Highlight, c.accent);
    p.setColor(QPalette::HighlightedText, c.onAccent);
    p.setColor(QPalette::PlaceholderText, c.hint);
    p.setColor(QPalette::ToolTipBase, c.surface);
    p.setColor(QPalette::ToolTipText, c.text);
    p.setColor(QPalette::Link, c.accent);
    // setColor() without a group sets the colour for all groups, the disabled one included, so
    // these three have to come after the general text colours or they would be overwritten.
    p.setColor(QPalette::Disabled, QPalette::Text, c.hint);
    p.setColor(QPalette::Disabled, QPalette::WindowText, c.hint);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, c.hint);
    return p;
}

// Builds a list with a single black shadow. `dy` moves it straight down and `blur` is the blur
// radius, both in pixels; opacity runs from 0 to 1.
QList<QivTheme::Shadow> oneShadow(qreal opacity, qreal dy, qreal blur)
{
    QColor black(0, 0, 0);
    black.setAlphaF(opacity);
    return { QivTheme::Shadow { black, QPointF(0, dy), blur } };
}

// Pairs a name with the accessor itself rather than a colour value, so valueNamed() calls it at
// each lookup. A new colour can be used in sheets only once it has a row in the table below.
struct NamedRole
{
    const char *name;
    QColor (*colour)();
};

// The roles a sheet given to QivTheme::css() may name.
constexpr NamedRole kNamedRoles[] = {
    { "amber", &QivTheme::amber },
    { "amberBorder", &QivTheme::amberBorder },
    { "amberDeep", &QivTheme::amberDeep },
    { "amberFill", &QivTheme::amberFill },
    { "amberStrong", &QivTheme::amberStrong },
    { "amberText", &QivTheme::amberText },
    { "amberTint", &QivTheme::amberTint },
    { "background", &QivTheme::background },
    { "blue", &QivTheme::blue },
    { "blueDeep", &QivTheme::blueDeep },
    { "blueFill", &QivTheme::blueFill },
    { "blueStrong", &QivTheme::blueStrong },
    { "border", &QivTheme::border },
    { "borderStrong", &QivTheme::borderStrong },
    { "danger", &QivTheme::danger },
    { "dangerBlush", &QivTheme::dangerBlush },
    { "dangerBorder", &QivTheme::dangerBorder },
    { "dangerDeep", &QivTheme::dangerDeep },
    { "dangerFill", &QivTheme::dangerFill },
    { "dangerPressed", &QivTheme::dangerPressed },
    { "dangerSoft", &QivTheme::dangerSoft },
    { "dividerSoft", &QivTheme::dividerSoft },
    { "emerald", &QivTheme::emerald },
    { "emeraldDeep", &QivTheme::emeraldDeep },
    { "error", &QivTheme::error },
    { "indigo", &QivTheme::indigo },
    { "ink", &QivTheme::ink },
    { "inkDeep", &QivTheme::inkDeep },
    { "inputFill", &QivTheme::inputFill },
    { "noticeFill", &QivTheme::noticeFill },
    { "onPrimary", &QivTheme::onPrimary },
    { "orange", &QivTheme::orange },
    { "orangeBorder", &QivTheme::orangeBorder },
    { "orangeDeep", &QivTheme::orangeDeep },
    { "orangeSoft", &QivTheme::orangeSoft },
    { "orangeTint", &QivTheme::orangeTint },
    { "orderTypeBar", &QivTheme::orderTypeBar },
    { "pink", &QivTheme::pink },
    { "primary", &QivTheme::primary },
    { "primaryBorder", &QivTheme::primaryBorder },
    { "primaryDeep", &QivTheme::primaryDeep },
    { "primaryFill", &QivTheme::primaryFill },
    { "primaryMuted", &QivTheme::primaryMuted },
    { "primaryNight", &QivTheme::primaryNight },
    { "primaryPressed", &QivTheme::primaryPressed },
    { "primaryTint", &QivTheme::primaryTint },
    { "secondary", &QivTheme::secondary },
    { "sky", &QivTheme::sky },
    { "slate", &QivTheme::slate },
    { "slateBorder", &QivTheme::slateBorder },
    { "snackFill", &QivTheme::snackFill },
    { "subtleFill", &QivTheme::subtleFill },
    { "success", &QivTheme::success },
    { "successDeep", &QivTheme::successDeep },
    { "successFill", &QivTheme::successFill },
    { "successTint", &QivTheme::successTint },
    { "surface", &QivTheme::surface },
    { "surfaceMuted", &QivTheme::surfaceMuted },
    { "teal", &QivTheme::teal },
    { "tealBorder", &QivTheme::tealBorder },
    { "tealBright", &QivTheme::tealBright },
    { "tealDeep", &QivTheme::tealDeep },
    { "tealFill", &QivTheme::tealFill },
    { "tealSoft", &QivTheme::tealSoft },
    { "tealTint", &QivTheme::tealTint },
    { "textFaint", &QivTheme::textFaint },
    { "textMuted", &QivTheme::textMuted },
    { "textOnSurface", &QivTheme::textOnSurface },
    { "textSecondary", &QivTheme::textSecondary },
    { "textStrong", &QivTheme::textStrong },
    { "unitIdle", &QivTheme::unitIdle },
    { "unitInUse", &QivTheme::unitInUse },
    { "violetSoft", &QivTheme::violetSoft },
};

// What "@name" stands for in a sheet: a colour's hex() or a token's size;
// empty for a name nobody defined.
QString valueNamed(QStringView name)
{
    // The comparison is exact and case-sensitive. Colours are searched before sizes, so if a token
    // ever shared a colour's name, the colour would win.
    for (const NamedRole &role : kNamedRoles) {
        if (name == QLatin1StringView(role.name))
            return QivTheme::hex(role.colour());
    }
    // Spans let the two arrays, which differ in length and therefore in type, go through one loop.
    for (const std::span<const Token> tokens : { std::span<const Token>(kFontSizes), std::span<const Token>(kRadii) }) {
        for (const Token &token : tokens) {
            if (name == QLatin1StringView(token.name))
                return QString::number(token.px) + QStringLiteral("px");
        }
    }
    // No defined name yields an empty value, so css() can take an empty result as "unknown".
    return {};
}

} // namespace

// Drops the alpha, so a plain "@name" in a sheet is opaque whatever the colour holds. Write
// "@name/alpha" or use sheetColour() where the transparency matters.
QString QivTheme::hex(const QColor &colour)
{
    return colour.name(QColor::HexRgb).toUpper();
}

// A translucent colour is written as #AARRGGBB, alpha first, the order Qt reads: black at alpha
// 128 gives "#80000000". An opaque one keeps the shorter form of hex().
QString QivTheme::sheetColour(const QColor &colour)
{
    return colour.alpha() == 255 ? hex(colour) : colour.name(QColor::HexArgb).toUpper();
}

// Scans the sheet once from left to right. For "border-radius: @radiusCard;" the plain characters
// are copied one by one, the name runs up to the semicolon, and "12px" is written in its place.
// Inserted values are not scanned again, and "%1" markers pass through, so callers can fill them
// in afterwards.
QString QivTheme::css(const QString &sheet)
{
    QString out;
    out.reserve(sheet.size());
    qsizetype i = 0;
    while (i < sheet.size()) {
        const QChar c = sheet.at(i);
        qsizetype end = i + 1;
        // For a character other than "@" the loop ends at once and `end` stays at i + 1. An "@"
        // with no letter or digit after it ends up the same way, and both are copied as they are.
        // A hyphen or underscore ends a name.
        while (c == u'@' && end < sheet.size() && sheet.at(end).isLetterOrNumber())
            ++end;
        if (end == i + 1) {
            out += c;
            ++i;
            continue;
        }
        const QStringView name = QStringView(sheet).mid(i + 1, end - i - 1);
        const QString value = valueNamed(name);
        // "@name/alpha" is that colour seen through: the alpha is written as
        // rgba() takes it (0-255, or a fraction).
        qsizetype alphaEnd = end;
        // Only a slash directly followed by a digit starts an alpha. In "@ink/x" the colour is
        // replaced and "/x" stays in the sheet as ordinary text.
        if (end + 1 < sheet.size() && sheet.at(end) == u'/' && sheet.at(end + 1).isDigit()) {
            alphaEnd = end + 1;
            while (alphaEnd < sheet.size() && (sheet.at(alphaEnd).isDigit() || sheet.at(alphaEnd) == u'.'))
                ++alphaEnd;
        }
        // Parses the text back into a colour only when an alpha was given. A size such as "12px"
        // is no colour, so "@radiusCard/30" ends in the error branch along with the unknown names.
        const QColor colour = alphaEnd > end ? QColor::fromString(value) : QColor();
        if (value.isEmpty() || (alphaEnd > end && !colour.isValid())) {
            QIV_CRITICAL("Theme") << "Unknown style name" << (u'@' + name.toString()) << "in:" << sheet;
            // Leaves the "@name" in the output as written and carries on, so one misspelt name
            // does not cost the rest of the sheet. `end` still points behind the name, so an alpha
            // after it is copied as plain text.
            out += QStringView(sheet).mid(i, end - i);
        } else if (alphaEnd > end) {
            // The alpha is copied character for character: "@surface/0.5" ends in "0.5)" and
            // "@surface/128" in "128)".
            out += QStringLiteral("rgba(%1, %2, %3, %4)")
                       .arg(colour.red())
                       .arg(colour.green())
                       .arg(colour.blue())
                       .arg(QStringView(sheet).mid(end + 1, alphaEnd - end - 1));
            end = alphaEnd;
        } else {
            out += value;
        }
        i = end;
    }
    return out;
}

void QivTheme::setRole(QWidget *widget, Role role)
{
    // The invalid size removes a qivSize left from an earlier call, so the text size goes back to
    // the widget's own or its role's.
    giveRole(widget, QString::fromLatin1(roleName(role)), QVariant());
}

void QivTheme::setRole(QWidget *widget, Role role, FontSize size)
{
    giveRole(widget, QString::fromLatin1(roleName(role)), QString::fromLatin1(fontSizeToken(size)));
}

void QivTheme::clearRole(QWidget *widget)
{
    // Removes both properties and polishes again, which leaves the widget with the sheet's general
    // rules for its type.
    giveRole(widget, QVariant(), QVariant());
}

QString QivTheme::titleStyle(int px)
{
    // css() runs before arg(): it touches only "@" names and leaves "%1" in place, so
    // titleStyle(18) starts with "font-size: 18px;".
    return css(QStringLiteral("font-size: %1px; font-weight: 700; color: @textOnSurface;")).arg(px);
}

QString QivTheme::captionStyle(int px)
{
    return css(QStringLiteral("color: @textSecondary; font-size: %1px;")).arg(px);
}

// These three write QColor::name(), lower-case hex, unlike css(): the error
// colour is looked for on its label in that form.
QString QivTheme::secondaryTextStyle()
{
    return QStringLiteral("color: %1;").arg(textSecondary().name());
}

QString QivTheme::faintTextStyle()
{
    return QStringLiteral("color: %1;").arg(textFaint().name());
}

QString QivTheme::errorTextStyle()
{
    return QStringLiteral("color: %1;").arg(error().name());
}

QString QivTheme::whiteScrollStyle()
{
    // A literal white that stays the same under either theme, unlike the whiteScroll role, which
    // takes the theme's surface colour.
    return QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: white; }");
}

QString QivTheme::transparentScrollStyle()
{
    return QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }");
}

QString QivTheme::dividerStyle()
{
    return QStringLiteral("background: %1;").arg(border().name());
}

QString QivTheme::sheetHandleStyle()
{
    return css(QStringLiteral("background: @borderStrong; border-radius: 2px;"));
}

QString QivTheme::textButtonStyle()
{
    // No fill: the app sheet's purple button background would show through.
    return css(QStringLiteral(
        "QPushButton { border: none; background: transparent; color: @textSecondary; padding: 0 14px; }"));
}

QFont QivTheme::font(TextStyle style, qreal scale)
{
    const TextStyleMetrics metrics = metricsOf(style);
    // Display styles get the display family with the text family as fallback; the others use the
    // text family alone.
    return metrics.display ? displayFont(metrics.pointSize, metrics.weight, scale)
                           : textFont(metrics.pointSize, metrics.weight, scale);
}

QColor QivTheme::textColor(TextStyle style)
{
    return QColor::fromRgba(metricsOf(style).color);
}

QFont QivTheme::textFont(qreal pointSize, QFont::Weight weight, qreal scale)
{
    return makeFont({ textFamily() }, pointSize, weight, scale);
}

QFont QivTheme::displayFont(qreal pointSize, QFont::Weight weight, qreal scale)
{
    // The order matters: Qt tries the families in turn, so the text family steps in where the
    // display family is missing.
    return makeFont({ displayFamily(), textFamily() }, pointSize, weight, scale);
}

// Takes its colours from the shared accessors, the same ones that css() resolves by name, so
// application sheet and widget sheets agree in this theme.
QivTheme::Data QivTheme::lightTheme(qreal scale)
{
    SheetColours c;
    c.window = background();
    c.surface = surface();
    c.text = textOnSurface();
    c.textSecondary = textSecondary();
    c.hint = textFaint();
    c.inputFill = inputFill();
    c.border = border();
    c.accent = primary();
    c.onAccent = onPrimary();
    c.appBar = surface();
    c.appBarIcon = primary();
    c.error = error();
    c.danger = danger();
    c.textStrong = textStrong();
    c.accentPressed = primaryPressed();
    c.accentMuted = primaryMuted();
    c.accentTint = primaryTint();
    c.titleFamily = displayFamily();
    c.bodyFamily = textFamily();

    Data data;
    data.dark = false;
    // Palette and sheet come from the same SheetColours, so parts drawn by the style and parts
    // drawn by the sheet match.
    data.palette = buildPalette(c);
    data.font = font(TextStyle::BodyMedium, scale);
    data.styleSheet = buildStyleSheet(c, scale);
    return data;
}

// Sets most colours as values of its own and shares only error() and danger() with the light
// theme. A field added to SheetColours needs a value here as well.
QivTheme::Data QivTheme::darkTheme(qreal scale)
{
    SheetColours c;
    c.window = QColor::fromRgba(0xFF0A1628);
    c.surface = QColor::fromRgba(0xFF152238);
    c.text = QColor::fromRgba(0xFFE5E7EB);
    c.textSecondary = QColor::fromRgba(0xFF9CA3AF);
    c.hint = QColor::fromRgba(0xFF9CA3AF);
    c.inputFill = QColor::fromRgba(0xFF152238);
    // White at alpha 26, about a tenth, so the border lightens whatever dark fill lies beneath it.
    c.border = QColor(255, 255, 255, 26);
    c.accent = QColor::fromRgba(0xFF9333EA);
    c.onAccent = Qt::white;
    c.appBar = QColor::fromRgba(0xFF0D1B2A);
    c.appBarIcon = Qt::white;
    c.error = error();
    c.danger = danger();
    c.textStrong = QColor::fromRgba(0xFFD1D5DB);
    c.accentPressed = QColor::fromRgba(0xFF7E22CE);
    c.accentMuted = QColor::fromRgba(0xFF581C87);
    // The accent from above, 0xFF9333EA, at alpha 38 or about 15 %. The two have to be changed
    // together.
    c.accentTint = QColor(147, 51, 234, 38);
    c.titleFamily = displayFamily();
    // The dark theme uses the display family throughout.
    c.bodyFamily = displayFamily();

    Data data;
    data.dark = true;
    data.palette = buildPalette(c);
    // The size and weight of BodyMedium, set directly because font() would pick the text family
    // for that style.
    data.font = displayFont(14, QFont::Normal, scale);
    data.styleSheet = buildStyleSheet(c, scale);
    return data;
}

const QList<QivTheme::Shadow> &QivTheme::shadowSm()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for callers that hold on to it.
    static const QList<Shadow> shadows = oneShadow(0.04, 2, 6);
    return shadows;
}

const QList<QivTheme::Shadow> &QivTheme::shadowLg()
{
    static const QList<Shadow> shadows = oneShadow(0.10, 8, 24);
    return shadows;
}

// The Qt effect draws a single shadow, so only the first entry of the list is used. An empty list
// does not mean no shadow: the effect then keeps Qt's default colour, offset and blur.
QGraphicsDropShadowEffect *QivTheme::createShadowEffect(const QList<Shadow> &shadows, QObject *parent)
{
    auto *effect = new QGraphicsDropShadowEffect(parent);
    if (!shadows.isEmpty()) {
        effect->setColor(shadows.first().color);
        effect->setOffset(shadows.first().offset);
        effect->setBlurRadius(shadows.first().blurRadius);
    }
    return effect;
}

void QivTheme::applyShadow(QWidget *widget, const QList<Shadow> &shadows)
{
    // Makes a new effect on each call because an effect can belong to only one widget. The widget
    // takes ownership and deletes the effect it had before, so applying a shadow again replaces
    // the old one, as well as any other graphics effect set on it.
    if (widget)
        widget->setGraphicsEffect(createShadowEffect(shadows, widget));
}

bool QivTheme::fontsAvailable()
{
    // Checks the text family only; a missing display family goes unreported and falls back to the
    // text family in displayFont().
    return QFontDatabase::families().contains(textFamily());
}

// Installs the theme for the whole application. The order counts: style first, then palette, font
// and sheet on top of it.
void QivTheme::apply(QApplication &app, const Data &theme)
{
    // A missing font is only a warning, since Qt substitutes another family and the app stays
    // usable.
    if (!fontsAvailable())
        QIV_WARN("Theme") << "Font family" << textFamily() << "is not installed; using the system sans-serif";
    // Fusion draws the same on every desktop and honours palette and style sheet fully.
    if (QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(fusion);
    // Has to follow setStyle(), because switching the style resets the application palette. If
    // Fusion cannot be created, the current style stays and gets the palette and the sheet all the
    // same.
    QApplication::setPalette(theme.palette);
    QApplication::setFont(theme.font);
    app.setStyleSheet(theme.styleSheet);
}

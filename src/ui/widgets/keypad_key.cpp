/*
 * Turns a push button into a pad key whose look is settled once, in the constructor, by its kind.
 * Digit kinds show the given text, while backspace and OK show an icon and keep the text as their
 * accessible name. Height is left to the owner of the key, which sets it to suit its pad.
 */
#include "ui/widgets/keypad_key.h"

#include "ui/widgets/qiv_icons.h"
#include "ui/widgets/qiv_theme.h"

namespace {
const QColor kRed = QivTheme::error();
}

KeypadKey::KeypadKey(Kind kind, const QString &text, QWidget *parent) : QPushButton(parent), m_kind(kind)
{
    setFocusPolicy(Qt::NoFocus);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would then click
    // one of them.
    setAutoDefault(false);
    setDefault(false);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    const QString primary = QivTheme::primary().name();
    switch (kind) {
    case Kind::Digit:
    case Kind::PinDigit: {
        setText(text);
        const bool pin = kind == Kind::PinDigit;
        // The border value passes through css by itself, because arg inserts it after the outer
        // css call has run and an @ name in it would stay unresolved.
        setStyleSheet(
            QivTheme::css(QStringLiteral("QPushButton { background: @subtleFill; color: @textOnSurface; border: %1;"
                                         " border-radius: 10px; padding: 0; }"
                                         "QPushButton:pressed { background: @border; }"))
                .arg(pin ? QStringLiteral("none") : QivTheme::css(QStringLiteral("1px solid @border"))));
        setFont(QivTheme::textFont(pin ? 18 : 20, QFont::DemiBold));
        break;
    }
    case Kind::Backspace:
    case Kind::PinBackspace:
        setIcon(QivIcons::pixmap(QivIcons::Shape::Backspace, kRed, 24, devicePixelRatioF()));
        setIconSize(QSize(24, 24));
        // With no caption on the button, this is the text a screen reader can announce.
        setAccessibleName(text);
        setStyleSheet(QivTheme::css(
            QStringLiteral("QPushButton { background: %1; border: none; border-radius: 10px; padding: 0; }"
                           "QPushButton:pressed { background: @dangerBorder; }"))
                          .arg(kind == Kind::PinBackspace ? QivTheme::hex(QivTheme::dangerPressed())
                                                          : QivTheme::hex(QivTheme::dangerSoft())));
        break;
    case Kind::Ok:
        setIcon(QivIcons::pixmap(QivIcons::Shape::CheckMark, Qt::white, 26, devicePixelRatioF()));
        setIconSize(QSize(26, 26));
        setAccessibleName(text);
        setStyleSheet(QivTheme::css(
            QStringLiteral("QPushButton { background: %1; border: none; border-radius: 10px; padding: 0; }"
                           "QPushButton:pressed { background: @primaryPressed; }"))
                          .arg(primary));
        break;
    }
}

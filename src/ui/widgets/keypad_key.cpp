#include "ui/widgets/keypad_key.h"

#include "ui/widgets/qiv_icons.h"
#include "ui/widgets/qiv_theme.h"

namespace {
const QColor kRed = QColor::fromRgba(0xFFEF4444);
}

KeypadKey::KeypadKey(Kind kind, const QString &text, QWidget *parent) : QPushButton(parent), m_kind(kind)
{
    setFocusPolicy(Qt::NoFocus);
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
        setStyleSheet(QStringLiteral("QPushButton { background: #F3F4F6; color: #1A1A2E; border: %1;"
                                     " border-radius: 10px; padding: 0; }"
                                     "QPushButton:pressed { background: #E5E7EB; }")
                          .arg(pin ? QStringLiteral("none") : QStringLiteral("1px solid #E5E7EB")));
        setFont(QivTheme::textFont(pin ? 18 : 20, QFont::DemiBold));
        break;
    }
    case Kind::Backspace:
    case Kind::PinBackspace:
        setIcon(QivIcons::pixmap(QivIcons::Shape::Backspace, kRed, 24, devicePixelRatioF()));
        setIconSize(QSize(24, 24));
        setAccessibleName(text);
        setStyleSheet(QStringLiteral("QPushButton { background: %1; border: none; border-radius: 10px; padding: 0; }"
                                     "QPushButton:pressed { background: #FECACA; }")
                          .arg(kind == Kind::PinBackspace ? QStringLiteral("#FFE4E6") : QStringLiteral("#FEE2E2")));
        break;
    case Kind::Ok:
        setIcon(QivIcons::pixmap(QivIcons::Shape::CheckMark, Qt::white, 26, devicePixelRatioF()));
        setIconSize(QSize(26, 26));
        setAccessibleName(text);
        setStyleSheet(QStringLiteral("QPushButton { background: %1; border: none; border-radius: 10px; padding: 0; }"
                                     "QPushButton:pressed { background: #5B21B6; }")
                          .arg(primary));
        break;
    }
}

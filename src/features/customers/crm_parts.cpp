/*
 * Creates the pre-styled cards, labels, buttons, badges and dividers of the customer dialogs, and
 * switches a button in and out of its busy look. Apart from the card frame, which starts without a
 * parent, the widgets belong to the parent the caller passes in. Colours come from the caller or
 * from QivTheme and are written into each stylesheet once, at creation. setBusy() and isBusy()
 * keep no state of their own: both look up the same named progress bar inside the button.
 */
#include "features/customers/crm_parts.h"

#include "ui/widgets/qiv_theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace CrmParts {

QColor tint(const QColor &colour, qreal alpha)
{
    // Each channel is mixed with white and rounded: a channel of 0 at alpha 0.12 gives 255 * 0.88
    // = 224.4, so 224. The result is opaque, and the alpha of `colour` itself is not read.
    const auto mix = [alpha](int channel) { return int(std::round(255 * (1 - alpha) + channel * alpha)); };
    return QColor(mix(colour.red()), mix(colour.green()), mix(colour.blue()));
}

// The frame has no parent, so the caller must pass it to an owner, as AddNoteDialog does with
// setCard(). The column is the frame's own layout and is deleted with it.
Card makeCard(const QString &objectName, int radius)
{
    Card card;
    card.frame = new QFrame;
    card.frame->setObjectName(objectName);
    // The #name selector limits the rule to this frame. QLabel derives from QFrame, so a bare
    // QFrame rule would also give the labels inside the card a background and rounded corners.
    card.frame->setStyleSheet(
        QStringLiteral("QFrame#%1 { background: white; border-radius: %2px; }").arg(objectName).arg(radius));
    card.column = new QVBoxLayout(card.frame);
    card.column->setContentsMargins(20, 18, 20, 16);
    card.column->setSpacing(10);
    return card;
}

QLabel *titleLabel(const QString &text, QWidget *parent, int pointSize)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("titleLabel"));
    // Keeps Qt from detecting markup in the text and rendering it as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(QivTheme::textFont(pointSize, QFont::Bold));
    return label;
}

QLabel *captionLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(QivTheme::textSecondary().name()));
    return label;
}

QLabel *iconLabel(CrmIcons::Shape shape, const QColor &colour, int size, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setPixmap(CrmIcons::pixmap(shape, colour, size));
    label->setFixedSize(size, size);
    return label;
}

QPushButton *filledButton(
    const QString &text, const QString &objectName, QWidget *parent, const QColor &colour, bool withAddIcon)
{
    // A default-constructed QColor is invalid, which is how callers ask for the theme's primary
    // colour.
    const QColor fill = colour.isValid() ? colour : QivTheme::primary();
    auto *button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(40);
    if (withAddIcon)
        button->setIcon(CrmIcons::icon(CrmIcons::Shape::Add, Qt::white, 16));
    // The disabled rule also serves the busy state, since setBusy() disables the button: the fill
    // fades to 60 % over white, so a channel of 0 becomes 102.
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: none; color: white; "
                                         "font-weight: 600; padding: 0 16px; border-radius: 8px; }"
                                         "QPushButton:disabled { background: %2; }")
                              .arg(fill.name(), tint(fill, 0.6).name()));
    return button;
}

QPushButton *outlinedButton(const QString &text, const QString &objectName, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(40);
    button->setStyleSheet(QStringLiteral("QPushButton { background: white; border: 1px solid %1; color: %2; "
                                         "font-weight: 600; padding: 0 16px; border-radius: 8px; }")
                              .arg(QivTheme::border().name(), QivTheme::textOnSurface().name()));
    return button;
}

// Unlike filledButton(), this has no fallback for an invalid colour, so the caller has to name
// one. The same colour is used for the text and the optional icon.
QPushButton *textButton(
    const QString &text, const QString &objectName, QWidget *parent, const QColor &colour, bool withAddIcon)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(36);
    if (withAddIcon)
        button->setIcon(CrmIcons::icon(CrmIcons::Shape::Add, colour, 16));
    button->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; color: %1; "
                                         "font-weight: 600; padding: 0 12px; }"
                                         "QPushButton:hover { background: #F3F4F6; border-radius: 8px; }")
                              .arg(colour.name()));
    return button;
}

QPushButton *iconButton(
    CrmIcons::Shape shape, const QColor &colour, const QString &objectName, QWidget *parent, int side)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(objectName);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedSize(side, side);
    // The icon takes three fifths of the side, 18 px for the default 30. Pixmap and icon size use
    // the same formula, so change them together. Multiplying first matters, as 3 / 5 alone is 0 in
    // integer arithmetic.
    button->setIcon(CrmIcons::icon(shape, colour, side * 3 / 5));
    button->setIconSize(QSize(side * 3 / 5, side * 3 / 5));
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: none; border-radius: 8px; }")
                              .arg(tint(colour, 0.12).name()));
    return button;
}

QPushButton *closeButton(QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QStringLiteral("closeButton"));
    button->setCursor(Qt::PointingHandCursor);
    button->setFlat(true);
    button->setFixedSize(32, 32);
    button->setIcon(CrmIcons::icon(CrmIcons::Shape::Close, QivTheme::textSecondary(), 18));
    button->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; }"));
    return button;
}

QFrame *divider(QWidget *parent, int indent)
{
    auto *line = new QFrame(parent);
    line->setFixedHeight(1);
    // The indent is a stylesheet margin on both sides, so the line gets shorter without changes to
    // the parent's layout margins.
    line->setStyleSheet(QStringLiteral("background: %1; margin-left: %2px; margin-right: %2px;")
                            .arg(QivTheme::border().name())
                            .arg(indent));
    return line;
}

QProgressBar *spinner(QWidget *parent)
{
    auto *bar = new QProgressBar(parent);
    bar->setObjectName(QStringLiteral("loadingIndicator"));
    // A range of 0 to 0 puts QProgressBar in its endless mode, with no value to update.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(120, 6);
    return bar;
}

// Creates the bar on first use and finds it again by name on later calls, so repeated calls never
// stack up bars. The button's text is cleared while busy, which is why the caller must supply the
// text to restore.
void setBusy(QPushButton *button, bool busy, const QString &idleText)
{
    auto *indicator = button->findChild<QProgressBar *>(QStringLiteral("savingSpinner"));
    if (!indicator) {
        indicator = new QProgressBar(button);
        indicator->setObjectName(QStringLiteral("savingSpinner"));
        indicator->setRange(0, 0);
        indicator->setTextVisible(false);
        indicator->setFixedSize(28, 4);
        indicator->setStyleSheet(QStringLiteral("QProgressBar { background: rgba(255,255,255,0.35); border: none; }"
                                                "QProgressBar::chunk { background: white; }"));
        indicator->hide();
    }
    button->setEnabled(!busy);
    button->setText(busy ? QString() : idleText);
    // The bar is in no layout, so it is centred by hand on each call: in a 100 x 40 button it
    // lands at (36, 18). A resize while busy does not move it.
    indicator->move((button->width() - indicator->width()) / 2, (button->height() - indicator->height()) / 2);
    indicator->setVisible(busy);
}

bool isBusy(const QPushButton *button)
{
    const auto *indicator = button->findChild<QProgressBar *>(QStringLiteral("savingSpinner"));
    // isHidden() tells whether the bar itself was hidden, so a busy button still counts as busy
    // when its window is not on screen. A button that never went through setBusy() has no bar and
    // is idle.
    return indicator && !indicator->isHidden();
}

QLabel *badge(const QString &text, const QColor &colour, const QString &objectName, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setFont(QivTheme::textFont(9, QFont::DemiBold));
    // HexArgb keeps the alpha of the text colour, while the background from tint() is opaque.
    label->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 6px; padding: 1px 6px;")
                             .arg(colour.name(QColor::HexArgb), tint(colour, 0.15).name()));
    return label;
}

} // namespace CrmParts

/*
 * Assembles the frame of a keypad dialog and returns it with its column layout, to which the
 * caller appends its own widgets below the header. The card is created without a parent, so the
 * caller has to place it in the dialog. Header and subtitle are already in the column by then,
 * which fixes their place on top.
 */
#include "ui/widgets/keypad_card.h"

#include "ui/widgets/qiv_icons.h"
#include "ui/widgets/qiv_theme.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

KeypadCard KeypadCard::build(QDialog *dialog, const QString &objectName, const QString &title, bool closable,
    const std::optional<QString> &subtitle, Qt::Alignment subtitleAlignment)
{
    auto *card = new QWidget;
    card->setObjectName(objectName);
    card->setAttribute(Qt::WA_StyledBackground);
    // The id selector keeps the background and radius off the labels and buttons inside the card.
    card->setStyleSheet(QStringLiteral("#%1 { background: white; border-radius: 16px; }").arg(objectName));
    QivTheme::applyShadow(card, QivTheme::shadowLg());

    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(20, 16, 20, 20);
    column->setSpacing(12);

    auto *header = new QHBoxLayout;
    auto *titleLabel = new QLabel(title, card);
    titleLabel->setObjectName(QStringLiteral("titleLabel"));
    // Plain text shows any markup in the title as typed instead of rendering it.
    titleLabel->setTextFormat(Qt::PlainText);
    titleLabel->setWordWrap(true);
    titleLabel->setFont(QivTheme::textFont(16, QFont::Bold));
    header->addWidget(titleLabel, 1);
    if (closable) {
        auto *close = new QToolButton(card);
        close->setObjectName(QStringLiteral("closeButton"));
        close->setFocusPolicy(Qt::NoFocus);
        close->setAutoRaise(true);
        close->setCursor(Qt::PointingHandCursor);
        close->setIcon(
            QivIcons::pixmap(QivIcons::Shape::Close, QivTheme::textSecondary(), 20, dialog->devicePixelRatioF()));
        close->setIconSize(QSize(20, 20));
        close->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 4px; }"));
        // The dialog is also the context object, so the connection ends with it.
        QObject::connect(close, &QToolButton::clicked, dialog, [dialog] { dialog->done(QDialog::Rejected); });
        header->addWidget(close, 0, Qt::AlignTop);
    }
    column->addLayout(header);

    // Absent and empty differ here: an empty string still adds a label and its spacing, while no
    // value adds nothing.
    if (subtitle) {
        auto *subtitleLabel = new QLabel(*subtitle, card);
        subtitleLabel->setObjectName(QStringLiteral("subtitleLabel"));
        subtitleLabel->setTextFormat(Qt::PlainText);
        subtitleLabel->setWordWrap(true);
        subtitleLabel->setAlignment(subtitleAlignment);
        subtitleLabel->setFont(QivTheme::textFont(12, QFont::Normal));
        subtitleLabel->setStyleSheet(QivTheme::secondaryTextStyle());
        column->addWidget(subtitleLabel);
    }
    return KeypadCard { card, column };
}

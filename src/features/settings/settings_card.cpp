/*
 * Builds a themed frame with an icon and title row above whatever content widget the caller hands
 * in. The overload taking a shape only renders the picture and passes it on to the pixmap one, so
 * the layout is kept in one place.
 */
#include "features/settings/settings_card.h"

#include "ui/widgets/qiv_theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

QWidget *SettingsCard::make(PrintingIcons::Shape icon, const QString &title, QWidget *content)
{
    return make(PrintingIcons::pixmap(icon, QivTheme::primary(), 22), title, content);
}

QWidget *SettingsCard::make(const QPixmap &icon, const QString &title, QWidget *content)
{
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("settingsCard"));
    QivTheme::setRole(card, QivTheme::Role::Card);
    QivTheme::applyShadow(card, QivTheme::shadowSm());
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);
    auto *header = new QHBoxLayout;
    auto *iconLabel = new QLabel(card);
    iconLabel->setPixmap(icon);
    header->addWidget(iconLabel);
    auto *titleLabel = new QLabel(title, card);
    QivTheme::setRole(titleLabel, QivTheme::Role::Title, QivTheme::FontSize::Xl);
    header->addWidget(titleLabel, 1);
    column->addLayout(header);
    // Makes the card the owner, so deleting the card deletes the content too; the pointer must not
    // be null.
    content->setParent(card);
    column->addWidget(content);
    return card;
}

/*
 * Builds a settings page with two cards: a switch that allows portrait and a row of font-size
 * buttons. The constructor lays out the fixed parts once in build(), then fills in the changing
 * parts through refreshPortrait() and rebuildFontChoices(), which both need the widgets build()
 * made. A click on the switch stores the preference, calls the orientation callback and reads the
 * stored value back for display. A click on a font button only sets the provider's scale, and the
 * buttons are redrawn when the provider emits changed. A null or empty collaborator is skipped.
 */
#include "features/settings/display_settings_page.h"

#include "config/preferences.h"
#include "features/settings/settings_icons.h"
#include "providers/font_scale_provider.h"
#include "services/settings/display_options.h"
#include "ui/widgets/qiv_icons.h"
#include "ui/widgets/qiv_snack_bar.h"
#include "ui/widgets/qiv_switch.h"
#include "ui/widgets/qiv_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The one key for both the read in refreshPortrait() and the write in setPortraitAllowed(); if
// they used different keys, the switch would stop showing what was saved.
const QString kAllowPortraitKey = QString(DisplayOptions::kAllowPortraitKey);

QLabel *displayHeading(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QivTheme::setRole(label, QivTheme::Role::Title, QivTheme::FontSize::Xl);
    return label;
}

QLabel *displayCaption(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    QivTheme::setRole(label, QivTheme::Role::Caption, QivTheme::FontSize::Sm);
    return label;
}

QWidget *displayCard(const QString &name, QWidget *parent)
{
    auto *card = new QWidget(parent);
    card->setObjectName(name);
    // Tells Qt to draw this widget's background through the style, so a style sheet can give the
    // card its fill.
    card->setAttribute(Qt::WA_StyledBackground);
    QivTheme::setRole(card, QivTheme::Role::Card);
    return card;
}

// A landscape phone: the locked look of the switch's icon.
QPixmap landscapePhone(const QColor &colour)
{
    // The body starts at (3, 8) and is 18 wide and 9 high, so it ends at x 21 and y 17, inside the
    // 24 by 24 canvas. The short stroke at x 18 sits within its right end.
    return QivIcons::strokeCanvas(24, 1.0, colour, [](QPainter &p) {
        p.drawRoundedRect(QRectF(3, 8, 18, 9), 1.5, 1.5);
        p.drawLine(QPointF(18, 11), QPointF(18, 14));
    });
}

} // namespace

DisplaySettingsPage::DisplaySettingsPage(Collaborators collaborators, QWidget *parent)
    : QWidget(parent), m_with(std::move(collaborators))
{
    setObjectName(QStringLiteral("displaySettingsPage"));
    build();
    refreshPortrait();
    rebuildFontChoices();
    // Without a provider there is no signal to follow, and the buttons keep the mark they got from
    // the fallback scale of 1.0.
    if (m_with.fontScale)
        connect(m_with.fontScale, &FontScaleProvider::changed, this, &DisplaySettingsPage::rebuildFontChoices);
}

// Leaves the icon, the subtitle and the switch position unset and the font card empty; the two
// refresh methods fill them.
void DisplaySettingsPage::build()
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(displayHeading(QStringLiteral("Orientasi Layar"), this));
    column->addWidget(displayCaption(
        QStringLiteral("Default: Landscape (direkomendasikan untuk POS). Aktifkan Portrait jika diperlukan."), this));

    QWidget *card = displayCard(QStringLiteral("portraitCard"), this);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(12);
    m_portraitIcon = new QLabel(card);
    m_portraitIcon->setFixedSize(24, 24);
    row->addWidget(m_portraitIcon);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *title = new QLabel(QStringLiteral("Izinkan Mode Portrait"), card);
    QivTheme::setRole(title, QivTheme::Role::Title, QivTheme::FontSize::Base);
    texts->addWidget(title);
    m_portraitSubtitle = new QLabel(card);
    m_portraitSubtitle->setObjectName(QStringLiteral("portraitSubtitle"));
    QivTheme::setRole(m_portraitSubtitle, QivTheme::Role::Caption, QivTheme::FontSize::Sm);
    texts->addWidget(m_portraitSubtitle);
    // The stretch gives the texts all the spare width, which pushes the switch to the right edge.
    row->addLayout(texts, 1);
    m_portrait = new QivSwitch(card);
    m_portrait->setObjectName(QStringLiteral("allowPortraitSwitch"));
    m_portrait->setCursor(Qt::PointingHandCursor);
    // clicked fires for the user's action but not for setChecked(), so refreshPortrait() can move
    // the switch without storing the preference again.
    connect(m_portrait, &QCheckBox::clicked, this, &DisplaySettingsPage::setPortraitAllowed);
    row->addWidget(m_portrait);
    column->addSpacing(4);
    column->addWidget(card);

    column->addSpacing(20);
    column->addWidget(displayHeading(QStringLiteral("Ukuran Font Aplikasi"), this));
    column->addWidget(displayCaption(QStringLiteral("Berlaku di semua halaman aplikasi — cocok untuk pengguna yang "
                                                    "kesulitan membaca ukuran standar."),
        this));
    m_fontCard = displayCard(QStringLiteral("fontCard"), this);
    // rebuildFontChoices() casts this card's layout to QHBoxLayout without a check, so the type
    // has to change in both places together.
    auto *choices = new QHBoxLayout(m_fontCard);
    choices->setContentsMargins(12, 12, 12, 12);
    choices->setSpacing(8);
    column->addSpacing(4);
    column->addWidget(m_fontCard);
    column->addStretch(1);
}

void DisplaySettingsPage::refreshPortrait()
{
    // With no preferences the test stops at false, so the page shows the locked landscape state.
    const bool allowed
        = m_with.preferences && DisplayOptions::portraitAllowed(m_with.preferences->getBool(kAllowPortraitKey));
    // Lasts until the function returns, so setting the switch from the stored value emits none of
    // its signals.
    const QSignalBlocker quiet(m_portrait);
    m_portrait->setChecked(allowed);
    m_portraitSubtitle->setText(allowed ? QStringLiteral("Layar bisa diputar ke portrait & landscape")
                                        : QStringLiteral("Terkunci landscape (mode kiosk)"));
    m_portraitIcon->setPixmap(allowed
            ? SettingsIcons::pixmap(SettingsMenu::Icon::ScreenRotation, QivTheme::primary(), 24, devicePixelRatioF())
            : landscapePhone(QivTheme::textFaint()));
}

// Also callable without a click. The store has to come before refreshPortrait(), which reads the
// preference back and would otherwise put the switch in its old position.
void DisplaySettingsPage::setPortraitAllowed(bool allowed)
{
    if (m_with.preferences)
        m_with.preferences->setBool(kAllowPortraitKey, allowed);
    if (m_with.applyOrientation)
        m_with.applyOrientation(allowed);
    refreshPortrait();
    // A call on a hidden page still applies the setting, but without a notice.
    if (isVisible())
        QivSnackBar::show(this, DisplayOptions::portraitNotice(allowed), QivDialogType::confirm);
}

// Replaces every button instead of updating it, so the chosen mark comes from the provider's
// scale, wherever the change was made.
void DisplaySettingsPage::rebuildFontChoices()
{
    auto *choices = static_cast<QHBoxLayout *>(m_fontCard->layout());
    while (QLayoutItem *item = choices->takeAt(0)) {
        // The pressed button may be the one whose click got us here.
        if (QWidget *old = item->widget()) {
            // deleteLater() acts only once control is back in the event loop; until then an
            // unhidden old button would show among the new ones.
            old->hide();
            old->deleteLater();
        }
        // takeAt() hands the layout item to the caller, and deleting the item does not delete its
        // widget, hence the two separate steps.
        delete item;
    }
    const double current = m_with.fontScale ? m_with.fontScale->scale() : 1.0;
    const QList<DisplayOptions::FontChoice> &list = DisplayOptions::fontChoices();
    for (int i = 0; i < list.size(); ++i) {
        const DisplayOptions::FontChoice &choice = list.at(i);
        const bool chosen = DisplayOptions::isChosen(current, choice.scale);
        auto *button = new QToolButton(m_fontCard);
        button->setObjectName(QStringLiteral("fontChoice%1").arg(i));
        button->setCheckable(true);
        button->setChecked(chosen);
        button->setCursor(Qt::PointingHandCursor);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        button->setMinimumHeight(72);
        button->setAccessibleName(choice.label);
        button->setStyleSheet(QivTheme::css(
            chosen ? QStringLiteral(
                "QToolButton { background: @primaryFill; border: 2px solid @primary; border-radius: @radiusButton; }")
                   : QStringLiteral("QToolButton { background: @surfaceMuted; border: 1px solid @border; "
                                    "border-radius: @radiusButton; }")));
        auto *inner = new QVBoxLayout(button);
        inner->setContentsMargins(4, 6, 4, 6);
        inner->setSpacing(2);
        auto *sample = new QLabel(QStringLiteral("Aa"), button);
        sample->setAlignment(Qt::AlignCenter);
        QFont sampleFont = QivTheme::textFont(10, QFont::Bold);
        // Replaces the size given to textFont(), so each sample previews its own choice whatever
        // scale is active: a scale of 1.5 would give 14 * 1.5 = 21 pixels.
        sampleFont.setPixelSize(qRound(14 * choice.scale));
        sample->setFont(sampleFont);
        // The labels lie on top of the button, so mouse events over them are passed through to it.
        sample->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto *label = new QLabel(choice.label, button);
        label->setObjectName(QStringLiteral("fontChoiceLabel"));
        label->setAlignment(Qt::AlignCenter);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->setStyleSheet(
            QivTheme::css(chosen ? QStringLiteral("color: @primary; font-weight: bold; font-size: @fontSm;")
                                 : QStringLiteral("color: @textStrong; font-size: @fontSm;")));
        // Names only a colour, leaving the size to the font set on the sample above.
        sample->setStyleSheet(
            QivTheme::css(chosen ? QStringLiteral("color: @primary;") : QStringLiteral("color: @ink;")));
        inner->addWidget(sample);
        inner->addWidget(label);
        // Copied because the click handler runs long after this loop and must not depend on its
        // reference.
        const double scale = choice.scale;
        connect(button, &QToolButton::clicked, this, [this, scale] {
            if (m_with.fontScale)
                m_with.fontScale->setScale(scale);
        });
        // Equal stretch factors share the card's width evenly among the choices.
        choices->addWidget(button, 1);
        // The layout alone would show it only on a later pass of the loop.
        button->show();
    }
}

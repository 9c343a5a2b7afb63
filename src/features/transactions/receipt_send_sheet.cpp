/*
 * Builds a bottom sheet with two tappable rows and turns a tap into a signal. sendOption() makes
 * both rows, so they share one look, and the constructor fills the panel, wires the rows and ends
 * by presenting the sheet, so creating it is enough to show it. The sheet knows nothing of the
 * sale; whoever listens to whatsAppChosen() or emailChosen() does the sending.
 */
#include "features/transactions/receipt_send_sheet.h"

#include "ui/widgets/qiv_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The row is a button with its own layout of labels, since a QPushButton's text cannot carry an
// icon circle and two styled lines. The labels derive their object names from name: sendEmail
// gives sendEmailTitle and sendEmailSubtitle.
QPushButton *sendOption(const QString &name, const QString &glyph, const QColor &color, const QString &title,
    const QString &subtitle, QWidget *parent)
{
    auto *option = new QPushButton(parent);
    option->setObjectName(name);
    option->setCursor(Qt::PointingHandCursor);
    option->setMinimumHeight(60);
    option->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; text-align: left; }"
                                         " QPushButton:pressed { background: %1; }")
                              .arg(QivTheme::hex(QivTheme::subtleFill())));
    auto *row = new QHBoxLayout(option);
    row->setContentsMargins(16, 6, 16, 6);
    auto *icon = new QLabel(glyph, option);
    icon->setFixedSize(40, 40);
    icon->setAlignment(Qt::AlignCenter);
    // A radius of 20 is half the 40 pixel side, which makes the icon a circle. The tint needs
    // HexArgb, as plain name() drops the alpha.
    icon->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 20px; font-size: 18px;")
                            .arg(QivTheme::withAlpha(color, 30).name(QColor::HexArgb), color.name()));
    row->addWidget(icon);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto *label = new QLabel(title, option);
    label->setObjectName(name + QStringLiteral("Title"));
    QivTheme::setRole(label, QivTheme::Role::Label, QivTheme::FontSize::Base);
    texts->addWidget(label);
    auto *caption = new QLabel(subtitle, option);
    caption->setObjectName(name + QStringLiteral("Subtitle"));
    QivTheme::setRole(caption, QivTheme::Role::Caption, QivTheme::FontSize::Sm);
    texts->addWidget(caption);
    row->addLayout(texts, 1);
    return option;
}

} // namespace

ReceiptSendSheet::ReceiptSendSheet(QWidget *context)
    : BottomSheet(context, { 0.32, 0.25, 0.5 }, QStringLiteral("receiptSendSheetPanel"), QStringLiteral("white"))
{
    setObjectName(QStringLiteral("receiptSendSheet"));
    setMaxPanelWidth(560);
    panelLayout()->setContentsMargins(0, 8, 0, 16);
    panelLayout()->setSpacing(4);
    auto *title = new QLabel(QStringLiteral("➤  Kirim Struk"), panel());
    title->setObjectName(QStringLiteral("receiptSendTitle"));
    title->setContentsMargins(16, 4, 16, 8);
    QivTheme::setRole(title, QivTheme::Role::Title, QivTheme::FontSize::Xl);
    panelLayout()->addWidget(title);
    QPushButton *chat = sendOption(QStringLiteral("sendWhatsApp"), QStringLiteral("💬"), QivTheme::success(),
        QStringLiteral("WhatsApp"), QStringLiteral("Kirim ringkasan struk via WA"), panel());
    QPushButton *mail = sendOption(QStringLiteral("sendEmail"), QStringLiteral("✉"), QivTheme::blue(),
        QStringLiteral("Email"), QStringLiteral("Kirim ringkasan struk via email"), panel());
    panelLayout()->addWidget(chat);
    panelLayout()->addWidget(mail);
    panelLayout()->addStretch(1);
    // The emit follows dismiss() and still uses this, so dismiss() must not delete the sheet on
    // the spot.
    connect(chat, &QPushButton::clicked, this, [this] {
        dismiss();
        Q_EMIT whatsAppChosen();
    });
    connect(mail, &QPushButton::clicked, this, [this] {
        dismiss();
        Q_EMIT emailChosen();
    });
    present();
}

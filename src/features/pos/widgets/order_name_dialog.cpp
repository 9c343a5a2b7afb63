/*
 * Asks for an optional name for a takeaway or free-table order and hands it to a callback. The
 * constructor builds the whole card once; the kind only selects texts, emoji, colour and object
 * name. Both answers, skip() and start(), meet in finish(), which closes the dialog first and
 * reports the name, or its absence, afterwards. The dialog has to be on screen when an answer
 * arrives, otherwise the answer is dropped.
 */
#include "features/pos/widgets/order_name_dialog.h"

#include "ui/widgets/qiv_icons.h"
#include "ui/widgets/qiv_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

OrderNameDialog::OrderNameDialog(QWidget *context, Kind kind, Chosen onChosen)
    : QivModalBarrier(context), m_onChosen(std::move(onChosen))
{
    const bool takeaway = kind == Kind::Takeaway;
    setObjectName(takeaway ? QStringLiteral("takeawayNameDialog") : QStringLiteral("freeTableNameDialog"));
    setStyleSheet(QivTheme::css(QStringLiteral("#orderNameDialogIcon { font-size: 22px; }"
                                               "QPushButton#orderNameSkip { background: white; color: @textStrong;"
                                               " border: 1px solid @borderStrong; border-radius: @radiusButton;"
                                               " font-weight: 600; }")));
    setMaxCardWidth(420);
    // This one colour marks the kind: it is used for the title text and again for the background
    // of the start button.
    const QColor color = takeaway ? QivTheme::amber() : QivTheme::violetSoft();

    auto *card = new QWidget;
    card->setObjectName(QStringLiteral("orderNameCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    QivTheme::setRole(card, QivTheme::Role::DialogCard);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(12);

    auto *header = new QHBoxLayout;
    auto *icon = new QLabel(takeaway ? QStringLiteral("🥡") : QStringLiteral("🍽️"), card);
    icon->setObjectName(QStringLiteral("orderNameDialogIcon"));
    header->addWidget(icon);
    auto *title = new QLabel(takeaway ? QStringLiteral("Bungkus / Takeaway") : QStringLiteral("Free Table"), card);
    title->setObjectName(QStringLiteral("orderNameTitle"));
    title->setFont(QivTheme::textFont(17, QFont::Bold));
    title->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
    header->addWidget(title, 1);
    column->addLayout(header);

    auto *explanation = new QLabel(takeaway ? QStringLiteral("Tambahkan nama pembeli untuk order ini (opsional). Tidak "
                                                             "tersimpan di data pelanggan.")
                                            : QStringLiteral("Tambahkan nama atau catatan untuk order ini (opsional). "
                                                             "Tidak tersimpan di data pelanggan."),
        card);
    explanation->setObjectName(QStringLiteral("orderNameExplanation"));
    explanation->setWordWrap(true);
    QivTheme::setRole(explanation, QivTheme::Role::Caption);
    column->addWidget(explanation);

    m_field = new QLineEdit(card);
    m_field->setObjectName(QStringLiteral("orderNameField"));
    m_field->setPlaceholderText(
        takeaway ? QStringLiteral("cth: Budi, bungkus pisah") : QStringLiteral("cth: Nomor meja, nama tamu..."));
    m_field->addAction(
        QivIcons::icon(QivIcons::Shape::Receipt, QivTheme::textSecondary(), 18), QLineEdit::LeadingPosition);
    m_field->setMinimumHeight(44);
    connect(m_field, &QLineEdit::returnPressed, this, &OrderNameDialog::start);
    column->addWidget(m_field);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    auto *skipButton = new QPushButton(QStringLiteral("Lewati"), card);
    skipButton->setObjectName(QStringLiteral("orderNameSkip"));
    skipButton->setMinimumHeight(44);
    connect(skipButton, &QPushButton::clicked, this, &OrderNameDialog::skip);
    // The same stretch of 1 here and on the start button splits the row evenly between them.
    buttons->addWidget(skipButton, 1);
    auto *startButton = new QPushButton(QStringLiteral("Mulai Order"), card);
    startButton->setObjectName(QStringLiteral("orderNameStart"));
    startButton->setMinimumHeight(44);
    startButton->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none;"
                                              " border-radius: 10px; font-weight: 700; }")
                                   .arg(color.name()));
    connect(startButton, &QPushButton::clicked, this, &OrderNameDialog::start);
    buttons->addWidget(startButton, 1);
    column->addLayout(buttons);

    setCard(card);
    // The focus request waits for the event loop, so it runs after the constructor has returned.
    // With m_field as the context object, the call is cancelled if the field is destroyed before
    // then.
    QTimer::singleShot(0, m_field, [field = m_field] { field->setFocus(); });
}

// Leaves the field unread, so text that was already typed is dropped.
void OrderNameDialog::skip()
{
    finish(std::nullopt);
}

// Trims before testing for emptiness: "  A1 " is reported as "A1", while three blanks are reported
// as no name, just like skip().
void OrderNameDialog::start()
{
    const QString name = m_field->text().trimmed();
    finish(name.isEmpty() ? std::nullopt : std::optional<QString>(name));
}

// Common end of skip() and start(). The visibility test makes a further click or Enter on a dialog
// that is already hidden do nothing, so the callback does not run again for it.
void OrderNameDialog::finish(const std::optional<QString> &name)
{
    if (!isVisible())
        return;
    // Copied to a local so that the call below does not read a member after done(). The callback
    // thus runs with the dialog already closed and may open another one. An empty callback is
    // allowed and skipped.
    const Chosen chosen = m_onChosen;
    done(Accepted);
    if (chosen)
        chosen(name);
}

/*
 * Shows the given units as a scrolling list of buttons and keeps a copy of the one that is
 * clicked. The list is shown as it comes, so the caller must already have removed the units that
 * may not be chosen. A click stores the answer and accepts the dialog; any other close leaves the
 * answer empty.
 */
#include "features/billing/move_unit_dialog.h"

#include "ui/widgets/literal_text.h"
#include "ui/widgets/qiv_theme.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

MoveUnitDialog::MoveUnitDialog(QWidget *context, QList<BillingUnit> targets)
    : QivModalBarrier(context), m_targets(std::move(targets))
{
    setObjectName(QStringLiteral("moveUnitDialog"));
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("moveCard"));
    QivTheme::setRole(card, QivTheme::Role::DialogCard);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(8, 16, 8, 12);
    column->setSpacing(4);
    auto *title = new QLabel(QStringLiteral("Pindah ke Unit mana?"), card);
    title->setFont(QivTheme::textFont(16, QFont::Bold));
    title->setContentsMargins(12, 0, 12, 8);
    column->addWidget(title);

    // A long list of free units scrolls instead of pushing the card off the window.
    auto *scroll = new QScrollArea(card);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *list = new QWidget;
    auto *entries = new QVBoxLayout(list);
    entries->setContentsMargins(0, 0, 0, 0);
    entries->setSpacing(2);
    for (qsizetype i = 0; i < m_targets.size(); ++i) {
        auto *entry = new QPushButton(LiteralText::forButton(m_targets.at(i).name), list);
        entry->setObjectName(QStringLiteral("unitEntry"));
        entry->setAutoDefault(false);
        entry->setMinimumHeight(44);
        entry->setStyleSheet(
            QivTheme::css(QStringLiteral("QPushButton { text-align: left; padding: 0 12px; border: none;"
                                         " border-radius: 8px; background: transparent; }"
                                         "QPushButton:hover, QPushButton:focus { background: @subtleFill; }")));
        // The index is captured by value, as each button needs its own. It stays valid because
        // m_targets is not changed after construction.
        connect(entry, &QPushButton::clicked, this, [this, i] {
            m_answer = m_targets.at(i);
            done(QDialog::Accepted);
        });
        entries->addWidget(entry);
        m_entries.append(entry);
    }
    // The stretch takes up spare height, so a short list stays at the top with its rows together.
    entries->addStretch(1);
    scroll->setWidget(list);
    // Each entry needs 46 pixels, 44 for the button and 2 for the spacing: three units ask for
    // 138, while seven would need 322 and are held at 320, from where the list scrolls.
    scroll->setMinimumHeight(std::min<int>(int(m_targets.size()) * 46, 320));
    column->addWidget(scroll);

    setMaxCardWidth(340);
    setCard(card);
}

/*
 * Builds a white rounded card with a header fixed above a scrolling body and limits its height to
 * the dialog around it. The constructor creates every part, so the accessors are valid as soon as
 * it returns. Dialogs fill the body first and then call fitInto, which reads the body's size hint
 * at that moment and has to run again when the content or the dialog height changes.
 */
#include "features/pos/widgets/pos_action_card.h"

#include "features/pos/widgets/red_close_button.h"
#include "ui/widgets/qiv_theme.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

PosActionCard::PosActionCard(const Names &names, const QString &actionText, std::function<void()> onClose)
{
    setObjectName(names.card);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#%1 { background: white; border-radius: 16px; }").arg(names.card));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    m_header = new QWidget(this);
    m_header->setObjectName(names.header);
    m_header->setAttribute(Qt::WA_StyledBackground);
    m_header->setStyleSheet(
        QivTheme::css(QStringLiteral("#%1 { border-bottom: 1px solid @border; }")).arg(names.header));
    m_headerRow = new QHBoxLayout(m_header);
    m_headerRow->setContentsMargins(18, 12, 12, 12);
    // The button and the close sit in a layout of their own, so the header row holds them as one
    // item and a lead inserted at index 0 lands before both.
    auto *actions = new QHBoxLayout;
    actions->setSpacing(8);
    m_action = new QPushButton(actionText, m_header);
    m_action->setObjectName(names.action);
    m_action->setCursor(Qt::PointingHandCursor);
    m_action->setMinimumHeight(38);
    m_action->setStyleSheet(
        QivTheme::css(QStringLiteral("QPushButton { background: @primary; color: white; border: none;"
                                     " border-radius: 10px; padding: 0 18px; font-weight: 700; }"
                                     "QPushButton:disabled { background: @border; color: @textFaint; }")));
    actions->addWidget(m_action);
    actions->addWidget(new RedCloseButton(std::move(onClose), m_header));
    m_headerRow->addLayout(actions);
    outer->addWidget(m_header);

    m_scroll = new QScrollArea(this);
    if (!names.scroll.isEmpty())
        m_scroll->setObjectName(names.scroll);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_body = new QWidget(m_scroll);
    m_body->setObjectName(names.body);
    m_body->setStyleSheet(QStringLiteral("#%1 { background: white; }").arg(names.body));
    m_scroll->setWidget(m_body);
    outer->addWidget(m_scroll, 1);
}

void PosActionCard::fitInto(int dialogHeight)
{
    // A dialog 600 high gives 510; one 200 high gives 170, which the floor raises to 200.
    const int room = qMax(200, static_cast<int>(dialogHeight * 0.85));
    setMaximumHeight(room);
    // Holds 70 back for the header. With room 510, a body of 300 gets its full height, while one
    // of 900 gets 440 and scrolls.
    m_scroll->setMinimumHeight(qMin(m_body->sizeHint().height(), room - 70));
}

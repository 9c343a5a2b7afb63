/*
 * Shows one unit as a focusable tile whose look follows from the last setState() call. The owner
 * passes in the state and a finished time text; the card knows nothing of sessions and runs no
 * clock. Mouse and keyboard both end in clicked(). The full name is kept apart from its label,
 * which holds a version shortened to the current width.
 */
#include "features/billing/billing_unit_card.h"

#include "features/billing/billing_icons.h"
#include "ui/widgets/qiv_theme.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

BillingUnitCard::BillingUnitCard(const QString &unitId, const QString &unitName, QWidget *parent)
    : QFrame(parent), m_unitId(unitId), m_unitName(unitName)
{
    setObjectName(QStringLiteral("billingUnitCard"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(unitName);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(6);
    column->addStretch(1);
    m_icon = new QLabel(this);
    m_icon->setAlignment(Qt::AlignCenter);
    column->addWidget(m_icon);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("cardStatus"));
    m_status->setAlignment(Qt::AlignCenter);
    m_status->setFont(QivTheme::textFont(11, QFont::DemiBold));
    column->addWidget(m_status);
    m_name = new QLabel(this);
    m_name->setObjectName(QStringLiteral("cardName"));
    m_name->setAlignment(Qt::AlignCenter);
    m_name->setFont(QivTheme::textFont(14, QFont::Bold));
    // Without this, a long name would give the label a large minimum width and keep the card from
    // getting narrower.
    m_name->setMinimumWidth(1);
    column->addWidget(m_name);
    m_time = new QLabel(this);
    m_time->setObjectName(QStringLiteral("cardTime"));
    m_time->setAlignment(Qt::AlignCenter);
    m_time->setFont(QivTheme::textFont(13, QFont::DemiBold));
    column->addWidget(m_time);
    column->addStretch(1);
    // Gives the labels and the border a valid look before the owner sets the real state.
    setState(State::Free, QString());
}

QString BillingUnitCard::statusTextFor(State state)
{
    switch (state) {
    case State::Free:
        return QStringLiteral("Kosong");
    case State::Expired:
        return QStringLiteral("Waktu Habis");
    case State::OpenTime:
        return QStringLiteral("Main Bebas");
    case State::Package:
        return QStringLiteral("Paket Waktu");
    }
    // Reached only with a value outside the enum. Without a default case, compilers can warn when
    // a new State is not handled here.
    return {};
}

QColor BillingUnitCard::colorFor(State state)
{
    switch (state) {
    case State::Free:
        return QivTheme::unitIdle();
    case State::Expired:
        return QivTheme::secondary();
    case State::OpenTime:
    case State::Package:
        return QivTheme::unitInUse();
    }
    return {};
}

void BillingUnitCard::setState(State state, const QString &timeLine)
{
    m_state = state;
    const QColor color = colorFor(state);
    const bool occupied = state != State::Free;
    // The selector names this object because QLabel is a QFrame too; a plain QFrame rule would put
    // the border around the labels as well. Focus changes the background, since the border already
    // shows the state.
    setStyleSheet(
        QStringLiteral("QFrame#billingUnitCard { background: %1; border: %2px solid %3; border-radius: 12px; }"
                       "QFrame#billingUnitCard:focus { background: %4; }")
            .arg(QivTheme::surface().name())
            .arg(occupied ? 2 : 1)
            .arg(color.name(), QivTheme::inputFill().name()));
    m_icon->setPixmap(BillingIcons::pixmap(BillingIcons::Shape::Screen, color, 32));
    m_status->setText(statusTextFor(state));
    m_status->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
    m_time->setText(timeLine);
    m_time->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
    // A free card hides the line, whatever text was passed.
    m_time->setVisible(occupied);
    elideName();
}

QString BillingUnitCard::statusText() const
{
    return m_status->text();
}

QString BillingUnitCard::timeText() const
{
    // Asks whether the line would show if the card did, so the answer is right even before the
    // card is on screen.
    return m_time->isVisibleTo(this) ? m_time->text() : QString();
}

QString BillingUnitCard::nameText() const
{
    return m_name->text();
}

void BillingUnitCard::mouseReleaseEvent(QMouseEvent *event)
{
    // Releasing outside the card cancels the tap. The event still goes to the base class after
    // clicked(), so a listener must not delete the card directly.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
    QFrame::mouseReleaseEvent(event);
}

void BillingUnitCard::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        Q_EMIT clicked();
        // A handled key stops here and is not passed on to the parent.
        return;
    }
    QFrame::keyPressEvent(event);
}

void BillingUnitCard::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    elideName();
}

void BillingUnitCard::elideName()
{
    // 24 is the sum of the left and right margins of 12, so a card 100 wide leaves 76 for the
    // name. Shortening starts from the full name, which brings letters back when the card gets
    // wider.
    const int room = std::max(1, width() - 24);
    m_name->setText(m_name->fontMetrics().elidedText(m_unitName, Qt::ElideRight, room));
    m_name->setToolTip(m_unitName);
}

#include "ui/widgets/qiv_modal_barrier.h"

#include "ui/widgets/qiv_theme.h"

#include <QCloseEvent>
#include <QEasingCurve>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScreen>
#include <QVariantAnimation>

namespace {
constexpr int kEntranceMs = 260;
}

QivModalBarrier::QivModalBarrier(QWidget *context)
    : QDialog(context ? context->window() : nullptr, Qt::Dialog | Qt::FramelessWindowHint),
      m_window(context ? context->window() : nullptr)
{
    setModal(true);
    // A layer inside a window that is not shown would never be seen (nor
    // answered); it then stands as a window of its own.
    if (m_window && m_window->isVisible())
        setWindowFlags(Qt::Widget);
    else
        setAttribute(Qt::WA_TranslucentBackground);
}

QivModalBarrier::~QivModalBarrier()
{
    // Deleted while shown (its window closing, say): the window must not
    // call into a half-destroyed filter while QWidget's destructor hides it.
    if (m_window)
        m_window->removeEventFilter(this);
}

void QivModalBarrier::setCard(QWidget *card)
{
    m_card = card;
    if (card) {
        card->setParent(this);
        card->installEventFilter(this);
        card->show();
    }
    layoutCard();
}

void QivModalBarrier::setMaxCardWidth(int width)
{
    m_maxCardWidth = width;
    layoutCard();
}

void QivModalBarrier::setSideMargin(int margin)
{
    m_sideMargin = margin;
    layoutCard();
}

QRect QivModalBarrier::cardTargetGeometry() const
{
    if (!m_card)
        return {};
    const int available = qMax(0, width() - 2 * m_sideMargin);
    const int w = qMin(m_maxCardWidth, available);
    int h = m_card->hasHeightForWidth() ? m_card->heightForWidth(w) : -1;
    if (h < 0)
        h = m_card->sizeHint().height();
    h = qMin(h, height());
    if (m_cardAtBottom) {
        h = qMin(h, int(height() * m_maxHeightFraction));
        return QRect((width() - w) / 2, height() - h, w, h);
    }
    return QRect((width() - w) / 2, (height() - h) / 2, w, h);
}

void QivModalBarrier::setCardAtBottom(bool atBottom, qreal maxHeightFraction)
{
    m_cardAtBottom = atBottom;
    m_maxHeightFraction = maxHeightFraction;
    m_sideMargin = atBottom ? 0 : m_sideMargin;
    layoutCard();
}

void QivModalBarrier::reject()
{
    if (m_backDismissible)
        QDialog::reject();
}

bool QivModalBarrier::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        coverWindow();
    // Content that changes its height (wrapped text, keys sized to the width)
    // asks for a new layout; the card then gets its new height.
    if (watched == m_card && event->type() == QEvent::LayoutRequest)
        QMetaObject::invokeMethod(this, &QivModalBarrier::layoutCard, Qt::QueuedConnection);
    return QDialog::eventFilter(watched, event);
}

void QivModalBarrier::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QivTheme::shade(m_dimAlpha));
}

void QivModalBarrier::mousePressEvent(QMouseEvent *event)
{
    const bool outsideCard = !m_card || !m_card->geometry().contains(event->position().toPoint());
    if (outsideCard && m_barrierDismissible) {
        event->accept();
        QDialog::reject();
        return;
    }
    QDialog::mousePressEvent(event);
}

void QivModalBarrier::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    layoutCard();
}

void QivModalBarrier::showEvent(QShowEvent *event)
{
    // Only a shown layer follows its window. A closed one waits for its
    // deferred delete (or its owner) while the window lives on and Qt reads
    // the window's filters on its every event, also while the window deletes
    // its children: it leaves that list as it closes.
    if (m_window)
        m_window->installEventFilter(this);
    coverWindow();
    QDialog::showEvent(event);
    layoutCard();
    if (!isWindow()) {
        raise();
        takeFocus();
    }
    if (m_entranceAnimated && !m_entranceDone)
        startEntrance();
}

void QivModalBarrier::hideEvent(QHideEvent *event)
{
    if (m_window)
        m_window->removeEventFilter(this);
    QDialog::hideEvent(event);
    // The control that had the focus before the layer opened gets it back.
    if (!isWindow() && m_focusBefore && m_focusBefore->isVisible())
        m_focusBefore->setFocus(Qt::OtherFocusReason);
    m_focusBefore = nullptr;
}

// The keys go to the layer, not to the screen behind it: the first control
// of the card that takes Tab, else the layer itself (Escape still closes).
void QivModalBarrier::takeFocus()
{
    QWidget *focused = m_window ? m_window->focusWidget() : nullptr;
    if (focused && isAncestorOf(focused))
        return;
    m_focusBefore = focused;
    for (QWidget *child : findChildren<QWidget *>()) {
        if (child->isVisibleTo(this) && child->isEnabled() && (child->focusPolicy() & Qt::TabFocus)) {
            child->setFocus(Qt::TabFocusReason);
            return;
        }
    }
    setFocus(Qt::OtherFocusReason);
}

bool QivModalBarrier::focusNextPrevChild(bool next)
{
    if (isWindow())
        return QDialog::focusNextPrevChild(next);
    // Tab and Shift+Tab cycle through the card's controls only.
    QWidget *start = focusWidget() && isAncestorOf(focusWidget()) ? focusWidget() : this;
    QWidget *candidate = start;
    for (int guard = 0; guard < 1000; ++guard) {
        candidate = next ? candidate->nextInFocusChain() : candidate->previousInFocusChain();
        if (!candidate || candidate == start)
            break;
        if (isAncestorOf(candidate) && candidate->isVisible() && candidate->isEnabled()
            && (candidate->focusPolicy() & Qt::TabFocus)) {
            candidate->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return true;
}

void QivModalBarrier::closeEvent(QCloseEvent *event)
{
    if (!m_backDismissible) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void QivModalBarrier::coverWindow()
{
    if (m_window) {
        setGeometry(isWindow() ? m_window->geometry() : m_window->rect());
    } else if (QScreen *screen = QGuiApplication::primaryScreen()) {
        setGeometry(screen->availableGeometry());
    }
}

void QivModalBarrier::layoutCard()
{
    if (!m_card)
        return;
    const QRect target = cardTargetGeometry();
    if (entranceRunning()) {
        m_scaleAnimation->setEndValue(target);
        return;
    }
    m_card->setGeometry(target);
}

// The card grows from its centre with a slight overshoot while the layer
// fades in; the animation is owned by the dialog and ends with it.
void QivModalBarrier::startEntrance()
{
    m_entranceDone = true;
    if (!m_card)
        return;
    const QRect target = cardTargetGeometry();
    m_scaleAnimation = new QPropertyAnimation(m_card, "geometry", this);
    m_scaleAnimation->setDuration(kEntranceMs);
    m_scaleAnimation->setEasingCurve(QEasingCurve::OutBack);
    m_scaleAnimation->setStartValue(QRect(target.center(), QSize(1, 1)));
    m_scaleAnimation->setEndValue(target);
    m_scaleAnimation->start(QAbstractAnimation::DeleteWhenStopped);

    auto *fade = new QVariantAnimation(this);
    fade->setDuration(kEntranceMs);
    fade->setEasingCurve(QEasingCurve::OutCubic);
    fade->setStartValue(0);
    fade->setEndValue(kDimAlpha);
    connect(fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &alpha) {
        m_dimAlpha = alpha.toInt();
        update();
    });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

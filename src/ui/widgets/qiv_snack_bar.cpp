/*
 * Queues short notices per window and shows them one at a time. A static call finds or creates the
 * area that is a direct child of the target window and appends the notice to its queue. From there
 * a single-shot timer drives the chain: each timeout drops the current notice, hides the area and
 * takes the next one from the queue. A set m_current means a notice is on screen, and enqueue()
 * relies on that to decide whether to start the chain. The area is placed anew for each notice and
 * whenever the window is resized under one.
 */
#include "ui/widgets/qiv_snack_bar.h"

#include "ui/widgets/qiv_theme.h"
#include "utils/log.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>

namespace {
constexpr int kDisplayMs = 3000;
constexpr int kInset = 16;
constexpr int kIconSize = 20;
// Doubles as the lookup key: the constructor sets this object name and forWindow() searches for
// it.
const char *const kAreaName = "qivSnackBarArea";
const char *const kKeepClear = "qivNoticeKeepsClear";
} // namespace

void QivSnackBar::show(QWidget *context, const QString &message, QivDialogType type)
{
    show(context, message, type, 0);
}

void QivSnackBar::show(QWidget *context, const QString &message, QivDialogType type, int durationMs)
{
    if (QivSnackBar *area = areaFor(context, message))
        area->enqueue(message, type, durationMs);
}

void QivSnackBar::showTinted(QWidget *context, const QString &message, const QColor &fill, QivIcons::Shape icon)
{
    // The kind is only a filler here, since a set fill and icon override everything showNext()
    // would take from it. Duration 0 selects the area's display duration.
    if (QivSnackBar *area = areaFor(context, message))
        area->enqueue(Notice { message, QivDialogType::info, 0, fill, icon });
}

QivSnackBar *QivSnackBar::areaFor(QWidget *context, const QString &message)
{
    // Without a context the active window is used. That is null while no window of the application
    // is active, and the notice is then logged and dropped.
    QWidget *window = context ? context->window() : QApplication::activeWindow();
    if (!window) {
        QIV_WARN("SnackBar") << "No window to show the notice on:" << message;
        return nullptr;
    }
    QivSnackBar *area = forWindow(window);
    return area ? area : new QivSnackBar(window);
}

void QivSnackBar::keepClear(QWidget *widget)
{
    widget->setProperty(kKeepClear, true);
}

QivSnackBar *QivSnackBar::forWindow(QWidget *context)
{
    if (!context)
        return nullptr;
    // A dialog parented to this window is its descendant too, so a recursive search could return
    // the dialog's own area.
    return context->window()->findChild<QivSnackBar *>(QLatin1String(kAreaName), Qt::FindDirectChildrenOnly);
}

QivSnackBar::QivSnackBar(QWidget *window) : QWidget(window), m_window(window)
{
    setObjectName(QLatin1String(kAreaName));
    // The area itself is invisible and lets taps through to the screen.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);

    m_box = new QFrame(this);
    m_box->setObjectName(QStringLiteral("qivNotice"));
    QivTheme::applyShadow(m_box, QivTheme::shadowLg());
    auto *row = new QHBoxLayout(m_box);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(12);
    m_icon = new QLabel(m_box);
    m_icon->setObjectName(QStringLiteral("iconLabel"));
    m_icon->setFixedSize(kIconSize, kIconSize);
    row->addWidget(m_icon, 0, Qt::AlignTop);
    m_text = new QLabel(m_box);
    m_text->setObjectName(QStringLiteral("messageLabel"));
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_text->setFont(QivTheme::textFont(13, QFont::Medium));
    m_text->setStyleSheet(QStringLiteral("color: white;"));
    row->addWidget(m_text, 1);

    m_timer.setSingleShot(true);
    m_displayMs = kDisplayMs;
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // Must be cleared even when nothing is waiting: a leftover value would make enqueue() keep
        // later notices queued with no timer left to release them.
        m_current.reset();
        hide();
        showNext();
    });

    // A child is not told when its parent is resized, so the area watches the window itself.
    window->installEventFilter(this);
    hide();
}

void QivSnackBar::enqueue(const QString &message, QivDialogType type, int durationMs)
{
    enqueue(Notice { message, type, durationMs, std::nullopt, std::nullopt });
}

void QivSnackBar::enqueue(Notice notice)
{
    m_pending.enqueue(std::move(notice));
    if (!m_current)
        showNext();
}

void QivSnackBar::setDisplayDuration(int ms)
{
    // A notice without a length of its own gets the full new time from now, not the remainder. One
    // with its own length runs on unchanged.
    m_displayMs = ms;
    if (m_timer.isActive() && m_current && m_current->durationMs <= 0)
        m_timer.start(ms);
}

void QivSnackBar::showNext()
{
    if (m_pending.isEmpty())
        return;
    m_current = m_pending.dequeue();
    const QivDialogTypeLook look = qivDialogTypeLook(m_current->type);
    const QivIcons::Shape shape = m_current->icon.value_or(look.noticeIcon);
    m_icon->setProperty("qivIcon", static_cast<int>(shape));
    m_box->setStyleSheet(QStringLiteral("#qivNotice { background: %1; border-radius: 10px; }")
                             .arg(m_current->fill.value_or(QivTheme::noticeFill()).name()));
    const QColor iconColour = m_current->fill ? QColor(Qt::white) : look.color;
    m_icon->setPixmap(QivIcons::pixmap(shape, iconColour, kIconSize, devicePixelRatioF()));
    m_text->setText(m_current->message);
    // Comes after the text is set, because the wrapped message decides the height of the box.
    placeOnWindow();
    QWidget::show();
    raise();
    m_timer.start(m_current->durationMs > 0 ? m_current->durationMs : m_displayMs);
}

void QivSnackBar::placeOnWindow()
{
    if (!m_window)
        return;
    // With a window 400 by 800 and a box 44 high, the box is 368 wide, the area is 76 high and
    // starts at 724, and the box ends at 784, 16 above the edge.
    const int width = qMax(0, m_window->width() - 2 * kInset);
    const int boxHeight = m_box->hasHeightForWidth() ? m_box->heightForWidth(width) : m_box->sizeHint().height();
    // Leave room around the box for its shadow.
    const int areaHeight = boxHeight + 2 * kInset;
    setGeometry(0, qMax(0, clearBottom() - areaHeight), m_window->width(), areaHeight);
    m_box->setGeometry(kInset, kInset, width, boxHeight);
}

// Expects a live m_window; placeOnWindow() checks that first. With a marked bar whose top is at
// 720 in a window 800 high, the result is 720.
int QivSnackBar::clearBottom() const
{
    int bottom = m_window->height();
    for (const QWidget *widget : m_window->findChildren<QWidget *>()) {
        if (!widget->property(kKeepClear).toBool() || !widget->isVisible())
            continue;
        // One scrolled out of the window leaves the bottom free.
        const int top = widget->mapTo(m_window, QPoint(0, 0)).y();
        if (top > 0)
            bottom = qMin(bottom, top);
    }
    return bottom;
}

bool QivSnackBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Resize && m_current)
        placeOnWindow();
    return QWidget::eventFilter(watched, event);
}

/*
 * Puts a short-lived notice over the window that holds the given context widget. Showing it
 * creates a child of that window, sized from its wrapped message. The child watches the window for
 * resizes to keep its place, and a one-shot timer hides and deletes it, so callers need not free
 * it.
 */
#include "features/pos/widgets/pos_snack_notice.h"

#include "ui/widgets/qiv_theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>

PosSnackNotice *PosSnackNotice::show(QWidget *context, const QString &message)
{
    return show(context, message, QivTheme::error());
}

PosSnackNotice *PosSnackNotice::show(QWidget *context, const QString &message, const QColor &background, int durationMs)
{
    auto *notice = new PosSnackNotice(context->window(), message, background, durationMs);
    // The static show overloads hide QWidget::show, so the base call must be qualified.
    notice->QWidget::show();
    notice->raise();
    return notice;
}

PosSnackNotice::PosSnackNotice(QWidget *window, const QString &message, const QColor &background, int durationMs)
    : QWidget(window), m_background(background)
{
    setObjectName(QStringLiteral("posSnackNotice"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#posSnackNotice { background: %1; border-radius: 10px; }"
                                 "QLabel { color: white; font-size: 14px; font-weight: 600; }")
                      .arg(background.name()));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    m_label = new QLabel(message, this);
    m_label->setWordWrap(true);
    layout->addWidget(m_label);
    window->installEventFilter(this);
    place();
    // With the notice as context object, the timer does nothing if the window has already
    // destroyed it.
    QTimer::singleShot(durationMs, this, [this] {
        // Out of the window's filters before it waits for its deferred delete.
        if (parentWidget())
            parentWidget()->removeEventFilter(this);
        hide();
        deleteLater();
    });
}

QString PosSnackNotice::message() const
{
    return m_label->text();
}

void PosSnackNotice::place()
{
    QWidget *window = parentWidget();
    const int width = qMin(520, window->width() - 32);
    // The 32 and 24 are the layout's side margins and its top and bottom margins. A window 400
    // wide gives a notice of 368 and a label wrapped at 336.
    const int height = m_label->heightForWidth(width - 32) + 24;
    setGeometry((window->width() - width) / 2, window->height() - height - 24, width, qMax(44, height));
}

bool PosSnackNotice::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}

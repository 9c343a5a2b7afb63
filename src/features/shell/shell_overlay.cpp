/*
 * Keeps a hidden child widget stretched over the shell, which subclasses fill through populate and
 * place through panelGeometry. Opening fills, positions and then shows it; a press outside the
 * panel, Escape or the back key ends in close().
 */
#include "features/shell/shell_overlay.h"

#include "ui/widgets/qiv_theme.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

ShellOverlay::ShellOverlay(QWidget *shell) : QWidget(shell)
{
    setAttribute(Qt::WA_NoSystemBackground, true);
    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("overlayPanel"));
    m_panel->setAttribute(Qt::WA_StyledBackground, true);
    m_panel->setStyleSheet(QStringLiteral("#overlayPanel { background: %1; }").arg(QivTheme::surface().name()));
    // The shell's resizes are seen through this filter; those missed while hidden are made up for
    // by follow() in open().
    shell->installEventFilter(this);
    hide();
}

void ShellOverlay::open()
{
    populate();
    follow();
    show();
    raise();
    // Focus is needed for Escape and the back key to arrive here.
    setFocus();
}

void ShellOverlay::close()
{
    // Closing a hidden layer does nothing, so closed() is emitted once per opening.
    if (!isVisible())
        return;
    hide();
    Q_EMIT closed();
}

void ShellOverlay::follow()
{
    if (!parentWidget())
        return;
    setGeometry(parentWidget()->rect());
    m_panel->setGeometry(panelGeometry(rect()));
}

bool ShellOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible())
        follow();
    return QWidget::eventFilter(watched, event);
}

void ShellOverlay::mousePressEvent(QMouseEvent *event)
{
    if (!m_panel->geometry().contains(event->position().toPoint()))
        close();
}

void ShellOverlay::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
        close();
        // Returning without the base call leaves the event accepted, so the same key press does
        // not also reach the shell.
        return;
    }
    QWidget::keyPressEvent(event);
}

void ShellOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QivTheme::shade(115));
}

#pragma once

#include "ui/widgets/qiv_dialog_type.h"

#include <QColor>
#include <QPointer>
#include <QQueue>
#include <QTimer>
#include <QWidget>

#include <optional>

class QFrame;
class QLabel;

// The shared floating notice: a dark box near the bottom of the window with
// the kind's icon and a message, shown for 3 seconds. Notices never replace
// one another; they wait in the order they were shown. One notice area lives
// on each window and is created on first use.
class QivSnackBar : public QWidget
{
    Q_OBJECT
public:
    struct Notice
    {
        QString message;
        QivDialogType type;
        int durationMs = 0; // 0: the area's display duration
        // A box of this colour with this icon in white; the dark box and
        // the kind's icon when unset.
        std::optional<QColor> fill;
        std::optional<QivIcons::Shape> icon;
    };

    // A widget marked so (a pay bar) keeps notices above it while it is shown:
    // a notice never covers the button a cashier presses next.
    static void keepClear(QWidget *widget);

    using QWidget::show;
    static void show(QWidget *context, const QString &message, QivDialogType type);
    // A notice with a display time of its own.
    static void show(QWidget *context, const QString &message, QivDialogType type, int durationMs);
    // A notice on a box of its own colour with an icon of its own, for the
    // few a screen marks so (the dashboard's violet "Mencetak nota").
    static void showTinted(QWidget *context, const QString &message, const QColor &fill, QivIcons::Shape icon);
    // The notice area of `context`'s window, or null before its first notice.
    static QivSnackBar *forWindow(QWidget *context);

    void enqueue(const QString &message, QivDialogType type, int durationMs = 0);
    void enqueue(Notice notice);
    std::optional<Notice> current() const { return m_current; }
    int pendingCount() const { return m_pending.size(); }
    QFrame *noticeBox() const { return m_box; }
    int displayDuration() const { return m_displayMs; }
    // A running default-length notice restarts with the new length.
    void setDisplayDuration(int ms);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit QivSnackBar(QWidget *window);
    // The notice area of `context`'s window, made on first use; none without a window.
    static QivSnackBar *areaFor(QWidget *context, const QString &message);
    void showNext();
    void placeOnWindow();
    // The window's height above every shown widget marked with keepClear().
    int clearBottom() const;

    QPointer<QWidget> m_window;
    QFrame *m_box = nullptr;
    QLabel *m_icon = nullptr;
    QLabel *m_text = nullptr;
    QQueue<Notice> m_pending;
    std::optional<Notice> m_current;
    QTimer m_timer;
    int m_displayMs = 3000;
};

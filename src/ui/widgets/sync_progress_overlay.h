#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QTimer;
class SyncProgressNotifier;

// The small floating card in the bottom-left corner of a screen that shows
// the background download after a sign-in: a ring with the whole percentage
// and the current step. It draws nothing while the download is idle or while
// the screen hides it. Give it the screen's full-size widget as parent; it
// keeps its place when that widget resizes.
class SyncProgressIndicatorOverlay : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kMargin = 16;
    static constexpr const char *kTitle = "Menyinkronkan data...";

    SyncProgressIndicatorOverlay(QWidget *parent, SyncProgressNotifier &notifier, bool hidden = false);

    bool isOverlayHidden() const { return m_hidden; }
    void setOverlayHidden(bool hidden);

    // What the card shows now; an empty percentage while nothing is drawn.
    bool isShowing() const;
    QString percentText() const;
    QString labelText() const;
    bool isIndeterminate() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class Ring;

    void refresh();
    void place();

    SyncProgressNotifier &m_notifier;
    bool m_hidden = false;
    Ring *m_ring = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_label = nullptr;
};

#pragma once

#include <QDialog>
#include <QPointer>
#include <QPropertyAnimation>

// A modal layer over the whole window: a dimming barrier of black at 45 %
// with one card centred on it. Subclasses put their content in the card and
// close with done(); a tap on the barrier or the back key (Escape) closes
// with reject(), which the shared helpers report as "no answer".
//
// The layer is a child of the window it covers, not a window of its own: a
// translucent top-level window is solid black where no compositor runs (a
// bare X server on a kiosk till). Covering the whole window keeps taps away
// from the screen behind, and Tab stays among the card's controls. Only
// without a shown window to cover does it fall back to a window of its own.
class QivModalBarrier : public QDialog
{
    Q_OBJECT
public:
    explicit QivModalBarrier(QWidget *context);
    ~QivModalBarrier() override;

    void setCard(QWidget *card);
    QWidget *card() const { return m_card; }
    void setMaxCardWidth(int width);
    // Smallest distance kept between the card and the window's left and right edges.
    void setSideMargin(int margin);
    void setBarrierDismissible(bool dismissible) { m_barrierDismissible = dismissible; }
    bool barrierDismissible() const { return m_barrierDismissible; }
    // The back key and the window's close request; refused by waiting cards.
    void setBackDismissible(bool dismissible) { m_backDismissible = dismissible; }
    void setEntranceAnimated(bool animated) { m_entranceAnimated = animated; }
    // A bottom sheet: the card sits on the window's lower edge, at most
    // `maxHeightFraction` of the window high.
    void setCardAtBottom(bool atBottom, qreal maxHeightFraction = 1.0);

    // Where the card ends up; tests use it to tap outside of it.
    QRect cardTargetGeometry() const;
    bool entranceRunning() const
    {
        return m_scaleAnimation && m_scaleAnimation->state() == QAbstractAnimation::Running;
    }

public Q_SLOTS:
    void reject() override;

protected:
    bool focusNextPrevChild(bool next) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void coverWindow();
    void layoutCard();
    void startEntrance();
    void takeFocus();

    QPointer<QWidget> m_card;
    QPointer<QWidget> m_window;
    QPointer<QPropertyAnimation> m_scaleAnimation;
    QPointer<QWidget> m_focusBefore;
    static constexpr int kDimAlpha = 115;
    int m_dimAlpha = kDimAlpha;
    int m_maxCardWidth = 360;
    int m_sideMargin = 24;
    bool m_barrierDismissible = true;
    bool m_backDismissible = true;
    bool m_entranceAnimated = false;
    bool m_entranceDone = false;
    bool m_cardAtBottom = false;
    qreal m_maxHeightFraction = 1.0;
};

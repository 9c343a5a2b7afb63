#pragma once

#include <QWidget>

class QVBoxLayout;

// A panel rising from the bottom of the window over a dimmed layer: rounded
// top corners, a handle that drags its height between two shares of the
// window's height, and a tap on the dimmed part closes it. A subclass fills
// panelLayout() below the handle, then calls present().
class BottomSheet : public QWidget
{
    Q_OBJECT

public:
    // Shares of the window's height.
    struct Heights
    {
        double initial;
        double min;
        double max;
    };

    QWidget *panel() const { return m_panel; }
    double heightFraction() const { return m_fraction; }
    // Clamped to the sheet's lowest and highest share.
    void setHeightFraction(double fraction);
    // Emits closed() once, however often it is asked (a tap and a button).
    void dismiss();

Q_SIGNALS:
    void closed();

protected:
    // `context` finds the window the sheet covers; `panelName` is the panel's
    // object name, `background` its colour in style-sheet form.
    BottomSheet(QWidget *context, Heights heights, const QString &panelName, const QString &background);

    QVBoxLayout *panelLayout() const { return m_panelLayout; }
    void setMaxPanelWidth(int width);
    void present();

    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void place();

    Heights m_heights;
    double m_fraction;
    double m_dragStartFraction;
    int m_maxPanelWidth = QWIDGETSIZE_MAX;
    QWidget *m_panel = nullptr;
    QVBoxLayout *m_panelLayout = nullptr;
    bool m_closing = false;
};

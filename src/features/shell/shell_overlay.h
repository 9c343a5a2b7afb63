#pragma once

#include <QWidget>

// A layer over the whole shell: a dimmed barrier with one panel on it. A tap
// on the barrier closes it; it follows the shell's size while open.
class ShellOverlay : public QWidget
{
    Q_OBJECT

public:
    explicit ShellOverlay(QWidget *shell);

    void open();
    void close();
    bool isOpen() const { return isVisible(); }
    QWidget *panel() const { return m_panel; }

Q_SIGNALS:
    void closed();

protected:
    // Where the panel sits inside the given area.
    virtual QRect panelGeometry(const QRect &area) const = 0;
    // Fills the panel afresh each time the layer opens.
    virtual void populate() { }

    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void follow();

    QWidget *m_panel = nullptr;
};

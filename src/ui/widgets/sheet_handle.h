#pragma once

#include <QWidget>

#include <optional>

// The grip along the top edge of a bottom sheet. It only reports how far it
// was dragged since it was pressed; what a drag does (resize, close) is the
// sheet's own rule.
class SheetHandle : public QWidget
{
    Q_OBJECT
public:
    SheetHandle(int gripWidth, QWidget *parent);

Q_SIGNALS:
    void pressed();
    // `dy` is in pixels since the press, down positive.
    void dragged(int dy);
    void released(int dy);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    std::optional<int> m_pressY;
};

#pragma once

#include <QCheckBox>

// An on/off switch: a rounded track with a round knob that sits right and
// takes the app's purple when on. It stays a check box underneath, so the
// `toggled`/`clicked` signals and the accessibility role are the usual ones.
class QivSwitch : public QCheckBox
{
    Q_OBJECT
public:
    explicit QivSwitch(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override { return rect().contains(pos); }
};

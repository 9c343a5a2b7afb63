#pragma once

#include <QCheckBox>

// A tick box drawn by the app: a rounded square in the text's colour, filled
// with a tick when checked. The platform's box takes the style sheet's
// transparent background as its own fill and vanishes on coloured panels.
class QivCheckBox : public QCheckBox
{
    Q_OBJECT
public:
    explicit QivCheckBox(const QString &text, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    // The words toggle as well as the box.
    bool hitButton(const QPoint &pos) const override { return rect().contains(pos); }
};

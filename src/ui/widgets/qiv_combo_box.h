#pragma once

#include <QComboBox>

// The theme's drop-down: a rounded box with the app's own chevron instead of
// the platform's bevelled arrow button, and list rows tall enough for a
// finger (the platform's rows are about 34 pixels).
class QivComboBox : public QComboBox
{
    Q_OBJECT
public:
    static constexpr int kRowHeight = 48;

    explicit QivComboBox(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void sizeRows(int first, int last);
};

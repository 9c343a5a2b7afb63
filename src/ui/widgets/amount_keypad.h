#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class QKeyEvent;
class QPushButton;

// The one layout of the till's number pads (the PIN pads are their own):
//   1   2   3
//   4   5   6
//   7   8   9
//  000  0   ⌫
// on the cash tender keypad, the number keypad and the opening cash sheet, so
// a cashier's fingers find the same keys on each. Digits typed on a keyboard
// (either number row) and Backspace press the same keys; Enter asks the pad's
// owner to confirm. What a key does to the text stays with each owner.
class AmountKeypad : public QWidget
{
    Q_OBJECT
public:
    static const QString kBackspace; // "⌫"
    static const QString kThousands; // "000"

    explicit AmountKeypad(int keyHeight, QWidget *parent = nullptr);

    // The pad key a keyboard key stands for; none for any other key.
    static std::optional<QString> keyFor(const QKeyEvent &event);
    // Keys typed while `target` (the pad's dialog) has the focus reach the pad.
    void listenTo(QWidget *target);
    QPushButton *key(const QString &label) const;

Q_SIGNALS:
    void keyPressed(const QString &key);
    void confirmRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QList<QPushButton *> m_keys;
};

#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class QKeyEvent;
class QLabel;
class QPushButton;

// The one layout of the till's number pads (the PIN pads are their own):
//   1   2   3
//   4   5   6
//   7   8   9
//  000  0   ⌫
// on the cash tender keypad, the number keypad and the opening cash sheet, so
// a cashier's fingers find the same keys on each. A character typed on a
// keyboard presses a key of that text (digits of either number row, "."
// and ",", and a slip like "O" alike: it goes into the text where the
// cashier sees it, never dropped), Backspace presses backspace, and Enter
// asks the pad's owner to confirm. What a key does to the text stays with
// each owner, which says above the keys what it refuses.
class AmountKeypad : public QWidget
{
    Q_OBJECT
public:
    static const QString kBackspace; // "⌫"
    static const QString kThousands; // "000"

    explicit AmountKeypad(int keyHeight, QWidget *parent = nullptr);

    // Keys typed while `target` (the pad's dialog) has the focus reach the pad.
    void listenTo(QWidget *target);
    QPushButton *key(const QString &label) const;
    // Shows why the text or the last confirmation was refused, until the
    // next key; an empty reason hides it.
    void refuse(const QString &reason);
    QString refusal() const;

Q_SIGNALS:
    void keyPressed(const QString &key);
    void confirmRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void press(const QString &key);
    // True when the pad took the key press.
    bool keyboardPress(const QKeyEvent &event);

    QLabel *m_refusal = nullptr;
    QList<QPushButton *> m_keys;
};

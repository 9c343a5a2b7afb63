#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class TextController;

// Four dots over a 3 x 4 key grid ("1" to "9", an empty cell, "0", "⌫").
// The digits live in the caller's controller. Whenever a key press leaves a
// full PIN (a digit pressed on a full pad included) the completion callback
// gets it; "⌫" never calls it.
class PinNumpadInput : public QWidget
{
    Q_OBJECT
public:
    using CompletionCallback = std::function<void(const QString &pin)>;

    PinNumpadInput(TextController *controller, int pinLength, const QString &errorText, CompletionCallback onCompleted,
        QWidget *parent = nullptr);

    int pinLength() const { return m_pinLength; }
    void setErrorText(const QString &errorText);
    QString errorText() const;
    int filledDots() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void pressKey(const QString &key);
    void redrawDots();
    void fitKeys(int gridWidth);

    QPointer<TextController> m_controller;
    int m_pinLength;
    CompletionCallback m_onCompleted;
    QList<QLabel *> m_dots;
    QLabel *m_error = nullptr;
    QWidget *m_grid = nullptr;
    QList<QWidget *> m_keys;
};

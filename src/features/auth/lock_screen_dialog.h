#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class AuthProvider;
class QLabel;
class QStackedLayout;
class QVariantAnimation;

// Covers the till while the signed-in employee is away. It is left only by
// that employee's own PIN (back to where they were) or by "Ganti Kasir",
// which signs them out and leaves the shift open. The back key is refused.
class LockScreenDialog : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kShakeMs = 400;
    static constexpr int kWideFrom = 601;

    // `onClose` removes the page (the app's navigator pops it).
    // `requestImmersive` runs as the lock closes, before `onClose`.
    LockScreenDialog(AuthProvider &auth, std::function<void()> onClose, std::function<void()> requestImmersive = {},
        QWidget *parent = nullptr);

    // "1".."9", "0" or "del".
    void pressKey(const QString &key);
    void switchCashier();

    QString pin() const { return m_pin; }
    QString errorText() const { return m_error; }
    bool isWideLayout() const;

Q_SIGNALS:
    // The page went away by the PIN or by "Ganti Kasir".
    void closed();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildPanel(bool wide);
    void checkPin();
    void finish();
    void redraw();
    void placeShared();

    AuthProvider &m_auth;
    std::function<void()> m_onClose;
    std::function<void()> m_requestImmersive;
    QString m_pin;
    QString m_error;
    bool m_finished = false;
    QStackedLayout *m_layouts = nullptr;
    QWidget *m_wide = nullptr;
    QWidget *m_narrow = nullptr;
    // Dots, message, keypad and "Ganti Kasir" move between the two layouts.
    QWidget *m_shared = nullptr;
    QWidget *m_dotsRow = nullptr;
    QList<QLabel *> m_dots;
    QLabel *m_errorLabel = nullptr;
    QList<QLabel *> m_nameLabels;
    QPointer<QVariantAnimation> m_shake;
};

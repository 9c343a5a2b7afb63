#pragma once

#include <QWidget>

class ApiSyncService;
class AuthProvider;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// The cloud sign-in of the owner or an administrator, shown by the sign-in
// screen while the till knows no employee who may sign in by PIN.
class AdminLoginForm : public QWidget
{
    Q_OBJECT
public:
    // `cloud` gives the support page its address; without it the page stays closed.
    AdminLoginForm(AuthProvider &auth, ApiSyncService *cloud, QWidget *parent = nullptr);

    QLineEdit *emailField() const { return m_email; }
    QLineEdit *passwordField() const { return m_password; }
    QPushButton *submitButton() const { return m_submit; }
    bool passwordObscured() const { return m_obscure; }
    bool rememberMe() const { return m_rememberMe; }
    QString errorText() const;

    // Reads the sign-in state again (loading, error, whether employees exist).
    void refresh();

Q_SIGNALS:
    // The e-mail trimmed and the password as typed.
    void submitRequested(const QString &email, const QString &password);

private:
    void toggleObscure();
    void openSupportPage();

    AuthProvider &m_auth;
    ApiSyncService *m_cloud = nullptr;
    QLabel *m_welcome = nullptr;
    QToolButton *m_back = nullptr;
    QLineEdit *m_email = nullptr;
    QLineEdit *m_password = nullptr;
    QToolButton *m_eye = nullptr;
    QCheckBox *m_remember = nullptr;
    QPushButton *m_submit = nullptr;
    QFrame *m_errorBanner = nullptr;
    QLabel *m_errorText = nullptr;
    bool m_obscure = true;
    bool m_rememberMe = false;
};

/*
 * Lets the operator edit the cloud server address in a modal card. Each edit clears the old error
 * and calls recheck(), which only updates the hints; the address is stored by save(), which awaits
 * ServerAddress::apply(). The dialog may be closed or deleted during that wait, so m_saving,
 * m_closed and a QPointer decide what may still happen afterwards.
 */
#include "features/auth/server_settings_dialog.h"

#include "cloud/api_sync_service.h"

#include "ui/widgets/dialog_actions.h"
#include "ui/widgets/qiv_theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kServerAmber = QivTheme::amberStrong().name();
}

ServerSettingsDialog::ServerSettingsDialog(QWidget *context, ApiSyncService &cloud)
    : QivModalBarrier(context), m_cloud(cloud)
{
    setObjectName(QStringLiteral("serverSettingsDialog"));

    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("serverCard"));
    QivTheme::setRole(card, QivTheme::Role::DialogCard);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(24, 22, 24, 18);
    column->setSpacing(10);

    auto *title = new QLabel(QStringLiteral("Pengaturan Server"), card);
    title->setFont(QivTheme::textFont(16, QFont::Bold));
    column->addWidget(title);

    auto *label = new QLabel(QStringLiteral("Base URL Server"), card);
    label->setFont(QivTheme::textFont(12, QFont::DemiBold));
    column->addWidget(label);
    m_field = new QLineEdit(cloud.baseUrl(), card);
    m_field->setObjectName(QStringLiteral("addressField"));
    m_field->setPlaceholderText(QStringLiteral("https://pos.contoh.id/api atau http://192.168.1.10:8000/api"));
    m_field->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid %1; border-radius: 8px; padding: 8px; }")
                               .arg(QivTheme::border().name()));
    column->addWidget(m_field);

    m_warning = new QLabel(card);
    m_warning->setObjectName(QStringLiteral("warningLabel"));
    m_warning->setWordWrap(true);
    m_warning->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 6px; padding: 6px;")
                                 .arg(kServerAmber, QivTheme::amberFill().name()));
    column->addWidget(m_warning);

    m_error = new QLabel(card);
    m_error->setObjectName(QStringLiteral("errorLabel"));
    m_error->setWordWrap(true);
    QivTheme::setRole(m_error, QivTheme::Role::Error);
    column->addWidget(m_error);

    const DialogActions actions
        = DialogActions::create(this, card, QStringLiteral("Simpan"), QStringLiteral("saveButton"));
    m_save = actions.primary;
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    column->addLayout(actions.layout);

    // Connected after the field was filled, so the initial address does not trigger it; the
    // constructor calls recheck() itself at the end.
    connect(m_field, &QLineEdit::textChanged, this, [this] {
        m_error->clear();
        recheck();
    });

    setMaxCardWidth(460);
    setCard(card);
    recheck();
}

// Tests visibility relative to the parent, so the answer is also right while the dialog itself is
// not on screen; isVisible() would be false then.
QString ServerSettingsDialog::warningText() const
{
    return m_warning->isVisibleTo(m_warning->parentWidget()) ? m_warning->text() : QString();
}

QString ServerSettingsDialog::errorText() const
{
    return m_error->text();
}

// Does not announce an invalid address while the operator is still typing; that error is set only
// by a failed save. The error label takes up space only when it has text.
void ServerSettingsDialog::recheck()
{
    const ServerAddress::Check checked = ServerAddress::check(m_field->text());
    m_warning->setText(checked.plainHttp ? ServerAddress::plainHttpWarning() : QString());
    m_warning->setVisible(checked.plainHttp);
    m_error->setVisible(!m_error->text().isEmpty());
}

QCoro::Task<> ServerSettingsDialog::save()
{
    // Ignores a second call while the first is still waiting, in addition to the disabled button.
    if (m_saving)
        co_return;
    m_saving = true;
    m_save->setEnabled(false);
    // Checked right after the await, before any member is touched, because the dialog may have
    // been deleted in the meantime.
    const QPointer<ServerSettingsDialog> self(this);
    const ServerAddress::Outcome outcome = co_await ServerAddress::apply(m_cloud, m_field->text().trimmed());
    if (!self)
        co_return;
    // Released before the result is examined, so the operator can correct a rejected address and
    // save again.
    m_saving = false;
    m_save->setEnabled(true);
    if (!outcome.saved) {
        m_error->setText(outcome.error);
        // Makes the error label visible now that it has text.
        recheck();
        co_return;
    }
    // Kept even if the dialog was closed during the wait, since the address has been stored by
    // then. Such a dialog is not closed a second time and does not emit saved().
    m_outcome = outcome;
    if (m_closed)
        co_return;
    done(QDialog::Accepted);
    Q_EMIT saved(outcome);
}

void ServerSettingsDialog::done(int result)
{
    // Set before the base class handles the close, so a save() that resumes later sees that the
    // dialog is already finished.
    m_closed = true;
    QivModalBarrier::done(result);
}

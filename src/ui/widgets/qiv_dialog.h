#pragma once

#include "ui/widgets/qiv_dialog_type.h"

#include <QWidget>

#include <functional>
#include <optional>

class QivLoadingDialog;

// The shared message card: a header band in the kind's colour with its icon,
// a title, a message and one or two buttons. Screens may place it inside
// their own modal layer with their own actions; show() does that for them.
class QivDialog : public QWidget
{
    Q_OBJECT
public:
    QivDialog(QivDialogType type, const QString &title, const QString &message,
        const QString &confirmLabel = QStringLiteral("OK"), const std::optional<QString> &cancelLabel = std::nullopt,
        std::function<void()> onConfirm = {}, std::function<void()> onCancel = {}, QWidget *parent = nullptr);

    QivDialogType type() const { return m_type; }
    QString title() const { return m_title; }
    QString message() const { return m_message; }
    QString confirmLabel() const { return m_confirmLabel; }
    std::optional<QString> cancelLabel() const { return m_cancelLabel; }

    using QWidget::show;
    // Modal over `context`'s window. true: confirm pressed; false: cancel
    // pressed; no value: closed otherwise (tap outside, back key). Callers
    // that only act on true treat cancel and dismissal alike.
    static std::optional<bool> show(QWidget *context, const QString &title, const QString &message, QivDialogType type,
        const QString &confirmLabel = QStringLiteral("OK"), const std::optional<QString> &cancelLabel = std::nullopt);
    // A waiting card the user cannot close; the caller ends it with finish()
    // on the returned dialog, which then deletes itself.
    static QivLoadingDialog *showLoading(QWidget *context, const QString &message);

private:
    void build();

    QivDialogType m_type;
    QString m_title;
    QString m_message;
    QString m_confirmLabel;
    std::optional<QString> m_cancelLabel;
    std::function<void()> m_onConfirm;
    std::function<void()> m_onCancel;
};

#pragma once

#include <QPointer>
#include <QString>
#include <QtCore/qnamespace.h>

#include <optional>

class QDialog;
class QVBoxLayout;
class QWidget;

// The white card the keypad dialogs sit on: a bold title, a close button
// where the dialog may be dismissed (it rejects the dialog), and an optional
// grey subtitle. The dialog adds its own content to `column`.
struct KeypadCard
{
    QWidget *card = nullptr;
    QVBoxLayout *column = nullptr;

    // `objectName` names the card and scopes its style sheet.
    static KeypadCard build(QDialog *dialog, const QString &objectName, const QString &title, bool closable,
        const std::optional<QString> &subtitle, Qt::Alignment subtitleAlignment);
};

// Runs a keypad dialog modally, then deletes it; its answer, or none when the
// dialog went away while open (its window closed under it).
template <typename Dialog> std::optional<QString> execForAnswer(Dialog *created)
{
    QPointer<Dialog> dialog = created;
    dialog->exec();
    if (!dialog)
        return std::nullopt;
    const std::optional<QString> answer = dialog->answer();
    delete dialog.data();
    return answer;
}

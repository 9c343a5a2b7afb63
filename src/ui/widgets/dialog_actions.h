#pragma once

#include <QString>

class QDialog;
class QHBoxLayout;
class QPushButton;
class QWidget;

// The right-aligned "Batal" + primary button row of the sign-in dialogs.
// "Batal" rejects the dialog; the caller connects the primary button.
struct DialogActions
{
    QHBoxLayout *layout = nullptr;
    QPushButton *cancel = nullptr;
    QPushButton *primary = nullptr;

    static DialogActions create(QDialog *dialog, QWidget *card, const QString &primaryText,
        const QString &primaryObjectName, const QString &extraStyle = {});
};

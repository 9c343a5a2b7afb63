#pragma once

#include "ui/widgets/qiv_modal_barrier.h"

#include <functional>

class QPlainTextEdit;
class QPushButton;

// "Tambah Catatan": one free-text note about a customer. A blank note is
// not taken; a note is handed on trimmed.
class AddNoteDialog : public QivModalBarrier
{
    Q_OBJECT
public:
    using Save = std::function<void(const QString &text)>;

    AddNoteDialog(QWidget *context, Save save);

    QPlainTextEdit *noteField() const { return m_text; }
    QPushButton *saveButton() const { return m_save; }

public Q_SLOTS:
    void save();

private:
    Save m_onSave;
    QPlainTextEdit *m_text = nullptr;
    QPushButton *m_save = nullptr;
};

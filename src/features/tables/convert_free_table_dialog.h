#pragma once

#include "ui/widgets/qiv_modal_barrier.h"

#include <QString>

#include <optional>

class QLineEdit;
class QPushButton;

// "Pindah ke Free Table": the table's orders stay open without a table; the
// note, prefilled with the table's name, ends up in their customer names.
class ConvertFreeTableDialog : public QivModalBarrier
{
    Q_OBJECT
public:
    ConvertFreeTableDialog(QWidget *context, const QString &tableName);

    QLineEdit *noteField() const { return m_note; }
    QPushButton *moveButton() const { return m_move; }
    // The trimmed note, none when blank.
    std::optional<QString> note() const;

private:
    QLineEdit *m_note = nullptr;
    QPushButton *m_move = nullptr;
};

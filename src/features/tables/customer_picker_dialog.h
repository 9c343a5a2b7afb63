#pragma once

#include "ui/widgets/qiv_modal_barrier.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

class QLabel;
class QLineEdit;
class QVBoxLayout;

// Picks one of the customer rows it was given (id, name, phone); the
// search matches name or phone in any case. Closed without a pick it
// answers nothing.
class CustomerPickerDialog : public QivModalBarrier
{
    Q_OBJECT
public:
    CustomerPickerDialog(QWidget *context, QList<QVariantMap> rows);

    // The rows a search text lets through, in the order given.
    static QList<QVariantMap> filtered(const QList<QVariantMap> &rows, const QString &search);

    const std::optional<QVariantMap> &chosen() const { return m_chosen; }
    QLineEdit *searchField() const { return m_search; }
    // The rows listed now.
    const QList<QVariantMap> &shown() const { return m_shown; }
    void choose(int shownIndex);

private:
    void redraw();

    QList<QVariantMap> m_rows;
    QList<QVariantMap> m_shown;
    std::optional<QVariantMap> m_chosen;
    QLineEdit *m_search = nullptr;
    QVBoxLayout *m_list = nullptr;
    QLabel *m_empty = nullptr;
};

#pragma once

#include "ui/widgets/qiv_modal_barrier.h"

#include <QString>

#include <functional>
#include <optional>

class QLineEdit;
class QPushButton;

// Names a takeaway or free-table order. The name only labels this order; it
// is not written to the customer records.
class OrderNameDialog : public QivModalBarrier
{
    Q_OBJECT

public:
    enum class Kind { Takeaway, FreeTable };
    // The trimmed name, or none ("Lewati", or nothing typed).
    using Chosen = std::function<void(const std::optional<QString> &name)>;

    OrderNameDialog(QWidget *context, Kind kind, Chosen onChosen);

    QLineEdit *field() const { return m_field; }
    // "Lewati".
    void skip();
    // "Mulai Order" and Enter.
    void start();

private:
    void finish(const std::optional<QString> &name);

    Chosen m_onChosen;
    QLineEdit *m_field = nullptr;
};

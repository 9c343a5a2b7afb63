#pragma once

#include "models/product.h"
#include "ui/widgets/qiv_modal_barrier.h"

#include <QtGlobal>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class PosActionCard;

// "Produk Custom": a line for something the catalogue does not hold, with a
// name, a unit price in whole rupiah and a quantity. Every keystroke and
// step redraws the total and whether "Tambah" may be pressed.
class CustomItemDialog : public QivModalBarrier
{
    Q_OBJECT

public:
    static constexpr int kMaxWidth = 460;

    struct Answer
    {
        Product product;
        int quantity = 1;
    };

    // `nowMs` gives the time the product's id is made from.
    CustomItemDialog(QWidget *context, std::function<qint64()> nowMs);

    std::optional<Answer> answer() const { return m_answer; }
    int quantity() const { return m_quantity; }
    // Nothing while the price is blank or refused.
    std::optional<double> unitPrice() const;
    bool canAdd() const;
    QLineEdit *nameField() const { return m_name; }
    QLineEdit *priceField() const { return m_price; }
    QPushButton *addButton() const { return m_add; }

    void setQuantity(int quantity);
    void add();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void redraw();

    std::function<qint64()> m_nowMs;
    int m_quantity = 1;
    std::optional<Answer> m_answer;

    PosActionCard *m_card = nullptr;
    QPushButton *m_add = nullptr;
    QLineEdit *m_name = nullptr;
    QPushButton *m_minus = nullptr;
    QLabel *m_quantityLabel = nullptr;
    QLineEdit *m_price = nullptr;
    QLabel *m_priceError = nullptr;
    QLabel *m_totalLabel = nullptr;
    QLabel *m_totalAmount = nullptr;
};

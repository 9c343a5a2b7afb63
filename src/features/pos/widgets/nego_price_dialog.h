#pragma once

#include "models/product.h"
#include "ui/widgets/qiv_modal_barrier.h"

#include <QList>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class PosActionCard;

// The price a negotiable product is sold at, and how many: the cashier types
// the agreed price or takes a quick-discount chip, never below the product's
// floor nor above its normal price. Closing it any other way than "Simpan"
// gives no answer.
class NegoPriceDialog : public QivModalBarrier
{
    Q_OBJECT

public:
    static constexpr int kMaxWidth = 460;

    struct Answer
    {
        // The product at the agreed price.
        Product product;
        int qty = 1;
    };

    NegoPriceDialog(QWidget *context, const Product &product);

    std::optional<Answer> answer() const { return m_answer; }
    double minimumPrice() const { return m_minimum; }
    int maxDiscountShown() const { return m_maxShown; }
    QList<int> quickDiscounts() const { return m_quickDiscounts; }
    double quantity() const { return m_quantity; }
    // The price the field stands for now.
    double price() const;
    bool priceValid() const;
    QLineEdit *priceField() const { return m_field; }

    void setQuantity(double quantity);
    void save();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void redraw();

    Product m_product;
    double m_minimum = 0;
    int m_maxShown = 0;
    QList<int> m_quickDiscounts;
    double m_quantity = 1;
    std::optional<Answer> m_answer;

    PosActionCard *m_card = nullptr;
    QLabel *m_headerPrice = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_minus = nullptr;
    QLabel *m_quantityLabel = nullptr;
    QLineEdit *m_field = nullptr;
    QLabel *m_error = nullptr;
    QList<QPushButton *> m_chips;
    QLabel *m_totalLabel = nullptr;
    QLabel *m_totalAmount = nullptr;
};

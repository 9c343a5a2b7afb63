#pragma once

#include "models/modifier.h"

#include <QFrame>

#include <optional>

class QLabel;
class QPushButton;

// One option of the "Detail Produk" dialog: name, price ("+ Rp …" or "-"),
// the stock badge of a recipe option, and minus, "x" count and plus at the
// right. A tap anywhere else on the tile counts as plus.
class ExtrasOptionTile : public QFrame
{
    Q_OBJECT

public:
    static constexpr int kHeight = 56;

    ExtrasOptionTile(const Modifier &option, std::optional<int> servings, QWidget *parent = nullptr);

    const Modifier &option() const { return m_option; }
    // `shown` is the option's count times the line quantity.
    void setCount(int count, int shown);
    bool isChosen() const { return m_chosen; }
    QString countText() const;
    QString priceText() const;
    // Empty without a stock figure.
    QString badgeText() const;
    QPushButton *minusButton() const { return m_minus; }
    QPushButton *plusButton() const { return m_plus; }

Q_SIGNALS:
    void stepRequested(int step);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void restyle();

    Modifier m_option;
    bool m_chosen = false;
    QLabel *m_name = nullptr;
    QLabel *m_price = nullptr;
    QLabel *m_badge = nullptr;
    QLabel *m_count = nullptr;
    QPushButton *m_minus = nullptr;
    QPushButton *m_plus = nullptr;
};

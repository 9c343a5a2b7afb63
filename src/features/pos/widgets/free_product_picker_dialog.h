#pragma once

#include "models/catalogue_row.h"
#include "ui/widgets/qiv_modal_barrier.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

// "Pilih Produk Gratis": the cashier picks up to `maxFreeQty` of the
// products a redeem rule offers. The answer keeps the order of the list,
// whatever order the products were tapped in.
class FreeProductPickerDialog : public QivModalBarrier
{
    Q_OBJECT
public:
    FreeProductPickerDialog(QWidget *context, QList<CatalogueRow> products, int maxFreeQty);

    const QList<CatalogueRow> &products() const { return m_products; }
    const QSet<QString> &selectedIds() const { return m_selected; }
    bool canChoose(int index) const;
    // A tap on a row: toggles it when it may be chosen.
    void toggle(int index);
    // The chosen rows in list order, once confirmed; nothing otherwise.
    std::optional<QList<CatalogueRow>> result() const { return m_result; }
    QPushButton *confirmButton() const { return m_confirm; }
    QLabel *subtitle() const { return m_subtitle; }

public Q_SLOTS:
    void confirm();

private:
    void redraw();

    QList<CatalogueRow> m_products;
    int m_maxFreeQty;
    QSet<QString> m_selected;
    std::optional<QList<CatalogueRow>> m_result;
    QLabel *m_subtitle = nullptr;
    QVBoxLayout *m_list = nullptr;
    QPushButton *m_confirm = nullptr;
};

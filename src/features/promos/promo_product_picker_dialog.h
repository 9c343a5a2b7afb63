#pragma once

#include "models/product_choice.h"
#include "ui/widgets/qiv_modal_barrier.h"

#include <QList>
#include <QStringList>

#include <functional>

// "Pilih Produk": a tick box per product. Every tick applies at once
// through `onToggled`; "Tutup" only closes, there is nothing to cancel.
class PromoProductPickerDialog : public QivModalBarrier
{
    Q_OBJECT

public:
    PromoProductPickerDialog(QWidget *context, const QList<ProductChoice> &products, const QStringList &chosen,
        std::function<void(const QString &productId, bool ticked)> onToggled);
};

#pragma once

#include "ui/widgets/qiv_modal_barrier.h"

#include <QStringList>
#include <QVariantMap>

#include <functional>

// "Pilih Produk": a tick box per product. Every tick applies at once
// through `onToggled`; "Tutup" only closes, there is nothing to cancel.
class PromoProductPickerDialog : public QivModalBarrier
{
    Q_OBJECT

public:
    PromoProductPickerDialog(QWidget *context, const QList<QVariantMap> &products, const QStringList &chosen,
        std::function<void(const QString &productId, bool ticked)> onToggled);
};

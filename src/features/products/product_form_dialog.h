#pragma once

#include "ui/widgets/qiv_modal_barrier.h"

#include <QVariantMap>

#include <functional>

// The product create-and-edit form of the catalogue management. Until that
// form is on the till it says so and saves nothing, so `onSaved` is never
// called and the catalogue stays as it is.
class ProductFormDialog : public QivModalBarrier
{
    Q_OBJECT

public:
    ProductFormDialog(QWidget *context, const QVariantMap &product, std::function<void()> onSaved);

    const QVariantMap &product() const { return m_product; }

private:
    QVariantMap m_product;
    std::function<void()> m_onSaved;
};

// Opens the form for a catalogue row without waiting for it.
void showProductFormDialog(QWidget *context, std::function<void()> onSaved, const QVariantMap &product);

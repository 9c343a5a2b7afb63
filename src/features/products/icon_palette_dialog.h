#pragma once

#include "ui/widgets/qiv_modal_barrier.h"

#include <functional>

// "Pilih Ikon": a grid of emoji; a tap hands the emoji over and closes.
class IconPaletteDialog : public QivModalBarrier
{
    Q_OBJECT

public:
    static constexpr int kColumns = 5;

    IconPaletteDialog(QWidget *context, std::function<void(const QString &icon)> chosen);
};

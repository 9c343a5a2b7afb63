#pragma once

#include "services/shifts/closing_figures.h"

#include <QDateTime>
#include <QWidget>

#include <optional>

class QVBoxLayout;

// The left side of the shift-closing screen: the shift's figures in a
// summary box and cards ("Informasi Shift", "Rekap Kas", "Non-Tunai",
// "Produk Terjual", "Produk Direfund"). Built once from figures that no
// longer change; value labels are named "value_" + caption for tests.
class CloseShiftFiguresPanel : public QWidget
{
    Q_OBJECT

public:
    struct Values
    {
        ClosingFigures figures;
        double openingCash = 0;
        std::optional<double> counted;
        QDateTime opened;
        QDateTime closing;
    };

    explicit CloseShiftFiguresPanel(const Values &values, QWidget *parent = nullptr);

private:
    QWidget *card(const QString &title, const QColor &accent);
    QWidget *row(QWidget *box, const QString &caption, const QString &value, bool bold = false,
        const std::optional<QColor> &valueColour = std::nullopt);

    QVBoxLayout *m_column = nullptr;
};

#pragma once

#include <QWidget>

#include <functional>

// The full page "Stok Bahan Baku" that the catalogue's green button opens:
// a bar with a back arrow and the title above the raw-material list, which
// holds a notice until the raw-material screen joins the till.
class RawMaterialStockPage : public QWidget
{
    Q_OBJECT

public:
    static constexpr const char *kTitle = "Stok Bahan Baku";

    // `close` removes the page (empty: the page deletes itself); the catalogue
    // is not reloaded.
    explicit RawMaterialStockPage(std::function<void()> close, QWidget *parent = nullptr);

private:
    std::function<void()> m_close;
};

#pragma once

#include <QWidget>

#include <functional>

// The full page "Stok Bahan Baku" that the catalogue's green button opens:
// a bar with a back arrow and the title above the raw-material list.
class RawMaterialStockPage : public QWidget
{
    Q_OBJECT

public:
    static constexpr const char *kTitle = "Stok Bahan Baku";

    // `close` removes the page (empty: the page deletes itself); the catalogue
    // is not reloaded. `list` is the raw-material list; a notice without it.
    explicit RawMaterialStockPage(std::function<void()> close, QWidget *list = nullptr, QWidget *parent = nullptr);

private:
    std::function<void()> m_close;
};

#pragma once

#include <QWidget>

// Stands in for a product whose row could not be drawn, so one bad row costs
// only its own tile.
class ProductTileError : public QWidget
{
    Q_OBJECT

public:
    static constexpr const char *kFallbackName = "Data produk bermasalah";

    // `name` is the row's name; blank shows the fallback text.
    explicit ProductTileError(const QString &name, QWidget *parent = nullptr);

    QString shownText() const { return m_text; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
};

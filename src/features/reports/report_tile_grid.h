#pragma once

#include <QColor>
#include <QIcon>
#include <QList>
#include <QWidget>

// The summary tiles of the device report: an icon in a tinted square, the
// value and its title. Below 600 pixels of width they stand in two columns
// twice as wide as tall, otherwise in four, 2.5 times as wide as tall.
class ReportTileGrid : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kNarrowBelow = 600;
    static constexpr int kSpacing = 10;

    explicit ReportTileGrid(QWidget *parent = nullptr);

    // The tile's object name is "reportTile", its value label "reportTileValue".
    void addTile(const QString &title, const QString &value, const QIcon &icon, const QColor &accent);
    int columns() const { return columnsFor(width()); }
    static int columnsFor(int width) { return width < kNarrowBelow ? 2 : 4; }
    static double ratioFor(int width) { return width < kNarrowBelow ? 2.0 : 2.5; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void place();

    QList<QWidget *> m_tiles;
};

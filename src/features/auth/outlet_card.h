#pragma once

#include "utils/json_util.h"

#include <QAbstractButton>

class QLabel;

// One outlet of the outlet choice: a white card with a shop tile, the name
// and, when there is one, the address. Keeps its width-to-height ratio.
class OutletCard : public QAbstractButton
{
    Q_OBJECT

public:
    explicit OutletCard(const OrderedJson &outlet, QWidget *parent = nullptr);

    // The id as text (a number from the cloud as its decimal text).
    static QString idOf(const OrderedJson &outlet);
    // The name, or "Outlet" when the outlet has none.
    static QString nameOf(const OrderedJson &outlet);
    // Empty when missing.
    static QString addressOf(const OrderedJson &outlet);
    // A white shop front on a transparent square, for tiles of any colour.
    static QPixmap shopIcon(const QColor &color, int size);

    void setAspectRatio(double widthOverHeight);
    QString name() const { return m_name; }
    QString address() const { return m_address; }

    // The name on at most two lines of `width`, cut with an ellipsis only
    // after the second: outlets of one chain often differ only at the end
    // ("Warung Kopi Senja - Cabang Kota", "... - Cabang Pantai").
    static QString twoLineName(const QString &name, const QFont &font, int width);

    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    // The grid decides the width; the height follows it (the content layout
    // would otherwise hide the ratio from the grid).
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitName();

    QLabel *m_nameLabel = nullptr;
    QString m_name;
    QString m_address;
    double m_aspectRatio = 1.3;
};

/*
 * A clickable card for one outlet, built from its JSON object: icon tile, name and, if present,
 * address. The child labels show the content while paintEvent draws the card behind them. The
 * height follows the width through the aspect ratio, so each resize fits the name again and then
 * corrects the height.
 */
#include "features/auth/outlet_card.h"

#include "ui/widgets/qiv_theme.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QVBoxLayout>

OutletCard::OutletCard(const OrderedJson &outlet, QWidget *parent)
    : QAbstractButton(parent), m_name(nameOf(outlet)), m_address(addressOf(outlet))
{
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(heightForWidth(sizeHint().width()));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(10);
    layout->addStretch(1);

    QColor tileColor = QivTheme::primary();
    tileColor.setAlphaF(0.10);
    auto *tile = new QLabel(this);
    tile->setFixedSize(48, 48);
    tile->setAlignment(Qt::AlignCenter);
    tile->setPixmap(shopIcon(QivTheme::primary(), 26));
    tile->setStyleSheet(QStringLiteral("background: rgba(%1,%2,%3,%4); border-radius: 12px;")
                            .arg(tileColor.red())
                            .arg(tileColor.green())
                            .arg(tileColor.blue())
                            .arg(tileColor.alphaF()));
    layout->addWidget(tile, 0, Qt::AlignLeft);

    m_nameLabel = new QLabel(this);
    m_nameLabel->setObjectName(QStringLiteral("outletName"));
    m_nameLabel->setFont(QivTheme::textFont(16, QFont::DemiBold));
    // A long name wraps and is cut, it never widens its column of the grid.
    m_nameLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_nameLabel->setToolTip(m_name);
    layout->addWidget(m_nameLabel);
    // Needs both the layout and the name label, as it reads the margins of one and the font of the
    // other. The width is still provisional here; resizeEvent repeats the fit.
    fitName();

    if (!m_address.isEmpty()) {
        auto *addressLabel = new QLabel(m_address, this);
        addressLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        addressLabel->setObjectName(QStringLiteral("outletAddress"));
        addressLabel->setWordWrap(true);
        addressLabel->setFont(QivTheme::textFont(12, QFont::Normal));
        QivTheme::setRole(addressLabel, QivTheme::Role::Faint);
        // Room for two lines: a line spacing of 15 gives 32 pixels, and further lines are cut off.
        addressLabel->setMaximumHeight(addressLabel->fontMetrics().lineSpacing() * 2 + 2);
        layout->addWidget(addressLabel);
    }
    layout->addStretch(1);
    // Runs after all labels exist. Without it a label under the pointer could take the mouse
    // events meant for the button.
    for (QLabel *label : findChildren<QLabel *>())
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
}

QString OutletCard::idOf(const OrderedJson &outlet)
{
    return JsonUtil::string(outlet, "id").value_or(QString());
}

QString OutletCard::nameOf(const OrderedJson &outlet)
{
    return JsonUtil::string(outlet, "name").value_or(QStringLiteral("Outlet"));
}

QString OutletCard::addressOf(const OrderedJson &outlet)
{
    return JsonUtil::string(outlet, "address").value_or(QString());
}

// All measures are fractions of the size, so the icon scales freely. Door and body both end at
// 0.88 of the height, so the opening reaches the floor, and being cut out it lets the tile show
// through.
QPixmap OutletCard::shopIcon(const QColor &color, int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    // Awning across the top, the shop body below it with a door cut out.
    painter.drawRoundedRect(QRectF(s * 0.08, s * 0.12, s * 0.84, s * 0.24), s * 0.05, s * 0.05);
    QPainterPath body;
    body.addRect(QRectF(s * 0.16, s * 0.40, s * 0.68, s * 0.48));
    QPainterPath door;
    door.addRect(QRectF(s * 0.42, s * 0.58, s * 0.16, s * 0.30));
    painter.drawPath(body.subtracted(door));
    return pixmap;
}

void OutletCard::setAspectRatio(double widthOverHeight)
{
    // A ratio of zero or below is ignored, because heightForWidth divides by it.
    if (widthOverHeight <= 0 || qFuzzyCompare(widthOverHeight, m_aspectRatio))
        return;
    m_aspectRatio = widthOverHeight;
    setFixedHeight(heightForWidth(width()));
}

// With 10 pixels per character and a width of 90, "Toko Maju Jaya" gives "Toko Maju" and "Jaya". A
// name that fits comes back unchanged, as does any name when the width is not positive.
QString OutletCard::twoLineName(const QString &name, const QFont &font, int width)
{
    const QFontMetrics metrics(font);
    if (width <= 0 || metrics.horizontalAdvance(name) <= width)
        return name;
    // The longest start of the name that fits the first line, broken at a blank when there is one.
    int cut = name.size();
    while (cut > 1 && metrics.horizontalAdvance(name.left(cut)) > width)
        --cut;
    // Looks one character past the cut, so a blank right after the last fitting word counts and
    // that word stays on the first line.
    const int blank = name.left(cut + 1).lastIndexOf(QLatin1Char(' '));
    // Without a blank the name breaks inside the word; a blank at position 0 is no use, as the
    // first line would be empty.
    if (blank > 0)
        cut = blank;
    const QString first = name.left(cut).trimmed();
    const QString rest = name.mid(cut).trimmed();
    return first + QLatin1Char('\n') + metrics.elidedText(rest, Qt::ElideRight, width);
}

void OutletCard::fitName()
{
    const int room = width() - layout()->contentsMargins().left() - layout()->contentsMargins().right();
    m_nameLabel->setText(twoLineName(m_name, m_nameLabel->font(), room));
}

void OutletCard::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    fitName();
    const int wanted = heightForWidth(width());
    // Setting the height causes another resize, but the width is the same then, so the heights
    // agree and it ends.
    if (height() != wanted)
        setFixedHeight(wanted);
}

int OutletCard::heightForWidth(int width) const
{
    return int(width / m_aspectRatio);
}

QSize OutletCard::sizeHint() const
{
    return { 260, heightForWidth(260) };
}

void OutletCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the one-pixel border, which is centred on its path, inside the
    // widget.
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fill = QivTheme::surface();
    if (isDown())
        fill = QivTheme::inputFill();
    else if (underMouse())
        fill = QivTheme::background();
    painter.setPen(QPen(QivTheme::border(), 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(card, 16, 16);
}

#include "features/pos/widgets/category_products_sheet.h"

#include "features/pos/widgets/pos_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

CategoryProductsSheet::CategoryProductsSheet(
    QWidget *context, const QString &categoryName, ProductGridView::Content content, ProductImageCache *images)
    : QWidget(context->window())
{
    setObjectName(QStringLiteral("categorySheet"));
    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("categorySheetPanel"));
    m_panel->setAttribute(Qt::WA_StyledBackground);
    m_panel->setStyleSheet(QStringLiteral(
        "#categorySheetPanel { background: #FAFBFC; border-top-left-radius: 18px; border-top-right-radius: 18px; }"));
    auto *layout = new QVBoxLayout(m_panel);
    layout->setContentsMargins(16, 8, 16, 12);
    layout->setSpacing(8);

    m_handle = new QWidget(m_panel);
    m_handle->setFixedHeight(18);
    m_handle->setCursor(Qt::SizeVerCursor);
    auto *handleLayout = new QHBoxLayout(m_handle);
    handleLayout->setContentsMargins(0, 6, 0, 6);
    auto *bar = new QWidget(m_handle);
    bar->setFixedSize(44, 5);
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("background: #D1D5DB; border-radius: 2px;"));
    handleLayout->addWidget(bar, 0, Qt::AlignCenter);
    m_handle->installEventFilter(this);
    layout->addWidget(m_handle);

    auto *header = new QHBoxLayout;
    auto *icon = new QLabel(m_panel);
    icon->setPixmap(PosIcons::pixmap(PosIcons::Shape::Category, QColor::fromRgb(0x6D28D9), 24));
    header->addWidget(icon);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    auto *title = new QLabel(categoryName, m_panel);
    title->setObjectName(QStringLiteral("sheetTitle"));
    title->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: 700; color: #1A1A2E;"));
    titles->addWidget(title);
    m_count = new QLabel(QStringLiteral("%1 produk").arg(content.rows.size()), m_panel);
    m_count->setStyleSheet(QStringLiteral("font-size: 12px; color: #6B7280;"));
    titles->addWidget(m_count);
    header->addLayout(titles, 1);
    auto *close = new QPushButton(m_panel);
    close->setObjectName(QStringLiteral("sheetClose"));
    close->setFlat(true);
    close->setFixedSize(40, 40);
    close->setIcon(PosIcons::icon(PosIcons::Shape::Clear, QColor::fromRgb(0x374151), 22));
    close->setIconSize(QSize(22, 22));
    connect(close, &QPushButton::clicked, this, [this] {
        Q_EMIT closed();
        hide();
        deleteLater();
    });
    header->addWidget(close);
    layout->addLayout(header);

    m_empty = new QLabel(QStringLiteral("Tidak ada produk di kategori ini"), m_panel);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setStyleSheet(QStringLiteral("color: #6B7280; font-size: 14px;"));
    layout->addWidget(m_empty, 1);
    m_grid = new ProductGridView(images, ProductGridView::Columns::Sheet, m_panel);
    layout->addWidget(m_grid, 1);
    const bool none = content.rows.isEmpty();
    m_empty->setVisible(none);
    m_grid->setVisible(!none);
    content.asRows = false;
    content.catalogueEmpty = false;
    m_grid->setContent(std::move(content));

    parentWidget()->installEventFilter(this);
    place();
    show();
    raise();
}

bool CategoryProductsSheet::showsNoProducts() const
{
    return !m_empty->isHidden();
}

QString CategoryProductsSheet::countText() const
{
    return m_count->text();
}

void CategoryProductsSheet::setCartQuantities(const QHash<QString, double> &quantities)
{
    ProductGridView::Content content = m_grid->content();
    content.cartQuantities = quantities;
    m_grid->setContent(std::move(content));
}

void CategoryProductsSheet::setHeightFraction(double fraction)
{
    m_fraction = qBound(kMinHeight, fraction, kMaxHeight);
    place();
}

void CategoryProductsSheet::place()
{
    QWidget *window = parentWidget();
    setGeometry(window->rect());
    const int height = int(window->height() * m_fraction);
    // As wide as a bottom sheet gets on a large screen; wider, four columns
    // of cards grow so tall that a category barely shows two rows.
    const int width = qMin(window->width(), kMaxWidth);
    m_panel->setGeometry((window->width() - width) / 2, window->height() - height, width, height);
}

void CategoryProductsSheet::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 115));
}

void CategoryProductsSheet::mousePressEvent(QMouseEvent *event)
{
    // A tap on the dimmed part closes the sheet, as a bottom sheet does.
    if (!m_panel->geometry().contains(event->position().toPoint())) {
        Q_EMIT closed();
        hide();
        deleteLater();
    }
}

bool CategoryProductsSheet::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        place();
    } else if (watched == m_handle) {
        if (event->type() == QEvent::MouseButtonPress) {
            m_dragStartY = int(static_cast<QMouseEvent *>(event)->globalPosition().y());
            m_dragStartFraction = m_fraction;
        } else if (event->type() == QEvent::MouseMove && m_dragStartY) {
            const int dy = int(static_cast<QMouseEvent *>(event)->globalPosition().y()) - *m_dragStartY;
            setHeightFraction(m_dragStartFraction - double(dy) / qMax(1, parentWidget()->height()));
        } else if (event->type() == QEvent::MouseButtonRelease) {
            m_dragStartY.reset();
        }
    }
    return QWidget::eventFilter(watched, event);
}

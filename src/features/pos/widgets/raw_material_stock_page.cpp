/*
 * Builds a page with a back button and a title in a fixed bar, above either the given list or a
 * centred notice. It keeps only the close callback, which decides who removes the page.
 */
#include "features/pos/widgets/raw_material_stock_page.h"

#include "ui/widgets/qiv_icons.h"
#include "ui/widgets/qiv_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

RawMaterialStockPage::RawMaterialStockPage(std::function<void()> close, QWidget *list, QWidget *parent)
    : QWidget(parent), m_close(std::move(close))
{
    setObjectName(QStringLiteral("rawMaterialStockPage"));
    setStyleSheet(
        QivTheme::css(QStringLiteral("#rawMaterialStockPage { background: @background; }"
                                     "#rawMaterialBar { background: @primary; }"
                                     "#pageTitle { color: white; font-size: @fontXxxl; font-weight: 700; }")));
    // A QWidget subclass paints the background from its style sheet only with this attribute set.
    setAttribute(Qt::WA_StyledBackground);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("rawMaterialBar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setFixedHeight(56);
    auto *barLayout = new QHBoxLayout(bar);
    auto *back = new QPushButton(bar);
    back->setObjectName(QStringLiteral("rawMaterialBack"));
    back->setFlat(true);
    back->setIcon(QivIcons::icon(QivIcons::Shape::ArrowBack, Qt::white, 22));
    back->setIconSize(QSize(22, 22));
    back->setFixedSize(40, 40);
    // Without a callback the page removes itself. It uses deleteLater() because the button being
    // clicked is a child of the page and must outlive its own signal.
    connect(back, &QPushButton::clicked, this, [this] {
        if (m_close)
            m_close();
        else
            deleteLater();
    });
    barLayout->addWidget(back);
    auto *title = new QLabel(QString::fromUtf8(kTitle), bar);
    title->setObjectName(QStringLiteral("pageTitle"));
    barLayout->addWidget(title, 1);
    layout->addWidget(bar);
    // The layout makes the page the parent of the list, so the list is deleted with it. The early
    // return leaves the notice out.
    if (list) {
        layout->addWidget(list, 1);
        return;
    }
    auto *body = new QLabel(QStringLiteral("Daftar bahan baku belum tersedia di perangkat ini."), this);
    body->setAlignment(Qt::AlignCenter);
    QivTheme::setRole(body, QivTheme::Role::Caption, QivTheme::FontSize::Lg);
    layout->addWidget(body, 1);
}

/*
 * Builds a hint text and one button whose icon is painted in code. A press emits editRequested()
 * first and runs the callback second, so directly connected slots have finished before the edit
 * starts. The callback may be empty; the signal still goes out.
 */
#include "features/pos/widgets/edit_menu_panel.h"

#include "ui/widgets/qiv_theme.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A pencil: a slanted shaft with a pointed tip.
QIcon editMenuPencil(const QColor &color, int size)
{
    // Twice the pixels at a device pixel ratio of 2: size 18 gives 36 × 36 pixels, yet the painter
    // still works in 18 logical units and the icon stays sharp on dense screens.
    QPixmap pixmap(size * 2, size * 2);
    pixmap.setDevicePixelRatio(2.0);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // With the origin in the centre and the axes turned, the path can be laid out flat along x.
    // For size 18 the shaft runs from -7.2 to 3.24 and the tip ends at 7.2, pointing to the lower
    // right.
    painter.translate(size / 2.0, size / 2.0);
    painter.rotate(45);
    const qreal length = size * 0.8;
    const qreal width = size * 0.22;
    QPainterPath path;
    path.moveTo(-length / 2, -width / 2);
    path.lineTo(length / 2 - width, -width / 2);
    path.lineTo(length / 2, 0);
    path.lineTo(length / 2 - width, width / 2);
    path.lineTo(-length / 2, width / 2);
    path.closeSubpath();
    painter.fillPath(path, color);
    return QIcon(pixmap);
}

} // namespace

EditMenuPanel::EditMenuPanel(std::function<void()> onEdit, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("editMenuPanel"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(18, 14, 18, 16);
    column->setSpacing(10);
    auto *text
        = new QLabel(QStringLiteral("Ubah nama, harga jual, foto, atau resep produk ini lewat form lengkap."), this);
    text->setWordWrap(true);
    QivTheme::setRole(text, QivTheme::Role::Caption, QivTheme::FontSize::Md);
    column->addWidget(text);
    column->addStretch(1);
    auto *open = new QPushButton(QStringLiteral("Buka Form Edit Produk"), this);
    open->setObjectName(QStringLiteral("editMenuOpen"));
    open->setIcon(editMenuPencil(Qt::white, 18));
    open->setCursor(Qt::PointingHandCursor);
    open->setMinimumHeight(44);
    QivTheme::setRole(open, QivTheme::Role::PrimaryButton);
    connect(open, &QPushButton::clicked, this, [this, onEdit = std::move(onEdit)] {
        Q_EMIT editRequested();
        if (onEdit)
            onEdit();
    });
    column->addWidget(open);
}

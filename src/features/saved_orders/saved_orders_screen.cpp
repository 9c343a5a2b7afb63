/*
 * Builds a page that has a title bar with a back button above an empty body, and sends the
 * button's click to the callback given at construction.
 */
#include "features/saved_orders/saved_orders_screen.h"

#include "ui/widgets/qiv_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

SavedOrdersScreen::SavedOrdersScreen(std::function<void()> onClose, QWidget *parent)
    : QWidget(parent), m_close(std::move(onClose))
{
    setObjectName(QStringLiteral("SavedOrdersScreen"));
    // Without this attribute a QWidget subclass does not paint the background from its style
    // sheet. The id selector keeps the colour off the child widgets.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#SavedOrdersScreen { background: #FAFBFC; }"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("savedOrdersBar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("#savedOrdersBar { background: #6D28D9; }"
                                      "QLabel { color: white; font-size: 17px; font-weight: 700; }"));
    bar->setFixedHeight(56);
    auto *row = new QHBoxLayout(bar);
    auto *back = new QPushButton(bar);
    back->setObjectName(QStringLiteral("savedOrdersBack"));
    back->setFlat(true);
    back->setIcon(QivIcons::icon(QivIcons::Shape::ArrowBack, Qt::white, 22));
    back->setFixedSize(40, 40);
    connect(back, &QPushButton::clicked, this, [this] {
        // Calling an empty std::function throws, so a page built without a callback closes itself
        // instead.
        if (m_close)
            m_close();
        else
            close();
    });
    row->addWidget(back);
    row->addWidget(new QLabel(QStringLiteral("Daftar Order"), bar), 1);
    column->addWidget(bar);
    // The stretch takes up the remaining height and holds the bar at the top.
    column->addStretch(1);
}

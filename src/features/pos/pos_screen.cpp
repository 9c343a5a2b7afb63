#include "features/pos/pos_screen.h"

#include "ui/widgets/qiv_icons.h"
#include "ui/widgets/qiv_theme.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

PosScreen::PosScreen(bool embeddedInShell, std::function<void()> openDrawer, QWidget *parent)
    : QWidget(parent), m_openDrawer(std::move(openDrawer))
{
    Q_UNUSED(embeddedInShell);
    setObjectName(QStringLiteral("PosScreen"));
    auto *layout = new QVBoxLayout(this);
    auto *menu = new QPushButton(this);
    menu->setObjectName(QStringLiteral("posMenuButton"));
    menu->setProperty("qivRole", QStringLiteral("icon"));
    menu->setIcon(QivIcons::icon(QivIcons::Shape::Menu, QivTheme::onPrimary(), 22));
    menu->setIconSize(QSize(22, 22));
    menu->setToolTip(QStringLiteral("Menu"));
    menu->setFixedSize(40, 40);
    connect(menu, &QPushButton::clicked, this, &PosScreen::openDrawer);
    layout->addWidget(menu, 0, Qt::AlignLeft);
    auto *title = new QLabel(QStringLiteral("Kasir"), this);
    title->setObjectName(QStringLiteral("pageTitle"));
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title, 1);
}

void PosScreen::openDrawer() const
{
    if (m_openDrawer)
        m_openDrawer();
}

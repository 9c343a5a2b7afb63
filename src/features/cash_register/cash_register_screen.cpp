#include "features/cash_register/cash_register_screen.h"

#include <QLabel>
#include <QVBoxLayout>

CashRegisterScreen::CashRegisterScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CashRegisterScreen"));
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Kas Kasir"), this);
    title->setObjectName(QStringLiteral("pageTitle"));
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
}

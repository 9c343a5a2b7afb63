#include "features/transactions/transaction_screen.h"

#include <QLabel>
#include <QVBoxLayout>

TransactionScreen::TransactionScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TransactionScreen"));
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Transaksi"), this);
    title->setObjectName(QStringLiteral("pageTitle"));
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
}

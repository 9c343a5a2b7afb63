#include "features/cash_register/shift_history_screen.h"

#include <QLabel>
#include <QVBoxLayout>

ShiftHistoryScreen::ShiftHistoryScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ShiftHistoryScreen"));
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Riwayat Shift"), this);
    title->setObjectName(QStringLiteral("pageTitle"));
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
}

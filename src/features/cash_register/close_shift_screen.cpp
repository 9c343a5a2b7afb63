#include "features/cash_register/close_shift_screen.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CloseShiftScreen::CloseShiftScreen(bool dialogForm, QWidget *parent) : QWidget(parent), m_dialogForm(dialogForm)
{
    setObjectName(QStringLiteral("CloseShiftScreen"));
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Tutup Kasir"), this);
    title->setObjectName(QStringLiteral("pageTitle"));
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    if (m_dialogForm) {
        auto *close = new QPushButton(QStringLiteral("Tutup"), this);
        close->setObjectName(QStringLiteral("closeShiftDismiss"));
        connect(close, &QPushButton::clicked, this, &CloseShiftScreen::finished);
        layout->addWidget(close, 0, Qt::AlignCenter);
    }
}

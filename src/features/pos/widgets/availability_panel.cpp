/*
 * Lets the user tick whether a product can be ordered and hands the ticked value to a callback
 * supplied by the owner. The check box writes to m_isAvailable, and the button passes that value
 * to runSave(), which awaits the callback and then emits saved().
 */
#include "features/pos/widgets/availability_panel.h"

#include "ui/widgets/qiv_theme.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

AvailabilityPanel::AvailabilityPanel(const Product &product, ToggleAvailability onToggleAvailability, QWidget *parent)
    : QWidget(parent), m_onToggleAvailability(std::move(onToggleAvailability)), m_isAvailable(product.isAvailable)
{
    setObjectName(QStringLiteral("availabilityPanel"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(18, 14, 18, 16);
    column->setSpacing(10);
    auto *text = new QLabel(
        QStringLiteral("Ubah status ketersediaan menu ini. Menu yang dinonaktifkan tidak dapat dipesan."), this);
    text->setObjectName(QStringLiteral("availabilityText"));
    text->setWordWrap(true);
    QivTheme::setRole(text, QivTheme::Role::Caption, QivTheme::FontSize::Md);
    column->addWidget(text);
    m_check = new QCheckBox(QStringLiteral("Menu Tersedia"), this);
    m_check->setObjectName(QStringLiteral("availabilityCheck"));
    // Set before toggled is connected; m_isAvailable already holds this value.
    m_check->setChecked(m_isAvailable);
    QivTheme::setRole(m_check, QivTheme::Role::Label, QivTheme::FontSize::Base);
    connect(m_check, &QCheckBox::toggled, this, [this](bool checked) { m_isAvailable = checked; });
    column->addWidget(m_check);
    column->addStretch(1);
    m_save = new QPushButton(QStringLiteral("Simpan"), this);
    m_save->setObjectName(QStringLiteral("availabilitySave"));
    m_save->setCursor(Qt::PointingHandCursor);
    m_save->setMinimumHeight(44);
    m_save->setStyleSheet(
        QivTheme::css(QStringLiteral("QPushButton { background: @primary; color: white; border: none;"
                                     " border-radius: 10px; font-weight: 700; }"
                                     "QPushButton:disabled { background: @border; color: @textFaint; }")));
    connect(m_save, &QPushButton::clicked, this, [this] {
        if (m_saving)
            return;
        // Set before runSave(), because a QCoro task starts running at once and could emit saved()
        // before the call returns.
        m_saving = true;
        m_save->setEnabled(false);
        runSave(this, m_onToggleAvailability, m_isAvailable);
    });
    column->addWidget(m_save);
}

// Static and with its arguments taken by value, so the coroutine keeps its own callback and flag
// if the panel is destroyed during the await. An empty callback is skipped and saved() follows
// directly.
QCoro::Task<void> AvailabilityPanel::runSave(
    QPointer<AvailabilityPanel> self, ToggleAvailability toggle, bool isAvailable)
{
    if (toggle)
        co_await toggle(isAvailable);
    // The QPointer turns null once the panel is gone.
    if (self)
        Q_EMIT self->saved();
}

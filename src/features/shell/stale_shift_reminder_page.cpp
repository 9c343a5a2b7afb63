/*
 * Builds a centred, scrollable notice from an icon, a fixed text, a chip with the shift's opening
 * time and two buttons. The page takes no decision itself: a click on either button only re-emits
 * one of its two signals, and whoever owns the page acts on it. The chip is the one part that
 * changes after construction, through setShiftStart(), which may be called again at any time.
 */
#include "features/shell/stale_shift_reminder_page.h"

#include "features/shell/shell_rules.h"
#include "ui/widgets/qiv_theme.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

StaleShiftReminderPage::StaleShiftReminderPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("staleShiftReminder"));
    // The #names here are the object names given to the widgets below, so a renamed widget
    // silently loses its look unless its selector changes too. The icon's radius of 44px is half
    // its fixed size of 88, which makes it a circle.
    setStyleSheet(QivTheme::css(QStringLiteral("#staleTitle { font-weight:700; font-size:18pt; }"
                                               "#staleShiftChip { background:@inputFill; border-radius: @radiusCard;"
                                               " padding:6px 12px; }"
                                               "QPushButton#staleCloseNow { background:@primary; color:white;"
                                               " border:none; border-radius: @radiusButton; font-weight:600; }"
                                               "#staleShiftReminderPageIcon { background:@amberFill; color:@amber;"
                                               " border-radius:44px; font-size:32pt; }")));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the content grow to the viewport. Otherwise it would stay at its size hint, and the
    // column's centring would have no spare room to work with.
    scroll->setWidgetResizable(true);
    outer->addWidget(scroll);

    // Has no parent until scroll->setWidget() below takes ownership of it.
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setAlignment(Qt::AlignCenter);
    column->setSpacing(14);

    auto *icon = new QLabel(QStringLiteral("🕙"), content);
    icon->setAlignment(Qt::AlignCenter);
    icon->setFixedSize(88, 88);
    icon->setObjectName(QStringLiteral("staleShiftReminderPageIcon"));
    auto *title = new QLabel(QStringLiteral("Pengingat Tutup Kasir"), content);
    title->setObjectName(QStringLiteral("staleTitle"));
    title->setAlignment(Qt::AlignCenter);
    auto *text
        = new QLabel(QStringLiteral("Jam operasional telah berakhir. Jangan lupa untuk menutup kasir agar laporan "
                                    "shift tercatat dengan benar."),
            content);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    text->setFixedWidth(420);
    QivTheme::setRole(text, QivTheme::Role::Caption);
    m_shiftChip = new QLabel(content);
    m_shiftChip->setObjectName(QStringLiteral("staleShiftChip"));

    auto *closeNow = new QPushButton(QStringLiteral("▣  Tutup Kasir Sekarang"), content);
    closeNow->setObjectName(QStringLiteral("staleCloseNow"));
    closeNow->setMinimumSize(360, 46);
    auto *carryOn = new QPushButton(QStringLiteral("Lanjut Operasional"), content);
    carryOn->setObjectName(QStringLiteral("staleContinue"));
    carryOn->setProperty("qivRole", QStringLiteral("outlined"));
    carryOn->setMinimumSize(360, 46);
    connect(closeNow, &QPushButton::clicked, this, &StaleShiftReminderPage::closeShiftRequested);
    connect(carryOn, &QPushButton::clicked, this, &StaleShiftReminderPage::continueRequested);

    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addWidget(title);
    column->addWidget(text, 0, Qt::AlignHCenter);
    column->addWidget(m_shiftChip, 0, Qt::AlignHCenter);
    column->addSpacing(8);
    column->addWidget(closeNow, 0, Qt::AlignHCenter);
    column->addWidget(carryOn, 0, Qt::AlignHCenter);
    scroll->setWidget(content);
    // Has to follow the creation of m_shiftChip, which it writes to. Until a real start arrives,
    // the chip shows the text for a missing one.
    setShiftStart(std::nullopt);
}

void StaleShiftReminderPage::setShiftStart(const std::optional<QDateTime> &start)
{
    m_shiftChip->setText(QStringLiteral("🗓  ") + ShellRules::shiftOpenedText(start));
}

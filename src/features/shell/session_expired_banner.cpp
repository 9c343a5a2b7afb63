/*
 * Lays out a warning icon, a wrapping message and a logout button in one row, and passes the
 * button's click on as a signal; signing out and hiding the strip are left to the owner.
 */
#include "features/shell/session_expired_banner.h"

#include "ui/widgets/qiv_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

SessionExpiredBanner::SessionExpiredBanner(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("sessionExpiredBanner"));
    // A plain QWidget subclass does not paint a style sheet background without this attribute, and
    // the white text would lose its red ground.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(
        QivTheme::css(QStringLiteral("#sessionExpiredBanner { background:@danger; } QLabel { color:white; }")));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 12, 6);
    auto *icon = new QLabel(QStringLiteral("⚠"), this);
    auto *text
        = new QLabel(QStringLiteral("Sesi perangkat ini berakhir (mungkin login di perangkat lain). Transaksi TIDAK "
                                    "tersinkron ke server. Logout lalu login ulang sekarang."),
            this);
    text->setObjectName(QStringLiteral("sessionExpiredText"));
    // Wrapping lets the long message grow in height on a narrow till instead of forcing the window
    // wider.
    text->setWordWrap(true);
    auto *logout = new QPushButton(QStringLiteral("Logout"), this);
    logout->setObjectName(QStringLiteral("sessionExpiredLogout"));
    logout->setStyleSheet(QivTheme::css(QStringLiteral("QPushButton { background:white; color:@danger; border:none;"
                                                       " border-radius:8px; padding:6px 14px; font-weight:700; }")));
    connect(logout, &QPushButton::clicked, this, &SessionExpiredBanner::logoutRequested);
    row->addWidget(icon);
    row->addWidget(text, 1);
    row->addWidget(logout);
}

/*
 * Lays out a centred icon, heading, message and retry button for a report that failed to load. A
 * single flag taken from the status code picks the icon and both texts, while the button is the
 * same in either case. The widget keeps the caller's callback and runs it on a click; it loads
 * nothing and does not change its own content afterwards.
 */
#include "features/reports/report_error_state.h"

#include "features/reports/report_icons.h"
#include "ui/widgets/qiv_theme.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ReportErrorState::ReportErrorState(
    std::optional<int> statusCode, const QString &message, std::function<void()> onRetry, QWidget *parent)
    : QWidget(parent), m_onRetry(std::move(onRetry))
{
    setObjectName(QStringLiteral("reportErrorState"));
    // An empty optional never equals 429, so a failure without a status code takes the general
    // wording and shows the caller's message.
    const bool busy = statusCode == 429;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(8);
    // This stretch and the one at the end share the spare height and keep the content in the
    // middle.
    column->addStretch(1);

    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("reportErrorIcon"));
    // The icon is drawn once, for the pixel density the widget has while it is being built.
    const qreal ratio = devicePixelRatioF();
    icon->setPixmap(busy ? ReportIcons::hourglass(QivTheme::amber(), 48, ratio)
                         : ReportIcons::cloudOff(QivTheme::textFaint(), 48, ratio));
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);

    auto *heading = new QLabel(busy ? QStringLiteral("Server sedang sibuk (terlalu banyak permintaan)")
                                    : QStringLiteral("Gagal memuat laporan"),
        this);
    heading->setObjectName(QStringLiteral("reportErrorHeading"));
    QivTheme::setRole(heading, QivTheme::Role::Title, QivTheme::FontSize::Xl);
    heading->setAlignment(Qt::AlignCenter);
    heading->setWordWrap(true);
    column->addWidget(heading);

    // The busy text tells the user that a new attempt comes by itself, so the owner has to arrange
    // it; the only trigger in this widget is the button.
    auto *line
        = new QLabel(busy ? QStringLiteral("Coba lagi sebentar lagi \u2014 otomatis mencoba ulang...") : message, this);
    line->setObjectName(QStringLiteral("reportErrorMessage"));
    QivTheme::setRole(line, QivTheme::Role::Caption, QivTheme::FontSize::Md);
    line->setAlignment(Qt::AlignCenter);
    // The message comes from the caller and can be long, so it wraps.
    line->setWordWrap(true);
    column->addWidget(line);

    auto *retry = new QPushButton(ReportIcons::refresh(QivTheme::primary(), 18), QStringLiteral("Coba Lagi"), this);
    retry->setObjectName(QStringLiteral("reportErrorRetry"));
    retry->setProperty("qivRole", QStringLiteral("outlined"));
    retry->setCursor(Qt::PointingHandCursor);
    retry->setMinimumHeight(40);
    retry->setStyleSheet(QivTheme::css(
        QStringLiteral("QPushButton { border: 1px solid @primary; color: @primary; border-radius: @radiusButton;"
                       " padding: 0 18px; font-weight: 600; background: white; }"
                       " QPushButton:pressed { background: @primaryTint; }")));
    // Calling an empty std::function throws, so without a callback the button does nothing.
    connect(retry, &QPushButton::clicked, this, [this] {
        if (m_onRetry)
            m_onRetry();
    });
    column->addSpacing(8);
    column->addWidget(retry, 0, Qt::AlignHCenter);
    column->addStretch(1);
}

/*
 * Requests a one-time login token, shows it as a QR code and counts its life down. generate()
 * waits for the answer and fills the token and the remaining seconds, then a timer calls tick()
 * until the life is used up. The token, the seconds and the loading flag are the whole state, and
 * refresh() redraws the widgets from them, so each change of state has to be followed by a
 * refresh. The widgets must be built before the first one.
 */
#include "features/settings/qr_pairing_generate_screen.h"

#include "cloud/api_sync_service.h"
#include "features/settings/qr_code_image.h"
#include "models/login_qr_payload.h"
#include "models/user.h"
#include "providers/auth_provider.h"
#include "ui/widgets/login_icons.h"
#include "ui/widgets/qiv_snack_bar.h"
#include "ui/widgets/qiv_theme.h"
#include "utils/log.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <limits>

namespace {

const QColor kGreen = QivTheme::success();

// Painted at double density: a size of 18 makes a 36 by 36 pixel image, while the drawing below
// still works in 18 logical units because the pixel ratio is set before the painter opens.
QPixmap spinnerPixmap(int angle, const QColor &color, int size)
{
    QPixmap pixmap(QSize(size, size) * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap));
    // Qt counts angles counter-clockwise in sixteenths of a degree, so the minus sign makes a
    // growing angle turn clockwise. The 270-degree sweep leaves a quarter open, which makes the
    // turning visible.
    painter.drawArc(QRectF(2, 2, size - 4, size - 4), -angle * 16, 270 * 16);
    return pixmap;
}

// A createPairing given by the caller wins over the cloud service. The default captures the bare
// service pointer, so the service has to outlive the request.
QrPairingGenerateScreen::Collaborators pairingWithDefaults(QrPairingGenerateScreen::Collaborators with)
{
    if (!with.createPairing && with.cloud)
        with.createPairing = [cloud = with.cloud] { return cloud->createPairing(); };
    return with;
}

} // namespace

QrPairingGenerateScreen::QrPairingGenerateScreen(AuthProvider &auth, QWidget *parent)
    : QrPairingGenerateScreen(auth, Collaborators {}, parent)
{ }

QrPairingGenerateScreen::QrPairingGenerateScreen(AuthProvider &auth, Collaborators collaborators, QWidget *parent)
    : QWidget(parent), m_auth(auth), m_collaborators(pairingWithDefaults(std::move(collaborators)))
{
    setObjectName(QStringLiteral("qrPairingGenerateScreen"));
    m_timer.setInterval(m_collaborators.tickInterval);
    connect(&m_timer, &QTimer::timeout, this, &QrPairingGenerateScreen::tick);
    m_spinner.setInterval(60);
    connect(&m_spinner, &QTimer::timeout, this, [this] {
        // Twelve steps of 30 degrees at 60 ms each make one turn in about 0.7 seconds; the modulo
        // takes 330 back to 0.
        m_spinnerAngle = (m_spinnerAngle + 30) % 360;
        m_button->setIcon(spinnerPixmap(m_spinnerAngle, QivTheme::onPrimary(), 18));
    });
    // Who may see the page is checked again whenever the signed-in user changes.
    connect(&m_auth, &AuthProvider::changed, this, &QrPairingGenerateScreen::refresh);
    // refresh() uses the pages, labels and button without checking them, so they have to exist
    // first.
    buildUi();
    refresh();
}

// The comparison is case-sensitive, so "Owner" is refused, as is a missing user.
bool QrPairingGenerateScreen::mayCreate(const std::optional<User> &user)
{
    if (!user)
        return false;
    return user->role == QLatin1String("owner") || user->role == QLatin1String("admin")
        || user->role == QLatin1String("manager");
}

int QrPairingGenerateScreen::lifeOf(const OrderedJson &answer)
{
    const std::optional<qint64> life = JsonUtil::integer(answer, "expires_in");
    if (!life) {
        // A missing or null expires_in falls back silently; only a value that is present but
        // unreadable is logged.
        if (answer.is_object() && answer.contains("expires_in") && !answer["expires_in"].is_null())
            QIV_DEBUG("QrLogin") << "expires_in bukan angka; dipakai 600 detik";
        return kDefaultLifeSeconds;
    }
    // Clamped before narrowing, so 5000000000 becomes 2147483647 instead of wrapping. Zero and
    // negative lives pass through unchanged, and the first tick then ends them.
    return int(std::clamp<qint64>(*life, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// --- view ------------------------------------------------------------------------

void QrPairingGenerateScreen::buildUi()
{
    m_pages = new QStackedWidget(this);

    // The order of adding matters: this notice becomes index 0 and the generator page index 1, and
    // refresh() picks between them by number.
    auto *denied = new QLabel(QStringLiteral("Hanya owner/admin/manager yang dapat membuat QR login."), m_pages);
    denied->setObjectName(QStringLiteral("deniedText"));
    denied->setAlignment(Qt::AlignCenter);
    denied->setWordWrap(true);
    QivTheme::setRole(denied, QivTheme::Role::Caption);
    m_pages->addWidget(denied);

    auto *scroll = new QScrollArea(m_pages);
    scroll->setObjectName(QStringLiteral("generatorPage"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *list = new QWidget;
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(16, 16, 16, 16);
    column->addWidget(buildCard());
    column->addStretch(1);
    scroll->setWidget(list);
    m_pages->addWidget(scroll);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_pages);
}

QWidget *QrPairingGenerateScreen::buildCard()
{
    // Created without a parent; the layout in buildUi() adopts it. The code, the countdown and the
    // button stay blank here and get their contents from refresh().
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("qrLoginCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QStringLiteral("#qrLoginCard { background: white; border-radius: 16px; border: 1px solid %1; }")
                            .arg(QivTheme::border().name()));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);

    auto *title = new QLabel(QStringLiteral("Login Device Baru via QR"), card);
    title->setObjectName(QStringLiteral("titleText"));
    title->setFont(QivTheme::font(QivTheme::TextStyle::TitleMedium));
    column->addWidget(title);

    auto *explanation = new QLabel(
        QStringLiteral("Buat QR di sini, lalu scan dari device baru (mis. HP waiter) di layar Login — menggantikan "
                       "ketik email & password. QR berlaku 10 menit & sekali pakai."),
        card);
    explanation->setObjectName(QStringLiteral("explanationText"));
    explanation->setWordWrap(true);
    QivTheme::setRole(explanation, QivTheme::Role::Caption);
    column->addWidget(explanation);

    m_code = new QLabel(card);
    m_code->setObjectName(QStringLiteral("qrCode"));
    // The label is exactly as large as the rendered image, so the code is never scaled. Of the 220
    // pixels, 10 on each side are quiet zone, which leaves 200; a code 25 modules wide gets 8
    // pixels per module.
    m_code->setFixedSize(kCodeSize, kCodeSize);
    column->addWidget(m_code, 0, Qt::AlignHCenter);

    m_countdown = new QLabel(card);
    m_countdown->setObjectName(QStringLiteral("countdownText"));
    m_countdown->setAlignment(Qt::AlignCenter);
    m_countdown->setFont(QivTheme::textFont(12, QFont::DemiBold));
    column->addWidget(m_countdown);

    m_button = new QPushButton(card);
    m_button->setObjectName(QStringLiteral("generateButton"));
    m_button->setMinimumHeight(44);
    m_button->setCursor(Qt::PointingHandCursor);
    connect(m_button, &QPushButton::clicked, this, [this] { generate(); });
    column->addWidget(m_button);
    return card;
}

void QrPairingGenerateScreen::refresh()
{
    // Only the visible page changes with the user's role; a token and its running countdown are
    // left as they are.
    m_pages->setCurrentIndex(mayCreate(m_auth.currentUser()) ? 1 : 0);

    const bool showing = m_token.has_value();
    m_code->setVisible(showing);
    m_countdown->setVisible(showing);
    if (showing) {
        m_code->setPixmap(
            QPixmap::fromImage(QrCodeImage::render(LoginQrPayload::encode(*m_token), kCodeSize, kQuietMargin)));
        // The expired text appears when the server itself sends a life of zero or less, because
        // tick() drops the token before it redraws at zero.
        m_countdown->setText(
            m_expiresIn > 0 ? QStringLiteral("Berlaku %1s lagi").arg(m_expiresIn) : QStringLiteral("Kadaluarsa"));
        // The limit is inclusive: 21 seconds are still green, 20 are already in the error colour.
        const QColor colour = m_expiresIn <= kWarningSeconds ? QivTheme::error() : kGreen;
        m_countdown->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
    } else {
        m_code->clear();
    }

    m_button->setText(showing ? QStringLiteral("Buat QR Baru") : QStringLiteral("Buat QR"));
    m_button->setEnabled(!m_loading);
    // A running countdown calls refresh() during a request too, so the spinner is started only
    // when idle; starting it again would restart its interval.
    if (m_loading) {
        if (!m_spinner.isActive())
            m_spinner.start();
        m_button->setIcon(spinnerPixmap(m_spinnerAngle, QivTheme::onPrimary(), 18));
    } else {
        m_spinner.stop();
        m_button->setIcon(LoginIcons::icon(LoginIcons::Shape::QrCode, QivTheme::onPrimary()));
    }
}

// --- countdown -------------------------------------------------------------------

QCoro::Task<void> QrPairingGenerateScreen::generate()
{
    if (m_loading)
        co_return;
    // Set before the first suspension, so a second click during the request returns at the check
    // above.
    m_loading = true;
    refresh();

    QPointer<QrPairingGenerateScreen> self(this);
    // The copy lives in the coroutine frame, so the callback and what it captured last until the
    // request ends even if the page is destroyed meanwhile.
    const CreatePairing create = m_collaborators.createPairing;
    const std::optional<OrderedJson> answer = co_await create();
    if (!self)
        co_return;
    // Cleared for success and failure alike, so the button works again before the answer is
    // examined.
    m_loading = false;
    refresh();
    if (!answer) {
        // A code shown before keeps its countdown.
        QivSnackBar::show(this, QStringLiteral("Gagal membuat QR. Cek koneksi internet."), QivDialogType::error);
        co_return;
    }

    // Stopped while the state is replaced and started again at the end, so the new code gets a
    // full first interval. The old token goes even if the answer brings none.
    m_timer.stop();
    m_expiresIn = lifeOf(*answer);
    m_token.reset();
    // An answer that is not an object is treated like one without a token, so find() is only used
    // on an object.
    const auto token = answer->is_object() ? answer->find("token") : answer->end();
    if (token != answer->end() && token->is_string()) {
        m_token = JsonUtil::fromStd(token->get<std::string>());
    } else if (token != answer->end() && !token->is_null()) {
        // A token is only ever text; anything else would make a code that no device can redeem.
        QIV_DEBUG("QrLogin") << "token dari server bukan teks; QR tidak ditampilkan";
    }
    refresh();
    // Runs even without a usable token; the count then goes down with no code shown until tick()
    // stops it.
    m_timer.start();
}

void QrPairingGenerateScreen::tick()
{
    // The timer belongs to the page and dies with it, so a tick never lands on a closed page.
    --m_expiresIn;
    // From 1 the count drops to 0: the timer stops and the token is cleared before the redraw,
    // which therefore hides the code and the countdown.
    if (m_expiresIn <= 0) {
        m_timer.stop();
        m_token.reset();
    }
    refresh();
}

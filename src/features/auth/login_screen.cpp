/*
 * Signs an employee in by name and PIN, or an administrator by email and password, and hands over
 * to the next page through the collaborator callbacks. A stack holds the selection page and the
 * opening cash step; inside the selection page a second stack switches between wide, narrow and
 * administrator layouts. Changes in the auth provider lead to refreshFromAuth(), which rebuilds
 * the employee list and picks the layout. Sign-in runs in coroutines that can outlive the screen,
 * so each checks a guarded pointer after waiting before it touches a member.
 */
#include "features/auth/login_screen.h"

#include "cloud/api_sync_service.h"
#include "features/auth/admin_login_form.h"
#include "features/auth/device_name_dialog.h"
#include "features/auth/long_press_target.h"
#include "features/auth/opening_cash_step.h"
#include "features/auth/server_settings_dialog.h"
#include "providers/auth_provider.h"
#include "ui/widgets/brand_logo.h"
#include "ui/widgets/dialog_wait.h"
#include "ui/widgets/keypad_key.h"
#include "ui/widgets/qiv_combo_box.h"
#include "ui/widgets/qiv_dialog_type.h"
#include "ui/widgets/qiv_icons.h"
#include "ui/widgets/qiv_snack_bar.h"
#include "ui/widgets/qiv_theme.h"
#include "utils/log.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace {

// Serves both as the caption on the key and as the value onPinKey() compares with, so the pad and
// the handler must use this same constant.
const QString kLoginBackspace = QStringLiteral("⌫");
const QString kWrongPin = QStringLiteral("PIN salah. Coba lagi.");
// Runs from the top left corner to the bottom right and is shared by the wide, narrow and
// administrator pages. It is worked out during static initialisation, so the theme has to be
// usable that early.
const QString kGradient = QivTheme::css(
    QStringLiteral("qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 @primaryDeep, stop:1 @orderTypeBar)"));

// The colour is put into the rule before the theme expands it, so callers may pass a plain colour
// such as "white" or a theme token such as "@onPrimary/210". Plain text format keeps markup
// characters in a message from being rendered.
QLabel *text(const QString &value, qreal points, QFont::Weight weight, const QString &color, QWidget *parent)
{
    auto *label = new QLabel(value, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(QivTheme::textFont(points, weight));
    label->setStyleSheet(QivTheme::css(QStringLiteral("color: %1; background: transparent;").arg(color)));
    return label;
}

// The line of a message that comes and goes keeps its place, so the keys
// below never move under a finger that is already on its way.
void reserveMessageLine(QLabel *label)
{
    QSizePolicy policy = label->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    label->setSizePolicy(policy);
    // An empty label would reserve too little height, so one line of its font is the minimum. The
    // font must therefore be set before this call. A message that wraps to a second line can still
    // make the label grow.
    label->setMinimumHeight(label->fontMetrics().lineSpacing());
}

// The brand logo at a height; the brand word in white where the image is missing.
QLabel *logoImage(int height, QWidget *parent)
{
    auto *logo = new QLabel(parent);
    logo->setAlignment(Qt::AlignCenter);
    const QString asset = QString::fromLatin1(BrandLogo::kAsset);
    // Looks in the compiled-in resources first and then next to the executable; the brand word is
    // used when neither gives an image.
    QPixmap image(QStringLiteral(":/") + asset);
    if (image.isNull())
        image.load(QDir(QCoreApplication::applicationDirPath()).filePath(asset));
    if (!image.isNull()) {
        logo->setPixmap(image.scaledToHeight(height, Qt::SmoothTransformation));
        return logo;
    }
    logo->setText(QStringLiteral("Braxmoor"));
    logo->setFixedHeight(height);
    // The size follows the height with a floor of 6 points: a height of 32 gives 11.2 points and
    // 40 gives 14, while 10 would give 3.5 and is raised to 6.
    logo->setFont(QivTheme::displayFont(qMax(6.0, 0.35 * height), QFont::ExtraBold));
    logo->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    return logo;
}

// Draws a round badge with the first letter of the name in upper case, or "?" for an empty name.
// It is drawn at 64 pixels, twice the icon size the dropdown shows, which leaves detail for dense
// displays.
QIcon loginAvatar(const QString &name)
{
    const QString initial = name.isEmpty() ? QStringLiteral("?") : name.left(1).toUpper();
    QPixmap pixmap(64, 64);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QivTheme::primaryFill());
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(pixmap.rect());
    painter.setPen(QivTheme::primary());
    painter.setFont(QivTheme::textFont(22, QFont::Bold));
    painter.drawText(pixmap.rect(), Qt::AlignCenter, initial);
    return QIcon(pixmap);
}

// Reads a field as text whether it was sent as a string or a number: "7" and 7 both give "7".
// Anything else, such as a missing key, null, a boolean or a value that is not an object, gives an
// empty string.
QString jsonText(const OrderedJson &object, const char *key)
{
    // The key is checked first because the lookup below goes through a const object, which cannot
    // add a missing key.
    if (!object.is_object() || !object.contains(key))
        return {};
    const OrderedJson &value = object[key];
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_number_integer())
        return QString::number(value.get<qint64>());
    // Seventeen significant digits are enough to tell any two doubles apart, so no precision is
    // lost in the text.
    if (value.is_number())
        return QString::number(value.get<double>(), 'g', 17);
    return {};
}

// Started without waiting: the sign-in goes on while the name is sent.
QCoro::Task<> registerInBackground(LoginScreen::Collaborators collaborators, QString name)
{
    // The collaborators and the name are held by value in the coroutine, so the request can finish
    // after the screen has gone. Nobody waits for the result, so a failure is caught here and
    // logged.
    try {
        const QString id = co_await collaborators.deviceId();
        co_await collaborators.registerDeviceName(id, name);
    } catch (const std::exception &failure) {
        QIV_WARN("LoginScreen") << "Device name registration failed: " + QString::fromUtf8(failure.what());
    }
}

} // namespace

// The selection page is added to the stack first and the cash step second; setStep() depends on
// these positions, 0 and 1. The refresh comes last, because it fills widgets that buildSelection()
// creates.
LoginScreen::LoginScreen(AuthProvider &auth, Collaborators collaborators, QWidget *parent)
    : QWidget(parent), m_auth(auth), m_collaborators(std::move(collaborators))
{
    setObjectName(QStringLiteral("/login"));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    m_steps = new QStackedWidget(this);
    root->addWidget(m_steps);

    buildSelection();
    m_cashStep = new OpeningCashStep(m_steps);
    m_steps->addWidget(m_cashStep);
    connect(m_cashStep, &OpeningCashStep::openShiftRequested, this, &LoginScreen::handleOpenShift);
    connect(m_cashStep, &OpeningCashStep::backRequested, this, &LoginScreen::backToSelection);

    // Covers changes made outside this screen, such as a new user list. The first fill has to be
    // asked for directly below, since no signal has been sent yet.
    connect(&m_auth, &AuthProvider::changed, this, &LoginScreen::refreshFromAuth);
    refreshFromAuth();
}

LoginScreen::~LoginScreen() = default;

// --- building -------------------------------------------------------------------

void LoginScreen::buildSelection()
{
    auto *page = new QWidget(m_steps);
    // placeSelectionWidgets() compares against this name to tell that the PIN panel has not yet
    // been moved into a layout, so both places must change together.
    page->setObjectName(QStringLiteral("selectionStep"));
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    m_selection = new QStackedWidget(page);
    layout->addWidget(m_selection);
    m_steps->addWidget(page);

    // What both employee layouts show.
    m_pinPanel = new QWidget(page);
    m_pinPanel->setObjectName(QStringLiteral("pinPanel"));
    auto *column = new QVBoxLayout(m_pinPanel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    m_dropdown = new QivComboBox(m_pinPanel);
    m_dropdown->setObjectName(QStringLiteral("employeeDropdown"));
    m_dropdown->setPlaceholderText(QStringLiteral("Pilih nama kasir"));
    m_dropdown->setIconSize(QSize(32, 32));
    m_dropdown->setMinimumHeight(52);
    m_dropdown->setStyleSheet(QivTheme::css(
        QStringLiteral("QComboBox { background: white; border: 1px solid @border;"
                       " border-radius: @radiusCard; padding: 6px 36px 6px 12px; color: @textOnSurface; }")));
    // activated() is sent for a choice made by the user, not for an index set in code, so
    // refilling the list does not select anybody. The item's data carries the user id, because two
    // employees may share a name.
    connect(m_dropdown, &QComboBox::activated, this,
        [this](int index) { selectUser(m_dropdown->itemData(index).toString()); });
    column->addWidget(m_dropdown);

    auto *dots = new QHBoxLayout;
    dots->setSpacing(16);
    dots->addStretch(1);
    // One dot for each PIN digit; redrawPin() fills them from the left.
    for (int i = 0; i < kPinLength; ++i) {
        auto *dot = new QLabel(m_pinPanel);
        dot->setObjectName(QStringLiteral("pinDot%1").arg(i));
        dot->setFixedSize(18, 18);
        dots->addWidget(dot);
        m_dots.append(dot);
    }
    dots->addStretch(1);
    column->addLayout(dots);

    m_pinErrorLabel = text(QString(), 12, QFont::Medium, QivTheme::error().name(), m_pinPanel);
    m_pinErrorLabel->setObjectName(QStringLiteral("pinErrorLabel"));
    m_pinErrorLabel->setAlignment(Qt::AlignCenter);
    reserveMessageLine(m_pinErrorLabel);
    column->addWidget(m_pinErrorLabel);

    // The pad is built once and moves between the layouts as part of the PIN panel.
    m_pad = buildPinPad(1.3);
    auto *padRow = new QHBoxLayout;
    padRow->addStretch(1);
    // The high stretch factor lets the pad grow to its maximum width before the side stretches
    // take the rest and centre it.
    padRow->addWidget(m_pad, 100);
    padRow->addStretch(1);
    column->addLayout(padRow);

    m_widePage = buildWide();
    m_narrowPage = buildNarrow();
    m_adminPage = buildAdminPage();
    m_selection->addWidget(m_widePage);
    m_selection->addWidget(m_narrowPage);
    m_selection->addWidget(m_adminPage);

    // This target belongs to no layout; placeSelectionWidgets() sizes it and moves it to the top
    // right corner. A long press there opens the server settings.
    m_settingsTarget = new LongPressTarget(64, page);
    connect(m_settingsTarget, &LongPressTarget::longPressed, this, [this] { showSettingsDialog(); });
}

// Returns the pad without a parent; the row layout it is added to gives it one.
QWidget *LoginScreen::buildPinPad(qreal keyAspect)
{
    auto *pad = new QWidget;
    pad->setObjectName(QStringLiteral("pinPad"));
    pad->setMaximumWidth(300);
    auto *grid = new QGridLayout(pad);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(10);
    // Three keys to a row, so the last row holds the fingerprint key at index 9, "0" at 10 and
    // backspace at 11.
    const QStringList keys
        = { "1", "2", "3", "4", "5", "6", "7", "8", "9", QStringLiteral("fingerprint"), "0", kLoginBackspace };
    for (int i = 0; i < keys.size(); ++i) {
        const QString key = keys.at(i);
        KeypadKey *button = nullptr;
        if (key == QLatin1String("fingerprint")) {
            // Shown for the look of a familiar pad; there is no fingerprint reader.
            button = new KeypadKey(KeypadKey::Kind::PinDigit, QString(), pad);
            button->setObjectName(QStringLiteral("key_fingerprint"));
            button->setIcon(QivIcons::icon(QivIcons::Shape::Fingerprint, QivTheme::textFaint(), 26));
            button->setIconSize(QSize(26, 26));
            button->setEnabled(false);
        } else {
            const bool isBackspace = key == kLoginBackspace;
            button = new KeypadKey(isBackspace ? KeypadKey::Kind::PinBackspace : KeypadKey::Kind::PinDigit, key, pad);
            button->setObjectName(isBackspace ? QStringLiteral("key_backspace") : QStringLiteral("key_%1").arg(key));
            // Captured by value, since the loop's key no longer exists when the click arrives.
            connect(button, &QPushButton::clicked, this, [this, key] { onPinKey(key); });
        }
        // The key height comes from a nominal width of 80 divided by the aspect: 80 / 1.3 is 61.5,
        // rounded to 62. It is a minimum, so keys may grow taller.
        button->setMinimumHeight(qRound(80 / keyAspect));
        grid->addWidget(button, i / 3, i % 3);
    }
    return pad;
}

// Puts the sign-in column on the left and the promotional panel on the right, sharing the width 4
// to 6. The PIN panel is not added here: the page offers an empty slot, which
// placeSelectionWidgets() fills when this layout is chosen.
QWidget *LoginScreen::buildWide()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("wideLayout"));
    auto *row = new QHBoxLayout(page);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto *left = new QWidget(page);
    left->setObjectName(QStringLiteral("wideLeft"));
    left->setAttribute(Qt::WA_StyledBackground);
    left->setStyleSheet(QStringLiteral("QWidget#wideLeft { background: white; }"));
    auto *leftColumn = new QVBoxLayout(left);
    leftColumn->setContentsMargins(40, 32, 40, 24);
    leftColumn->setSpacing(8);
    leftColumn->addStretch(1);
    leftColumn->addWidget(text(
        QStringLiteral("Selamat datang kembali!"), 22, QFont::Bold, QivTheme::hex(QivTheme::textOnSurface()), left));
    leftColumn->addWidget(text(QStringLiteral("Pilih nama karyawan dan masukkan PIN untuk\nmelanjutkan ke sistem"), 11,
        QFont::Normal, QivTheme::textSecondary().name(), left));
    leftColumn->addSpacing(12);
    auto *slot = new QVBoxLayout;
    leftColumn->addLayout(slot);
    leftColumn->addStretch(1);
    // The slot is found again through this property, under the same name as in the narrow page, so
    // one piece of code can serve both.
    page->setProperty("slotLayout", QVariant::fromValue(static_cast<QObject *>(slot)));
    row->addWidget(left, 4);

    auto *right = new QWidget(page);
    right->setObjectName(QStringLiteral("wideRight"));
    right->setAttribute(Qt::WA_StyledBackground);
    right->setStyleSheet(QStringLiteral("QWidget#wideRight { background: %1; }").arg(kGradient));
    auto *rightColumn = new QVBoxLayout(right);
    rightColumn->setContentsMargins(48, 40, 48, 40);
    rightColumn->setSpacing(10);
    rightColumn->addStretch(1);
    rightColumn->addWidget(text(QStringLiteral("Kelola usaha\nlebih mudah"), 30, QFont::ExtraBold, "white", right));
    rightColumn->addWidget(
        text(QStringLiteral("Sistem kasir modern untuk\nbisnis Anda."), 14, QFont::Normal, "@onPrimary/210", right));
    rightColumn->addSpacing(18);
    auto *featuresRow = new QHBoxLayout;
    auto *features = new QVBoxLayout;
    features->setSpacing(14);
    // The captions are UTF-8 literals with emoji, which is why they are decoded with fromUtf8()
    // below.
    const struct
    {
        const char *icon;
        const char *title;
        const char *description;
    } lines[] = { { "📊", "Laporan real-time", "Pantau penjualan setiap saat" },
        { "📦", "Kelola stok mudah", "Stok aman, bisnis lancar" }, { "👥", "Multi pengguna", "Kelola tim dengan aman" } };
    for (const auto &line : lines) {
        auto *item = new QHBoxLayout;
        auto *icon = text(QString::fromUtf8(line.icon), 16, QFont::Normal, "white", right);
        icon->setAlignment(Qt::AlignCenter);
        icon->setFixedSize(42, 42);
        icon->setStyleSheet(QivTheme::css(QStringLiteral("background: @onPrimary/40; border-radius: 10px;")));
        item->addWidget(icon);
        auto *words = new QVBoxLayout;
        words->setSpacing(0);
        words->addWidget(text(QString::fromUtf8(line.title), 13, QFont::Bold, "white", right));
        words->addWidget(text(QString::fromUtf8(line.description), 11, QFont::Normal, "@onPrimary/190", right));
        item->addLayout(words, 1);
        features->addLayout(item);
    }
    featuresRow->addLayout(features, 1);
    auto *logoCard = new QFrame(right);
    logoCard->setObjectName(QStringLiteral("logoCard"));
    logoCard->setFixedSize(140, 140);
    logoCard->setStyleSheet(QStringLiteral("QFrame#logoCard { background: white; border-radius: 24px; }"));
    auto *logoLayout = new QVBoxLayout(logoCard);
    auto *brand = new BrandLogo(98, logoCard);
    if (!brand->showsImage())
        brand->setFont(QivTheme::displayFont(15, QFont::ExtraBold));
    logoLayout->addWidget(brand);
    featuresRow->addWidget(logoCard, 0, Qt::AlignVCenter);
    rightColumn->addLayout(featuresRow);
    rightColumn->addStretch(1);
    row->addWidget(right, 6);
    return page;
}

// Stacks the logo and heading on the gradient above a white sheet. The sheet scrolls and takes the
// remaining height, so the pad can be reached on a low screen. Its slot is filled in the same way
// as the wide one.
QWidget *LoginScreen::buildNarrow()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("narrowLayout"));
    page->setAttribute(Qt::WA_StyledBackground);
    page->setStyleSheet(QStringLiteral("QWidget#narrowLayout { background: %1; }").arg(kGradient));
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 24, 0, 0);
    column->setSpacing(12);
    column->addWidget(logoImage(32, page), 0, Qt::AlignHCenter);
    auto *heading = text(QStringLiteral("Pilih Karyawan :"), 16, QFont::Bold, "white", page);
    heading->setAlignment(Qt::AlignCenter);
    column->addWidget(heading);

    auto *scroll = new QScrollArea(page);
    scroll->setObjectName(QStringLiteral("narrowSheet"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("QScrollArea#narrowSheet { background: white; border-top-left-radius: 28px;"
                                         " border-top-right-radius: 28px; }"));
    auto *sheet = new QWidget;
    sheet->setObjectName(QStringLiteral("narrowSheetBody"));
    sheet->setStyleSheet(QStringLiteral("QWidget#narrowSheetBody { background: white; }"));
    auto *sheetColumn = new QVBoxLayout(sheet);
    sheetColumn->setContentsMargins(24, 24, 24, 16);
    auto *slot = new QVBoxLayout;
    sheetColumn->addLayout(slot);
    sheetColumn->addStretch(1);
    auto *footer = text(
        QStringLiteral("🛡  Data Anda aman & terenkripsi"), 11, QFont::Normal, QivTheme::textFaint().name(), sheet);
    footer->setAlignment(Qt::AlignCenter);
    sheetColumn->addWidget(footer);
    scroll->setWidget(sheet);
    column->addWidget(scroll, 1);
    page->setProperty("slotLayout", QVariant::fromValue(static_cast<QObject *>(slot)));
    return page;
}

// Holds the administrator form in a centred card of limited width. The scroll area and its holder
// are made transparent, since either one painting its own background would cover the gradient of
// the page.
QWidget *LoginScreen::buildAdminPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("adminPage"));
    page->setAttribute(Qt::WA_StyledBackground);
    page->setStyleSheet(QStringLiteral("QWidget#adminPage { background: %1; }").arg(kGradient));
    auto *outer = new QVBoxLayout(page);
    auto *scroll = new QScrollArea(page);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    auto *holder = new QWidget;
    holder->setObjectName(QStringLiteral("adminHolder"));
    holder->setStyleSheet(QStringLiteral("QWidget#adminHolder { background: transparent; }"));
    auto *centre = new QGridLayout(holder);
    auto *card = new QFrame(holder);
    card->setObjectName(QStringLiteral("adminCard"));
    card->setMaximumWidth(460);
    card->setStyleSheet(QivTheme::css(QStringLiteral("QFrame#adminCard { background: @onPrimary/30;"
                                                     " border: 1px solid @onPrimary/70; border-radius: 24px; }")));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(36, 28, 36, 24);
    column->setSpacing(16);
    column->addWidget(logoImage(40, card), 0, Qt::AlignHCenter);
    // The cloud pointer is passed on as it is and may be null; showSettingsDialog() checks it for
    // the same reason.
    m_adminForm = new AdminLoginForm(m_auth, m_collaborators.cloud, card);
    // The signal's strings are references, but handleAdminLogin() takes its parameters by value,
    // so they stay valid while the coroutine is suspended. The returned task is dropped and the
    // sign-in carries on by itself.
    connect(m_adminForm, &AdminLoginForm::submitRequested, this,
        [this](const QString &email, const QString &password) { handleAdminLogin(email, password); });
    column->addWidget(m_adminForm);
    centre->addWidget(card, 0, 0, Qt::AlignCenter);
    scroll->setWidget(holder);
    outer->addWidget(scroll);
    return page;
}

// --- state to views --------------------------------------------------------------

QList<User> LoginScreen::employees() const
{
    // Leaves out users with the Staff role, so they are neither offered in the dropdown nor
    // accepted by selectUser(). A till whose users all have that role counts as having no
    // employees.
    QList<User> list;
    for (const User &user : m_auth.users()) {
        if (user.role != UserRoles::Staff)
            list.append(user);
    }
    return list;
}

// The administrator form appears after a server change that cleared the token, even if employees
// are known, and also when there is nobody to choose from.
bool LoginScreen::showsAdminForm() const
{
    return m_cloudSignInRequired || employees().isEmpty();
}

// Brings the whole selection page in line with the auth provider. The chosen employee is kept
// while the id is still in the list and dropped otherwise, which then lets schedulePreselection()
// pick another.
void LoginScreen::refreshFromAuth()
{
    const QList<User> list = employees();
    if (m_selectedUser) {
        const bool stillListed
            = std::any_of(list.begin(), list.end(), [this](const User &user) { return user.id == m_selectedUser->id; });
        if (!stillListed)
            m_selectedUser.reset();
    }
    {
        // Keeps the dropdown from announcing the changes while it is emptied and refilled. The
        // braces end the block before the other widgets are updated.
        const QSignalBlocker blocker(m_dropdown);
        m_dropdown->clear();
        for (const User &user : list)
            m_dropdown->addItem(loginAvatar(user.name), user.name, user.id);
        // An index of -1 selects nothing and brings up the placeholder text.
        m_dropdown->setCurrentIndex(m_selectedUser ? m_dropdown->findData(m_selectedUser->id) : -1);
    }
    placeSelectionWidgets();
    schedulePreselection();
    redrawPin();
}

// Chooses the first employee when none is chosen, but on the next turn of the event loop instead
// of inside the current refresh. The flag keeps several refreshes in a row from queuing more than
// one timer.
void LoginScreen::schedulePreselection()
{
    if (m_preselectionScheduled || m_selectedUser || employees().isEmpty())
        return;
    m_preselectionScheduled = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the checks, so that a later refresh can schedule again even if this run
        // selects nobody. The state is read afresh because the list or the selection may have
        // changed since the timer was set.
        m_preselectionScheduled = false;
        const QList<User> list = employees();
        if (m_selectedUser || list.isEmpty())
            return;
        selectUser(list.first().id);
    });
}

// Chooses between the administrator form and the two employee layouts, and moves the single PIN
// panel into the one that is shown. It runs on every refresh, resize and show, so it must be
// harmless to repeat.
void LoginScreen::placeSelectionWidgets()
{
    if (showsAdminForm()) {
        // Until a layout takes it, the PIN panel must not float over the form.
        if (!m_pinPanel->parentWidget() || m_pinPanel->parentWidget()->objectName() == QLatin1String("selectionStep"))
            m_pinPanel->hide();
        m_selection->setCurrentWidget(m_adminPage);
        m_adminForm->refresh();
    } else {
        QWidget *target = isWideLayout() ? m_widePage : m_narrowPage;
        auto *slot = qobject_cast<QVBoxLayout *>(target->property("slotLayout").value<QObject *>());
        // Adding the panel to a slot also takes it out of the other one. The index check skips
        // this when it is already there, so resizing within one layout does not rebuild anything.
        if (slot && slot->indexOf(m_pinPanel) < 0)
            slot->addWidget(m_pinPanel);
        // Needed after a move, since a new parent hides the widget, and after the administrator
        // branch has hidden it.
        m_pinPanel->show();
        m_selection->setCurrentWidget(target);
    }
    // The corner target is 64 pixels square in the wide layout and 56 otherwise. On a screen 1000
    // wide the wide one starts at x = 936, flush with the right edge.
    const int side = isWideLayout() ? 64 : 56;
    m_settingsTarget->setFixedSize(side, side);
    m_settingsTarget->move(width() - side, 0);
    // It overlaps the page stack, so it has to lie on top to receive the press.
    m_settingsTarget->raise();
}

// Draws the dots and the message from m_pin and m_pinError, so those are changed first. With three
// digits typed, dots 0 to 2 take the primary colour. Hiding the message does not shift the keys,
// because its line stays reserved.
void LoginScreen::redrawPin()
{
    for (int i = 0; i < m_dots.size(); ++i) {
        const bool filled = i < m_pin.size();
        m_dots[i]->setProperty("filled", filled);
        m_dots[i]->setStyleSheet(filled
                ? QStringLiteral("background: %1; border-radius: 9px;").arg(QivTheme::primary().name())
                : QivTheme::css(QStringLiteral("background: @border; border-radius: 9px;")));
    }
    m_pinErrorLabel->setText(m_pinError.value_or(QString()));
    m_pinErrorLabel->setVisible(m_pinError.has_value());
}

// Index 1 is the cash step and 0 the selection page, in the order the constructor added them. The
// cash step gets the focus so that typing goes there.
void LoginScreen::setStep(FlowStep step)
{
    m_step = step;
    m_steps->setCurrentIndex(step == FlowStep::cashInput ? 1 : 0);
    if (step == FlowStep::cashInput)
        m_cashStep->setFocus();
}

void LoginScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeSelectionWidgets();
}

// The size may have been settled while the screen was hidden, so the layout is chosen again at the
// moment it appears.
void LoginScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    placeSelectionWidgets();
}

// --- employee and PIN ---------------------------------------------------------------

void LoginScreen::selectUser(const QString &userId)
{
    // An id that is not among the employees changes nothing. For a match, the digits and the
    // message are cleared, so a PIN begun for one employee is not carried over to the next.
    for (const User &user : employees()) {
        if (user.id != userId)
            continue;
        m_selectedUser = user;
        m_pin.clear();
        m_pinError.reset();
        const QSignalBlocker blocker(m_dropdown);
        m_dropdown->setCurrentIndex(m_dropdown->findData(user.id));
        redrawPin();
        return;
    }
}

// Handles a digit or backspace and starts the sign-in once the PIN is complete. Keys are ignored
// while a check is running, so the dots keep showing the PIN being checked. Any accepted key
// removes the previous message.
void LoginScreen::onPinKey(const QString &key)
{
    if (m_isProcessing)
        return;
    if (key == kLoginBackspace) {
        if (!m_pin.isEmpty())
            m_pin.chop(1);
    } else if (m_pin.size() < kPinLength) {
        m_pin.append(key);
    }
    m_pinError.reset();
    redrawPin();
    if (m_pin.size() == kPinLength)
        handlePinLogin();
}

// Checks the PIN and then decides where to go by the state of the shift. A wrong PIN clears the
// entry and leaves the employee selected, so the next attempt needs the digits alone.
QCoro::Task<> LoginScreen::handlePinLogin()
{
    if (m_isProcessing || !m_selectedUser || m_pin.size() < kPinLength)
        co_return;
    // Set before the first wait, so a second call that arrives meanwhile returns at the guard
    // above.
    m_isProcessing = true;
    // Copies are taken because a refresh during the wait may drop m_selectedUser; the user being
    // checked must stay the same until the answer arrives.
    const User user = *m_selectedUser;
    const QString pin = m_pin;
    const QPointer<LoginScreen> self(this);
    const bool accepted = co_await m_auth.loginSelectedUser(user, pin);
    if (!self)
        co_return;
    // Reset as soon as the answer is in and before any branch, so that neither a wrong PIN nor
    // another person's open shift leaves the pad blocked.
    m_isProcessing = false;

    if (!accepted) {
        m_pin.clear();
        m_pinError = kWrongPin;
        redrawPin();
        co_return;
    }
    QIV_DEBUG("LoginScreen") << "PIN verified for user: " + user.name;
    // The order matters: the user's route through an open or stale shift is settled before another
    // employee's shift is looked at, and the cash step is reached when none of the three applies.
    if (m_auth.isShiftOpenToday()) {
        QIV_DEBUG("LoginScreen") << "Shift already open. Navigating to PostLoginSyncScreen.";
        m_collaborators.toPostLogin(false);
    } else if (m_auth.hasStaleShift()) {
        QIV_DEBUG("LoginScreen") << "Stale shift detected. Forcing close-shift screen.";
        m_collaborators.toPostLogin(false);
    } else if (const std::optional<QString> holder = m_auth.openShiftOfAnother()) {
        // A new shift here would replace the open one with its cash: its
        // holder closes it first.
        QIV_DEBUG("LoginScreen") << "Shift of another employee still open: " + *holder;
        m_pin.clear();
        m_pinError = QStringLiteral("Shift milik %1 belum ditutup. Tutup dulu.").arg(*holder);
        redrawPin();
    } else {
        // The entry is emptied before the change of step, so no filled dots are waiting if the
        // user comes back.
        m_pin.clear();
        m_pinError.reset();
        redrawPin();
        setStep(FlowStep::cashInput);
    }
}

// Returns from the cash step with the employee still selected. The PIN has to be typed again
// before the cash step can be reached.
void LoginScreen::backToSelection()
{
    m_pin.clear();
    redrawPin();
    setStep(FlowStep::selection);
}

// The shift is opened before leaving, so the next page starts with it already in place.
void LoginScreen::handleOpenShift(double amount)
{
    m_auth.openShift(amount);
    m_collaborators.toPostLogin(false);
}

// --- administrator sign-in ------------------------------------------------------------

QCoro::Task<> LoginScreen::handleAdminLogin(QString email, QString password)
{
    // The screen may be closed while the server answers, so this pointer is checked after each
    // wait.
    const QPointer<LoginScreen> self(this);
    const bool signedIn = co_await m_auth.login(email, password);
    if (!self || !signedIn)
        co_return;
    // Asked when no device name has been confirmed. Skipping the question does not stop the
    // sign-in, which goes on to the outlets either way.
    if (!m_auth.deviceNameConfirmed()) {
        co_await showDeviceNameDialog();
        if (!self)
            co_return;
    }
    // The number of outlets decides the next page: with two or more the user chooses, a single one
    // is opened directly, and with none the flow goes straight to the post-login page.
    const QList<OrderedJson> outlets = m_auth.outlets();
    if (outlets.size() >= 2) {
        m_collaborators.toOutletSelection(outlets);
        co_return;
    }
    if (outlets.size() == 1) {
        // The id may be a number or a string in the outlet data and jsonText() accepts both. A
        // missing name becomes an empty string.
        m_collaborators.toOutletSwitch(jsonText(outlets.first(), "id"), jsonText(outlets.first(), "name"));
        co_return;
    }
    m_collaborators.toPostLogin(true);
}

// Asks for the device name and returns once the dialog is closed, without waiting for the name to
// be sent. It can end early at either wait if the screen has gone.
QCoro::Task<> LoginScreen::showDeviceNameDialog()
{
    const QPointer<LoginScreen> self(this);
    const QString suggested = co_await m_collaborators.suggestedDeviceName();
    if (!self)
        co_return;
    // The dialog is tracked as well as the screen, because it may be destroyed during the wait
    // below.
    const QPointer<DeviceNameDialog> dialog = new DeviceNameDialog(this, suggested);
    // open() returns at once, so the event loop keeps running and the coroutine waits for the end
    // of the dialog instead of blocking.
    dialog->open();
    co_await DialogWait::finished(dialog);
    if (!dialog)
        co_return;
    // The answer is copied out before the dialog is scheduled for deletion.
    const std::optional<QString> name = dialog->answer();
    dialog->deleteLater();
    // No answer means the question was skipped, and an empty one that nothing but spaces was
    // entered; neither is sent.
    if (!self || !name || name->isEmpty())
        co_return;
    registerInBackground(m_collaborators, *name);
}

ServerSettingsDialog *LoginScreen::settingsDialog() const
{
    return m_settingsDialog.data();
}

// Returns the dialog now open, or null where none may be shown: during the cash step, or without a
// cloud service. A second long press gets the existing dialog back, so two cannot be stacked.
ServerSettingsDialog *LoginScreen::showSettingsDialog()
{
    if (m_step != FlowStep::selection)
        return nullptr;
    if (m_settingsDialog)
        return m_settingsDialog;
    if (!m_collaborators.cloud)
        return nullptr;
    auto *dialog = new ServerSettingsDialog(this, *m_collaborators.cloud);
    // The dialog deletes itself on closing, and the check above relies on m_settingsDialog turning
    // null at that point.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_settingsDialog = dialog;
    connect(dialog, &ServerSettingsDialog::saved, this, [this](const ServerAddress::Outcome &outcome) {
        // A cleared token means the cloud no longer knows this till's session, so the flag brings
        // up the administrator form even though employees are still listed.
        if (outcome.tokenCleared) {
            m_cloudSignInRequired = true;
            QivSnackBar::show(
                this, QStringLiteral("Server diganti. Masuk kembali dengan akun pemilik."), QivDialogType::warning);
        }
        // The users are reloaded before the page is rebuilt from them. The refresh is called
        // directly so that the flag set above takes effect whether or not the reload reports a
        // change.
        m_auth.reloadUsers();
        refreshFromAuth();
    });
    dialog->open();
    return dialog;
}

/*
 * Builds the sheet that opens a billing session on one unit and hands the cashier's choices to
 * BillingSessionService. The product box, the mode tiles and the stepper change m_selected, m_mode
 * or m_minutes and then call redraw(), which sets the widgets from those members. start() turns
 * the same members and the typed name into the arguments of startSession(). On success it closes
 * the sheet and runs the grid's reload; on failure the sheet stays open with a notice. build() has
 * to run before the first selectProduct(), because redraw() uses the widgets it creates.
 */
#include "features/billing/start_session_sheet.h"

#include "billing/billing_session_service.h"
#include "features/billing/billing_formats.h"
#include "features/billing/billing_icons.h"
#include "features/billing/billing_sheet_parts.h"
#include "ui/widgets/qiv_combo_box.h"
#include "ui/widgets/qiv_dialog_type.h"
#include "ui/widgets/qiv_snack_bar.h"
#include "ui/widgets/qiv_theme.h"
#include "utils/log.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

QLabel *startSheetCaption(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(QivTheme::textFont(12, QFont::DemiBold));
    QivTheme::setRole(label, QivTheme::Role::Caption);
    return label;
}

// The rate is rounded to whole rupiah for display, so 12500.5 reads Rp12501. hourlyRate() and the
// package price keep working with the unrounded value.
QString startSheetProductLabel(const BillingProductRecord &product)
{
    return QStringLiteral("%1 — Rp%2/jam").arg(product.name).arg(qint64(std::round(product.hourlyRate)));
}

} // namespace

StartSessionSheet::StartSessionSheet(
    QWidget *context, BillingUnit unit, QList<BillingProductRecord> products, Actions actions)
    : QivModalBarrier(context), m_unit(std::move(unit)), m_products(std::move(products)), m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("startSessionSheet"));
    // These rules find their widgets by object name, so startSheetCard, startButton and
    // quickStartButton must read the same here and in build().
    setStyleSheet(QivTheme::css(QStringLiteral("QFrame#startSheetCard { background: white;"
                                               " border-radius: @radiusSheet; }"
                                               "QPushButton#startButton { background: @primary; color: white;"
                                               " border-radius: @radiusCard; font-weight: 600; }"
                                               "QPushButton#startButton:disabled { background: @primaryMuted; }"
                                               "QPushButton#quickStartButton { background: @orangeTint;"
                                               " color: @orangeDeep; border: 1px solid @orangeBorder;"
                                               " border-radius: @radiusButton; font-weight: 600; }"
                                               "QPushButton#quickStartButton:disabled { color: @textFaint;"
                                               " border-color: @border; background: @surfaceMuted; }")));
    build();
    // Takes over the first product's default length, if it has a usable one, and makes the first
    // redraw().
    selectProduct(0);
}

// Gives 0 when no valid product is selected, so a price shows as zero instead of the list being
// read out of range.
double StartSessionSheet::hourlyRate() const
{
    if (m_selected < 0 || m_selected >= m_products.size())
        return 0;
    return m_products.at(m_selected).hourlyRate;
}

double StartSessionSheet::packagePreview() const
{
    // Dividing by 60.0 keeps part hours: 90 minutes at 20000 an hour give 1.5 * 20000 = 30000,
    // where integer division would give 20000.
    return m_minutes / 60.0 * hourlyRate();
}

// Without a usable default, redraw() hides the quick start button and selectProduct() leaves the
// current length alone.
std::optional<int> StartSessionSheet::defaultMinutes() const
{
    if (m_selected < 0 || m_selected >= m_products.size())
        return std::nullopt;
    const std::optional<qint64> minutes = m_products.at(m_selected).defaultDurationMinutes;
    // A zero or negative default would start a package that is over at once.
    if (!minutes || *minutes <= 0 || *minutes > std::numeric_limits<int>::max())
        return std::nullopt;
    // The checks above leave 1 up to the largest int, so narrowing from qint64 loses nothing.
    return int(*minutes);
}

// Creates the widgets once and connects them. The stepper text, the quick start text and the
// duration caption stay empty here, because redraw() writes them from the current state.
void StartSessionSheet::build()
{
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("startSheetCard"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(20, 16, 20, 18);
    column->setSpacing(10);

    auto *titleRow = new QHBoxLayout;
    auto *title = new QLabel(QStringLiteral("Mulai Sesi — %1").arg(m_unit.name), card);
    title->setObjectName(QStringLiteral("sheetTitle"));
    title->setFont(QivTheme::textFont(16, QFont::Bold));
    title->setWordWrap(true);
    titleRow->addWidget(title, 1);
    titleRow->addWidget(BillingSheetParts::closeButton(this, card), 0, Qt::AlignTop);
    column->addLayout(titleRow);

    column->addWidget(startSheetCaption(QStringLiteral("Produk Layanan"), card));
    m_productBox = new QivComboBox(card);
    m_productBox->setObjectName(QStringLiteral("productBox"));
    for (const BillingProductRecord &product : std::as_const(m_products))
        m_productBox->addItem(startSheetProductLabel(product));
    // Connected after the box is filled: adding the first item already changes the current index,
    // and selectProduct() would then call redraw() while the tiles and buttons are still null.
    connect(m_productBox, &QComboBox::currentIndexChanged, this, [this](int index) { selectProduct(index); });
    column->addWidget(m_productBox);

    column->addWidget(startSheetCaption(QStringLiteral("Mode Sesi"), card));
    auto *tiles = new QHBoxLayout;
    tiles->setSpacing(10);
    m_openTile = modeTile(QStringLiteral("bebas"), QStringLiteral("Main Bebas"), int(BillingIcons::Shape::Play));
    m_packageTile
        = modeTile(QStringLiteral("paket"), QStringLiteral("Paket Waktu"), int(BillingIcons::Shape::Hourglass));
    tiles->addWidget(m_openTile);
    tiles->addWidget(m_packageTile);
    column->addLayout(tiles);

    m_durationSection = new QWidget(card);
    auto *duration = new QVBoxLayout(m_durationSection);
    duration->setContentsMargins(0, 0, 0, 0);
    duration->setSpacing(8);
    duration->addWidget(startSheetCaption(QStringLiteral("Durasi"), m_durationSection));
    m_quickStart = new QPushButton(m_durationSection);
    m_quickStart->setObjectName(QStringLiteral("quickStartButton"));
    m_quickStart->setIcon(BillingIcons::icon(BillingIcons::Shape::Flash, QivTheme::amber(), 18));
    m_quickStart->setMinimumHeight(44);
    // In a dialog an auto-default button can be pressed by Enter, so Enter in the customer field
    // could start a session. The other large buttons switch this off too.
    m_quickStart->setAutoDefault(false);
    connect(m_quickStart, &QPushButton::clicked, this, [this] {
        // Reads the default at the click, so it follows the product selected at that moment. It
        // leaves m_minutes alone: with the stepper on 90 and a default of 60, this button starts
        // 60 minutes.
        if (const std::optional<int> minutes = defaultMinutes())
            start(*minutes);
    });
    duration->addWidget(m_quickStart);
    m_durationCaption = new QLabel(m_durationSection);
    m_durationCaption->setObjectName(QStringLiteral("durationCaption"));
    QivTheme::setRole(m_durationCaption, QivTheme::Role::Caption);
    duration->addWidget(m_durationCaption);
    auto *stepper = new QHBoxLayout;
    m_minus = BillingSheetParts::stepButton(QStringLiteral("−"), QStringLiteral("minusButton"), m_durationSection);
    m_plus = BillingSheetParts::stepButton(QStringLiteral("+"), QStringLiteral("plusButton"), m_durationSection);
    m_stepperText = new QLabel(m_durationSection);
    m_stepperText->setObjectName(QStringLiteral("stepperText"));
    m_stepperText->setAlignment(Qt::AlignCenter);
    m_stepperText->setFont(QivTheme::textFont(14, QFont::Bold));
    connect(m_minus, &QPushButton::clicked, this, [this] { step(-kStepMinutes); });
    connect(m_plus, &QPushButton::clicked, this, [this] { step(kStepMinutes); });
    stepper->addWidget(m_minus);
    stepper->addWidget(m_stepperText, 1);
    stepper->addWidget(m_plus);
    duration->addLayout(stepper);
    column->addWidget(m_durationSection);

    column->addWidget(startSheetCaption(QStringLiteral("Nama Pelanggan (opsional)"), card));
    m_customer = new QLineEdit(card);
    m_customer->setObjectName(QStringLiteral("customerField"));
    m_customer->setPlaceholderText(QStringLiteral("Contoh: Budi"));
    m_customer->setMaxLength(100);
    m_customer->setMinimumHeight(40);
    column->addWidget(m_customer);

    m_startButton = new QPushButton(QStringLiteral("Mulai Sesi"), card);
    m_startButton->setObjectName(QStringLiteral("startButton"));
    m_startButton->setMinimumHeight(48);
    m_startButton->setAutoDefault(false);
    // The spinner sits in a layout inside the button itself, over the place of the label, which is
    // why redraw() empties the text while busy.
    auto *spinnerRow = new QHBoxLayout(m_startButton);
    m_startSpinner = new QProgressBar(m_startButton);
    // An equal minimum and maximum turn the bar into a moving indicator without a percentage.
    m_startSpinner->setRange(0, 0);
    m_startSpinner->setTextVisible(false);
    m_startSpinner->setFixedSize(64, 6);
    m_startSpinner->hide();
    spinnerRow->addWidget(m_startSpinner, 0, Qt::AlignCenter);
    connect(m_startButton, &QPushButton::clicked, this, [this] { start(m_minutes); });
    column->addWidget(m_startButton);

    setMaxCardWidth(520);
    setCard(card);
}

// Makes one of the two mode tiles. The icon comes as an int and is cast back to
// BillingIcons::Shape here, which keeps that type out of the header. The tile has no parent yet
// and gets one from the layout it is put in.
QPushButton *StartSessionSheet::modeTile(const QString &mode, const QString &label, int icon)
{
    auto *tile = new QPushButton(label);
    tile->setObjectName(mode == QLatin1String("paket") ? QStringLiteral("packageTile") : QStringLiteral("openTile"));
    tile->setCheckable(true);
    tile->setAutoDefault(false);
    tile->setMinimumHeight(52);
    tile->setIcon(BillingIcons::icon(BillingIcons::Shape(icon), QivTheme::primary(), 18));
    tile->setStyleSheet(
        QivTheme::css(
            QStringLiteral("QPushButton { background: @surfaceMuted; border: 1px solid %1; border-radius: 12px;"
                           " font-weight: 600; color: %2; }"
                           "QPushButton:checked { background: @primaryFill; border: 2px solid %3; color: %3; }"))
            .arg(QivTheme::border().name(), QivTheme::textOnSurface().name(), QivTheme::primary().name()));
    // A click on a checkable button flips it, so clicking the tile already chosen would clear it.
    // setMode() ends in redraw(), which sets both tiles again from m_mode.
    connect(tile, &QPushButton::clicked, this, [this, mode] { setMode(mode); });
    return tile;
}

// Ignores an index outside the list, such as the -1 of a combo box without a selection. A product
// without a usable default keeps the length set before: after choosing 90 minutes, switching to
// such a product still shows 90, now priced at its own rate.
void StartSessionSheet::selectProduct(int index)
{
    if (index < 0 || index >= m_products.size())
        return;
    m_selected = index;
    if (const std::optional<int> minutes = defaultMinutes())
        m_minutes = *minutes;
    redraw();
}

void StartSessionSheet::setMode(const QString &mode)
{
    m_mode = mode;
    redraw();
}

void StartSessionSheet::step(int delta)
{
    // A step stays within 15 to 1440 minutes: 60 plus 15 gives 75, while 15 minus 15 gives 0 and
    // goes back to 15. A product default is not clamped when it is selected, so from a default of
    // 2000 either button lands on 1440.
    m_minutes = std::clamp(m_minutes + delta, kShortestMinutes, kLongestMinutes);
    redraw();
}

void StartSessionSheet::setBusy(bool busy)
{
    m_busy = busy;
    redraw();
}

// Brings the widgets in line with the members and changes none of the session choices itself, so
// it can run after any change. A new control that depends on the product, mode, length or busy
// flag has to be updated here.
void StartSessionSheet::redraw()
{
    // Setting the index makes the box signal selectProduct(), which calls redraw() again. The
    // comparison ends that loop, since the box already matches m_selected the second time.
    if (m_productBox->currentIndex() != m_selected)
        m_productBox->setCurrentIndex(m_selected);
    const bool package = m_mode == QLatin1String("paket");
    m_openTile->setChecked(!package);
    m_packageTile->setChecked(package);
    m_durationSection->setVisible(package);
    const std::optional<int> quick = defaultMinutes();
    // The button is offered for a usable default and prices that default, not m_minutes: 120
    // minutes at 15000 an hour show 30000 whatever the stepper says.
    m_quickStart->setVisible(quick.has_value());
    if (quick) {
        m_quickStart->setText(
            QStringLiteral("Cepat: %1 — %2")
                .arg(BillingFormats::minutes(*quick), BillingFormats::money(*quick / 60.0 * hourlyRate())));
    }
    m_quickStart->setEnabled(!m_busy);
    m_durationCaption->setText(quick ? QStringLiteral("Atau atur durasi lain:") : QStringLiteral("Durasi (menit)"));
    m_stepperText->setText(
        QStringLiteral("%1 — %2").arg(BillingFormats::minutes(m_minutes), BillingFormats::money(packagePreview())));
    m_startButton->setEnabled(!m_busy);
    m_startButton->setText(m_busy ? QString() : QStringLiteral("Mulai Sesi"));
    m_startSpinner->setVisible(m_busy);
}

// Both start buttons end here, one with the stepper's length and one with the product's default.
// The call does nothing while another start is under way or when no session service was given.
void StartSessionSheet::start(int minutes)
{
    if (m_busy || !m_actions.sessions)
        return;
    setBusy(true);
    const QString cashier = m_actions.cashierName ? m_actions.cashierName() : QString();
    const bool package = m_mode == QLatin1String("paket");
    // An open session passes no length at all, so `minutes` counts for a package alone. The value
    // is widened before the multiplication because a default may be close to the int limit; 90
    // minutes become 5400 seconds.
    const std::optional<qint64> seconds = package ? std::optional<qint64>(qint64(minutes) * 60) : std::nullopt;
    // A name of spaces counts as not given and is passed as no value rather than as an empty
    // string.
    const QString typed = m_customer->text().trimmed();
    const std::optional<QString> customer = typed.isEmpty() ? std::nullopt : std::optional<QString>(typed);
    // The cashier is recorded as "Kasir" when no name is available. value() gives a default
    // product instead of failing if the index is out of range.
    const Result<BillingSession> started
        = m_actions.sessions->startSession(cashier.isEmpty() ? QStringLiteral("Kasir") : cashier, customer, seconds,
            m_mode, m_products.value(m_selected), m_unit);
    if (!started) {
        QIV_WARN("Billing") << "Sesi gagal dimulai:" << started.errorMessage();
        // Ends the busy state before the notice, so the cashier can try again with the same
        // choices and the name still in place.
        setBusy(false);
        QivSnackBar::show(this, QStringLiteral("Sesi gagal dimulai. Coba lagi."), QivDialogType::error);
        return;
    }
    setBusy(false);
    // The sheet closes first and the grid reloads after it, so the reload runs with the new
    // session already started.
    done(QDialog::Accepted);
    if (m_actions.reload)
        m_actions.reload();
}

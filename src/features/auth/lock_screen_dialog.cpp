/*
 * Builds the lock page and runs its PIN entry. The dots, message, keypad and switch button exist
 * once, in a shared widget that moves into the wide or the narrow panel as the page width changes.
 * Each key press edits the typed PIN and repaints from it; the fourth digit starts the check
 * against the signed-in user's PIN. A match closes the page, while a mismatch shakes the dots and
 * then clears the entry. Both ways out end in finish(), which marks the page finished so that
 * later keys and taps do nothing.
 */
#include "features/auth/lock_screen_dialog.h"

#include "providers/auth_provider.h"
#include "providers/pin_comparison.h"
#include "ui/widgets/keypad_key.h"
#include "ui/widgets/qiv_theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

// Sets the number of dots, the limit on typed digits and the length at which pressKey() starts the
// check, so the three stay in step.
constexpr int kLockPinLength = 4;
const QString kDelete = QStringLiteral("del");
// Worked out during static initialisation, so the theme colours have to be readable before any
// widget exists.
const QString kLockViolet = QivTheme::primary().name();

// Centred, wrapping label. Plain text format keeps an employee name that contains markup
// characters from being rendered as rich text.
QLabel *label(const QString &text, qreal points, QFont::Weight weight, const QString &color, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    l->setFont(QivTheme::textFont(points, weight));
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color));
    return l;
}

} // namespace

// The shared widget is built before the panels, and both panels must exist before placeShared()
// can choose one. redraw() comes last, as it needs the dots and the error label.
LockScreenDialog::LockScreenDialog(
    AuthProvider &auth, std::function<void()> onClose, std::function<void()> requestImmersive, QWidget *parent)
    : QWidget(parent), m_auth(auth), m_onClose(std::move(onClose)), m_requestImmersive(std::move(requestImmersive))
{
    setObjectName(QStringLiteral("lockScreen"));
    // A QWidget subclass does not paint a style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QivTheme::css(QStringLiteral("QWidget#lockScreen { background: @primaryTint/247; }")));
    // Lets the page take keyboard focus, so that the back keys reach keyPressEvent().
    setFocusPolicy(Qt::StrongFocus);

    // What both layouts show.
    m_shared = new QWidget(this);
    auto *shared = new QVBoxLayout(m_shared);
    shared->setContentsMargins(0, 0, 0, 0);
    shared->setSpacing(14);

    m_dotsRow = new QWidget(m_shared);
    auto *dots = new QHBoxLayout(m_dotsRow);
    dots->setSpacing(16);
    dots->addStretch(1);
    // The dots sit between two equal stretches. The shake relies on this: changing the row's
    // margins moves them as one group.
    for (int i = 0; i < kLockPinLength; ++i) {
        auto *dot = new QLabel(m_dotsRow);
        dot->setObjectName(QStringLiteral("pinDot%1").arg(i));
        dot->setFixedSize(16, 16);
        dots->addWidget(dot);
        m_dots.append(dot);
    }
    dots->addStretch(1);
    shared->addWidget(m_dotsRow);

    m_errorLabel = label(QString(), 12, QFont::Medium, QivTheme::error().name(), m_shared);
    m_errorLabel->setObjectName(QStringLiteral("errorLabel"));
    shared->addWidget(m_errorLabel);

    auto *grid = new QWidget(m_shared);
    grid->setMaximumWidth(320);
    auto *keys = new QGridLayout(grid);
    keys->setContentsMargins(0, 0, 0, 0);
    keys->setSpacing(10);
    // Position in the list gives the grid cell: row i / 3, column i % 3. The empty entry at index
    // 9 leaves row 3, column 0 blank, so "0" at index 10 falls under "8" and delete at index 11
    // under "9".
    const QStringList order = { "1", "2", "3", "4", "5", "6", "7", "8", "9", QString(), "0", kDelete };
    for (int i = 0; i < order.size(); ++i) {
        const QString key = order.at(i);
        if (key.isEmpty())
            continue;
        const bool del = key == kDelete;
        auto *button = new KeypadKey(del ? KeypadKey::Kind::PinBackspace : KeypadKey::Kind::PinDigit, key, grid);
        button->setObjectName(del ? QStringLiteral("key_backspace") : QStringLiteral("key_%1").arg(key));
        button->setMinimumHeight(56);
        if (!del)
            button->setStyleSheet(QivTheme::css(
                QStringLiteral("QPushButton { background: white; color: @textOnSurface; border: 1px solid "
                               "@border; border-radius: @radiusPanel; } QPushButton:pressed { background: "
                               "@primaryFill; }")));
        // The key is captured by value, because the loop variable is gone by the time the button
        // is clicked.
        connect(button, &QPushButton::clicked, this, [this, key] { pressKey(key); });
        keys->addWidget(button, i / 3, i % 3);
    }
    auto *gridRow = new QHBoxLayout;
    gridRow->addStretch(1);
    // The factor of 100 against 1 gives the keypad nearly the full width until it reaches its
    // maximum of 320; what is left goes to the two stretches and keeps it centred.
    gridRow->addWidget(grid, 100);
    gridRow->addStretch(1);
    shared->addLayout(gridRow);

    auto *switchButton = new QPushButton(QStringLiteral("⇄  Ganti Kasir"), m_shared);
    switchButton->setObjectName(QStringLiteral("switchCashierButton"));
    switchButton->setFlat(true);
    switchButton->setCursor(Qt::PointingHandCursor);
    switchButton->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; border: none; padding: 8px; }").arg(kLockViolet));
    connect(switchButton, &QPushButton::clicked, this, &LockScreenDialog::switchCashier);
    shared->addWidget(switchButton, 0, Qt::AlignHCenter);

    m_layouts = new QStackedLayout(this);
    m_wide = buildPanel(true);
    m_narrow = buildPanel(false);
    m_layouts->addWidget(m_wide);
    m_layouts->addWidget(m_narrow);
    placeShared();
    redraw();
}

// Builds one panel with an empty slot where the shared widget will go. The name is read here once,
// so the panel shows the user who was signed in when the page was created, or "Kasir" if there was
// none.
QWidget *LockScreenDialog::buildPanel(bool wide)
{
    const QString name = m_auth.currentUser() ? m_auth.currentUser()->name : QStringLiteral("Kasir");
    auto *panel = new QWidget;
    panel->setObjectName(wide ? QStringLiteral("wideLayout") : QStringLiteral("narrowLayout"));
    // Created without a parent; the addLayout() call in either branch hands it to the panel's
    // layout tree, which then owns it.
    auto *slot = new QVBoxLayout;
    slot->setObjectName(QStringLiteral("slot"));

    if (wide) {
        auto *row = new QHBoxLayout(panel);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        auto *left = new QWidget(panel);
        left->setObjectName(QStringLiteral("lockSide"));
        left->setAttribute(Qt::WA_StyledBackground);
        left->setStyleSheet(QStringLiteral("QWidget#lockSide { background: %1; }").arg(kLockViolet));
        auto *leftColumn = new QVBoxLayout(left);
        leftColumn->addStretch(1);
        leftColumn->addWidget(label(QStringLiteral("🔒"), 44, QFont::Normal, QStringLiteral("white"), left));
        leftColumn->addWidget(label(QStringLiteral("Layar Terkunci"), 22, QFont::Bold, QStringLiteral("white"), left));
        auto *nameLabel = label(name, 15, QFont::Medium, QivTheme::hex(QivTheme::primaryFill()), left);
        nameLabel->setObjectName(QStringLiteral("employeeName"));
        m_nameLabels.append(nameLabel);
        leftColumn->addWidget(nameLabel);
        leftColumn->addStretch(1);
        row->addWidget(left, 4);

        // The column scrolls, so the keypad stays reachable on a page too low to show it whole.
        auto *scroll = new QScrollArea(panel);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        QivTheme::setRole(scroll, QivTheme::Role::Clear);
        auto *right = new QWidget;
        auto *rightColumn = new QVBoxLayout(right);
        rightColumn->setContentsMargins(32, 24, 32, 24);
        rightColumn->addStretch(1);
        rightColumn->addWidget(label(QStringLiteral("Masukkan PIN untuk membuka"), 16, QFont::DemiBold,
            QivTheme::hex(QivTheme::textOnSurface()), right));
        rightColumn->addLayout(slot);
        rightColumn->addStretch(1);
        scroll->setWidget(right);
        row->addWidget(scroll, 6);
    } else {
        auto *outer = new QVBoxLayout(panel);
        auto *scroll = new QScrollArea(panel);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        QivTheme::setRole(scroll, QivTheme::Role::Clear);
        auto *holder = new QWidget;
        auto *centre = new QHBoxLayout(holder);
        auto *card = new QWidget(holder);
        card->setObjectName(QStringLiteral("lockCard"));
        card->setAttribute(Qt::WA_StyledBackground);
        card->setMaximumWidth(380);
        card->setStyleSheet(QStringLiteral("QWidget#lockCard { background: white; border-radius: 28px; }"));
        auto *column = new QVBoxLayout(card);
        column->setContentsMargins(24, 28, 24, 20);
        auto *icon = label(QStringLiteral("🔒"), 26, QFont::Normal, kLockViolet, card);
        icon->setStyleSheet(
            QivTheme::css(QStringLiteral("background: @primaryFill; border-radius: @radiusDialog; padding: 10px;")));
        column->addWidget(icon, 0, Qt::AlignHCenter);
        column->addWidget(
            label(QStringLiteral("Layar Terkunci"), 20, QFont::Bold, QivTheme::hex(QivTheme::textOnSurface()), card));
        auto *nameLabel
            = label(QStringLiteral("Masukkan PIN ") + name, 13, QFont::Normal, QivTheme::textSecondary().name(), card);
        nameLabel->setObjectName(QStringLiteral("employeeName"));
        m_nameLabels.append(nameLabel);
        column->addWidget(nameLabel);
        column->addLayout(slot);
        centre->addStretch(1);
        centre->addWidget(card, 100);
        centre->addStretch(1);
        scroll->setWidget(holder);
        outer->addWidget(scroll);
    }
    // Stored as a plain QObject pointer, which QVariant can hold without registering a layout
    // type. placeShared() casts it back, so the property name must match there.
    panel->setProperty("slotLayout", QVariant::fromValue(static_cast<QObject *>(slot)));
    return panel;
}

// The limit itself counts as wide: 600 gives the narrow panel, 601 the wide one.
bool LockScreenDialog::isWideLayout() const
{
    return width() >= kWideFrom;
}

// Moves the shared widget into the panel that fits the current width and brings that panel to the
// front. Typed digits and a running shake survive the move, since the same widgets are reused.
void LockScreenDialog::placeShared()
{
    QWidget *target = isWideLayout() ? m_wide : m_narrow;
    auto *slot = qobject_cast<QVBoxLayout *>(target->property("slotLayout").value<QObject *>());
    // A nested layout reports the widget that its outermost layout manages, so equal parents mean
    // the widget is already in place and repeated resizes cost nothing.
    if (slot && m_shared->parentWidget() != slot->parentWidget()) {
        slot->addWidget(m_shared);
        // Changing a widget's parent hides it, so it has to be shown again.
        m_shared->show();
    }
    m_layouts->setCurrentWidget(target);
}

void LockScreenDialog::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeShared();
}

void LockScreenDialog::keyPressEvent(QKeyEvent *event)
{
    // The back action never opens the lock.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
        // Accepting the event also keeps it from travelling on to the parent widget, which could
        // act on it.
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Delete removes one digit and drops the message, but on an empty entry the message stays. After a
// wrong PIN the entry is empty, so "PIN salah" remains until the next digit.
void LockScreenDialog::pressKey(const QString &key)
{
    if (m_finished)
        return;
    if (key == kDelete) {
        if (!m_pin.isEmpty()) {
            m_pin.chop(1);
            m_error.clear();
        }
        redraw();
        return;
    }
    // While the dots shake the entry still holds four digits, so further digits are refused until
    // it is cleared or one is deleted.
    if (m_pin.size() >= kLockPinLength)
        return;
    m_pin.append(key);
    m_error.clear();
    redraw();
    if (m_pin.size() == kLockPinLength)
        checkPin();
}

// Compares the full entry with the current user's PIN. A user without a stored PIN fails every
// attempt and gets the same shake as a wrong entry.
void LockScreenDialog::checkPin()
{
    const std::optional<User> &user = m_auth.currentUser();
    if (!user)
        return;
    // Exactly the employee's own PIN: the shared fallback PIN must not open
    // another person's session.
    if (user->pin && PinComparison::matches(m_pin, *user->pin)) {
        finish();
        return;
    }
    // Deleting a digit and typing another during a shake starts a second check. Stopping the first
    // animation before its end does not emit finished(), so its handler cannot wipe the new
    // attempt.
    if (m_shake)
        m_shake->stop();
    auto *shake = new QVariantAnimation(this);
    m_shake = shake;
    shake->setDuration(kShakeMs);
    shake->setStartValue(0.0);
    // Over 400 ms the offset reaches -8 at about 44 ms, 8 at 133, -6 at 222 and 6 at 311, and is
    // back at 0 at the end.
    shake->setKeyValueAt(1.0 / 9, -8.0);
    shake->setKeyValueAt(3.0 / 9, 8.0);
    shake->setKeyValueAt(5.0 / 9, -6.0);
    shake->setKeyValueAt(7.0 / 9, 6.0);
    shake->setEndValue(0.0);
    connect(shake, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        const int offset = qRound(value.toDouble());
        // The two margins add up to 16 at any offset, so the row keeps its width while the dots
        // move. At -8 they are 0 and 16, and neither falls below zero.
        m_dotsRow->layout()->setContentsMargins(8 + offset, 0, 8 - offset, 0);
    });
    // The entry is cleared and the message shown after the shake, so the filled dots stay visible
    // while they move.
    connect(shake, &QVariantAnimation::finished, this, [this] {
        if (m_finished)
            return;
        m_error = QStringLiteral("PIN salah, coba lagi");
        m_pin.clear();
        redraw();
    });
    // The animation deletes itself when it stops; m_shake is a QPointer and turns null by itself.
    shake->start(QAbstractAnimation::DeleteWhenStopped);
}

// Signs out before finish(), so that closed() and the callbacks run with the sign-out already
// done.
void LockScreenDialog::switchCashier()
{
    if (m_finished)
        return;
    m_auth.logoutUser();
    finish();
}

// The flag is set first, so a key or tap arriving from within the callbacks is ignored. The order
// after that is immersive request, closed(), then m_onClose, which comes last because it removes
// the page.
void LockScreenDialog::finish()
{
    m_finished = true;
    if (m_shake)
        m_shake->stop();
    if (m_requestImmersive)
        m_requestImmersive();
    Q_EMIT closed();
    if (m_onClose)
        m_onClose();
}

// Repaints everything from m_pin and m_error, so callers change those first. With two digits
// typed, dots 0 and 1 are filled and dots 2 and 3 are outlined.
void LockScreenDialog::redraw()
{
    for (int i = 0; i < m_dots.size(); ++i) {
        const bool filled = i < m_pin.size();
        m_dots[i]->setProperty("filled", filled);
        m_dots[i]->setStyleSheet(filled
                ? QStringLiteral("background: %1; border-radius: 8px;").arg(kLockViolet)
                : QivTheme::css(QStringLiteral("background: transparent; border: 2px solid @borderStrong;"
                                               " border-radius: @radiusChip;")));
    }
    m_errorLabel->setText(m_error);
    m_errorLabel->setVisible(!m_error.isEmpty());
}

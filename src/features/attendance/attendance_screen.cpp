/*
 * Records staff arrivals and departures against a PIN and lists the attendance of one day.
 * Choosing an employee opens the PIN pad, whose answer goes straight to submitAttendance(); that
 * checks the PIN, inserts a row, asks for a push and mirrors the entry in m_records. Methods
 * change the state (chosen user, PIN, error, processing flag, records) first and then call
 * refresh(), which redraws the widgets from it. The chosen person's last entry in m_records
 * decides whether the next one is an arrival or a departure.
 */
#include "features/attendance/attendance_screen.h"

#include "config/preferences.h"
#include "models/mock_data.h"
#include "providers/pin_comparison.h"
#include "services/staff/attendance_day.h"
#include "sync/sync_manager_service.h"
#include "ui/widgets/pin_numpad_dialog.h"
#include "ui/widgets/qiv_combo_box.h"
#include "ui/widgets/qiv_icons.h"
#include "ui/widgets/qiv_snack_bar.h"
#include "ui/widgets/qiv_theme.h"
#include "utils/clock.h"
#include "utils/date_formatter.h"
#include "utils/iso_time.h"
#include "utils/log.h"

#include <QBoxLayout>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QUuid>

#include <algorithm>

namespace {

// These are filled during static initialization, normally before main() creates the application
// object, so the QivTheme colour functions used here must work without one.
const QString kAttendanceGreen = QivTheme::emerald().name();
const QString kAttendanceAmber = QivTheme::amber().name();
const QString kAttendanceViolet = QivTheme::primary().name();
const QString kAbsentGrey = QivTheme::hex(QivTheme::textFaint());

QString initialOf(const QString &name)
{
    return name.isEmpty() ? QString() : name.left(1).toUpper();
}

} // namespace

AttendanceScreen::AttendanceScreen(
    Preferences &preferences, SyncManagerService &sync, Collaborators collaborators, QWidget *parent)
    : QWidget(parent), m_with(std::move(collaborators)), m_preferences(preferences), m_selectedDate(Clock::now())
{
    setObjectName(QStringLiteral("AttendanceScreen"));
    setStyleSheet(QivTheme::css(QStringLiteral("#cameraFrame { background: @ink; border-radius: @radiusDialog; }"
                                               "#attendanceScreenDesktop { font-size: 40px; color: white; }"
                                               "#attendanceScreenUnsupported { color: white; }")));
    // A caller may pass its own prompt, which then answers in place of the on-screen pad; only an
    // unset one is filled in.
    if (!m_with.pinPrompt)
        m_with.pinPrompt
            = [](QWidget *context, const QString &title, const QString &subtitle, const QString &errorText) {
                  return showPinNumpadDialog(context, title, subtitle, errorText);
              };
    // The lambda keeps a reference to the sync service, which therefore has to outlive this
    // screen.
    if (!m_with.pushNow)
        m_with.pushNow = [&sync] { sync.triggerPushNow(); };
    // Has to come before the first load: loading ends in refresh(), which writes to the widgets
    // created here without checking them.
    build();
    // Rows pulled from the cloud or written elsewhere show up without a refresh.
    m_syncSubscription
        = connect(&sync, &SyncManagerService::onSyncComplete, this, &AttendanceScreen::loadAttendanceFromDb);
    loadAttendanceFromDb();
}

// The static empty list gives callers something to refer to when no staff source was passed, so
// they can loop or index without a null check.
const QList<User> &AttendanceScreen::staff() const
{
    static const QList<User> nobody;
    return m_with.staff ? m_with.staff->users() : nobody;
}

// Cut here, while the members still exist, so that a finished sync cannot call
// loadAttendanceFromDb() on a screen being torn down.
AttendanceScreen::~AttendanceScreen()
{
    disconnect(m_syncSubscription);
}

// An empty setting counts as no outlet. Loading and inserting both ask here, so they agree on the
// outlet a row belongs to.
std::optional<QString> AttendanceScreen::selectedOutlet() const
{
    std::optional<QString> outlet = m_preferences.getString(PreferenceKeys::SelectedOutletId);
    if (outlet && outlet->isEmpty())
        outlet.reset();
    return outlet;
}

QString AttendanceScreen::pinText() const
{
    return m_pin;
}

// --- building ------------------------------------------------------------------

void AttendanceScreen::build()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 16, 16, 16);
    m_split = new QBoxLayout(QBoxLayout::LeftToRight);
    m_split->setSpacing(16);
    outer->addLayout(m_split);

    m_camera = buildCameraArea();
    // Must exist before buildInput() and buildList() run, as both use it as the parent of what
    // they create.
    m_right = new QWidget(this);
    auto *rightLayout = new QVBoxLayout(m_right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(16);
    rightLayout->addWidget(buildInput());
    rightLayout->addWidget(buildList(), 1);

    m_split->addWidget(m_camera, 1);
    m_split->addWidget(m_right, 1);
    // From here on every widget exists: the employee box is filled, the direction of the split is
    // chosen and the state is drawn for the first time.
    reloadEmployees();
    applyLayout();
    refresh();
}

QWidget *AttendanceScreen::buildCameraArea()
{
    auto *area = new QWidget(this);
    area->setObjectName(QStringLiteral("cameraArea"));
    auto *layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);

    auto *header = new QHBoxLayout;
    auto *symbol = new QLabel(area);
    symbol->setPixmap(
        QivIcons::pixmap(QivIcons::Shape::Fingerprint, QColor(kAttendanceViolet), 30, devicePixelRatioF()));
    auto *titles = new QVBoxLayout;
    auto *title = new QLabel(QStringLiteral("Absensi"), area);
    title->setObjectName(QStringLiteral("pageTitle"));
    QivTheme::setRole(title, QivTheme::Role::Title, QivTheme::FontSize::Display);
    m_todayLabel = new QLabel(DateFormatter::formatDate(Clock::now()), area);
    m_todayLabel->setObjectName(QStringLiteral("todayLabel"));
    QivTheme::setRole(m_todayLabel, QivTheme::Role::Caption);
    titles->addWidget(title);
    titles->addWidget(m_todayLabel);
    header->addWidget(symbol);
    header->addLayout(titles, 1);
    layout->addLayout(header);

    // Photo verification is not available on the desktop; the frame only says so.
    auto *frame = new QFrame(area);
    frame->setObjectName(QStringLiteral("cameraFrame"));
    frame->setMinimumHeight(120);
    auto *frameLayout = new QVBoxLayout(frame);
    frameLayout->setAlignment(Qt::AlignCenter);
    auto *desktop = new QLabel(QStringLiteral("🖥"), frame);
    desktop->setAlignment(Qt::AlignCenter);
    desktop->setObjectName(QStringLiteral("attendanceScreenDesktop"));
    auto *unsupported = new QLabel(QStringLiteral("Verifikasi foto tidak didukung di Windows"), frame);
    unsupported->setAlignment(Qt::AlignCenter);
    unsupported->setWordWrap(true);
    unsupported->setObjectName(QStringLiteral("attendanceScreenUnsupported"));
    auto *stillSaved = new QLabel(QStringLiteral("Absen tetap bisa disimpan tanpa foto"), frame);
    stillSaved->setAlignment(Qt::AlignCenter);
    stillSaved->setWordWrap(true);
    stillSaved->setStyleSheet(QStringLiteral("color: %1;").arg(kAttendanceAmber));
    frameLayout->addWidget(desktop);
    frameLayout->addWidget(unsupported);
    frameLayout->addWidget(stillSaved);
    layout->addWidget(frame, 1);
    return area;
}

QWidget *AttendanceScreen::buildInput()
{
    auto *input = new QFrame(m_right);
    input->setObjectName(QStringLiteral("attendanceInput"));
    auto *layout = new QVBoxLayout(input);
    layout->setContentsMargins(0, 0, 0, 0);

    layout->addWidget(new QLabel(QStringLiteral("Pilih Karyawan:"), input));
    m_employees = new QivComboBox(input);
    m_employees->setObjectName(QStringLiteral("employeeChoice"));
    m_employees->setPlaceholderText(QStringLiteral("Pilih karyawan..."));
    // activated fires for a choice made by the user, not for setCurrentIndex(), so moving the box
    // from code never opens the PIN pad. It also fires when the same person is picked again, which
    // reopens the pad.
    connect(m_employees, &QComboBox::activated, this, &AttendanceScreen::chooseEmployee);
    layout->addWidget(m_employees);

    layout->addWidget(new QLabel(QStringLiteral("PIN:"), input));
    m_pinField = new QLineEdit(input);
    m_pinField->setObjectName(QStringLiteral("pinField"));
    // Read-only and without focus, the field takes no typing. It only shows the PIN as dots, and a
    // click on it is caught by eventFilter(), which opens the pad.
    m_pinField->setReadOnly(true);
    m_pinField->setEchoMode(QLineEdit::Password);
    m_pinField->setMaxLength(4);
    m_pinField->setPlaceholderText(QStringLiteral("••••"));
    m_pinField->setFocusPolicy(Qt::NoFocus);
    m_pinField->installEventFilter(this);
    layout->addWidget(m_pinField);
    m_pinErrorLabel = new QLabel(input);
    m_pinErrorLabel->setObjectName(QStringLiteral("pinError"));
    QivTheme::setRole(m_pinErrorLabel, QivTheme::Role::Error);
    // The message keeps its line while hidden, so the button below stays put.
    QSizePolicy errorPolicy = m_pinErrorLabel->sizePolicy();
    errorPolicy.setRetainSizeWhenHidden(true);
    m_pinErrorLabel->setSizePolicy(errorPolicy);
    // Reserves one line of text from the start, as an empty label would ask for less.
    m_pinErrorLabel->setMinimumHeight(m_pinErrorLabel->fontMetrics().lineSpacing());
    layout->addWidget(m_pinErrorLabel);

    m_submit = new QPushButton(input);
    m_submit->setObjectName(QStringLiteral("submitButton"));
    m_submit->setMinimumHeight(48);
    connect(m_submit, &QPushButton::clicked, this, &AttendanceScreen::submitAttendance);
    layout->addWidget(m_submit);
    return input;
}

QWidget *AttendanceScreen::buildList()
{
    auto *list = new QWidget(m_right);
    auto *layout = new QVBoxLayout(list);
    layout->setContentsMargins(0, 0, 0, 0);

    auto *header = new QHBoxLayout;
    auto *title = new QLabel(QStringLiteral("Riwayat Absensi"), list);
    QivTheme::setRole(title, QivTheme::Role::Title, QivTheme::FontSize::Xl);
    m_dateChip = new QPushButton(list);
    m_dateChip->setObjectName(QStringLiteral("dateChip"));
    connect(m_dateChip, &QPushButton::clicked, this, &AttendanceScreen::pickDate);
    m_countBadge = new QLabel(list);
    m_countBadge->setObjectName(QStringLiteral("countBadge"));
    m_countBadge->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 10px; padding: 2px 8px;")
                                    .arg(QivTheme::primaryFill().name(), kAttendanceViolet));
    header->addWidget(title, 1);
    header->addWidget(m_dateChip);
    header->addWidget(m_countBadge);
    layout->addLayout(header);

    auto *scroll = new QScrollArea(list);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    m_lines = new QVBoxLayout(content);
    m_lines->setContentsMargins(0, 0, 0, 0);
    m_lines->setSpacing(8);
    // The stretch pushes the lines to the top. It has to stay the last item, because refreshList()
    // clears everything before it.
    m_lines->addStretch(1);
    scroll->setWidget(content);
    layout->addWidget(scroll, 1);

    m_emptyLabel = new QLabel(list);
    m_emptyLabel->setObjectName(QStringLiteral("emptyLabel"));
    m_emptyLabel->setAlignment(Qt::AlignCenter);
    QivTheme::setRole(m_emptyLabel, QivTheme::Role::Faint);
    layout->addWidget(m_emptyLabel);
    return list;
}

void AttendanceScreen::reloadEmployees()
{
    // Keeps clear() and addItem() from announcing index changes while the box is rebuilt.
    const QSignalBlocker blocker(m_employees);
    m_employees->clear();
    // Entries are added in the order of staff(), because chooseEmployee() uses the box's index
    // directly as an index into that list.
    for (const User &user : staff()) {
        const QString initial = user.name.isEmpty() ? QString() : user.name.left(1);
        m_employees->addItem(QStringLiteral("(%1)  %2").arg(initial, user.name), user.id);
    }
    // A combo box selects the first item added to an empty list by itself; -1 undoes that, so the
    // placeholder shows until somebody chooses.
    m_employees->setCurrentIndex(-1);
    if (m_selectedUser) {
        // The person is found again by id, since a new list may have moved the entry. An id that
        // is gone gives -1, which leaves the box without a choice.
        const int index = m_employees->findData(m_selectedUser->id);
        m_employees->setCurrentIndex(index);
    }
}

// --- layout ------------------------------------------------------------------------

void AttendanceScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyLayout();
}

void AttendanceScreen::applyLayout()
{
    m_wide = width() >= kWideLayoutWidth;
    if (m_wide) {
        m_split->setDirection(QBoxLayout::LeftToRight);
        // Lifts the limit the stacked layout may have set earlier; without this the camera area
        // would stay short after the window is widened.
        m_camera->setMaximumHeight(QWIDGETSIZE_MAX);
    } else {
        m_split->setDirection(QBoxLayout::TopToBottom);
        // Stacked, the camera area gets at most 45 percent of the window's height but never a
        // limit under 120: a window 800 high allows 360, while one 200 high would give 90 and is
        // raised to 120.
        const int windowHeight = window() ? window()->height() : height();
        m_camera->setMaximumHeight(std::max(120, windowHeight * 45 / 100));
    }
}

// --- state to screen ------------------------------------------------------------------

void AttendanceScreen::refresh()
{
    // Everything below is derived from the state members, so calling this again is harmless, and a
    // method that changes them needs no widget code of its own.
    m_pinField->setText(m_pin);
    m_pinField->setEnabled(m_selectedUser.has_value());
    m_pinErrorLabel->setText(m_pinError.value_or(QString()));
    m_pinErrorLabel->setVisible(m_pinError.has_value());

    // Processing goes before the choice between in and out. Otherwise the label follows
    // isClockOut(), the same test submitAttendance() uses, so the button names the kind of row
    // that will be stored.
    if (m_isProcessing) {
        m_submit->setText(QStringLiteral("⏳ Memproses..."));
        m_submit->setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: 8px;").arg(kAbsentGrey));
    } else if (isClockOut()) {
        m_submit->setText(QStringLiteral("⇥ Absen Pulang"));
        m_submit->setStyleSheet(
            QStringLiteral("background: %1; color: white; border-radius: 8px;").arg(kAttendanceAmber));
    } else {
        m_submit->setText(QStringLiteral("⇤ Absen Masuk"));
        m_submit->setStyleSheet(
            QStringLiteral("background: %1; color: white; border-radius: 8px;").arg(kAttendanceGreen));
    }
    // Disabled during processing too, which matches the early return in submitAttendance(). A
    // missing PIN does not disable it; that is answered with a message.
    m_submit->setEnabled(m_selectedUser.has_value() && !m_isProcessing);
    refreshList();
}

void AttendanceScreen::refreshList()
{
    // Only the dates are compared, since m_selectedDate also carries a time of day.
    const bool today = m_selectedDate.date() == Clock::now().date();
    m_dateChip->setText(today ? QStringLiteral("Hari Ini") : DateFormatter::formatShort(m_selectedDate));
    // A pale tint of its own colour: the theme's filled buttons are violet,
    // which would swallow the violet "Hari Ini".
    m_dateChip->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: 1px solid %1;"
                                             " border-radius: 12px; padding: 4px 10px; font-weight: 600; }")
                                  .arg(today ? kAttendanceViolet : kAttendanceAmber,
                                      today ? QivTheme::primaryFill().name() : QivTheme::amberFill().name()));
    m_countBadge->setText(QString::number(m_records.size()));

    // Stops at one item, the stretch. takeAt() hands over the layout item, which is deleted at
    // once, but the widget goes through deleteLater() because one of its own events may still be
    // in progress.
    while (m_lines->count() > 1) {
        QLayoutItem *item = m_lines->takeAt(0);
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    // Inserting at i keeps the order of m_records and leaves the stretch behind the last line.
    for (int i = 0; i < m_records.size(); ++i)
        m_lines->insertWidget(i, recordLine(m_records.at(i)));

    m_emptyLabel->setText(
        today ? QStringLiteral("Belum ada absensi hari ini") : QStringLiteral("Tidak ada absensi pada tanggal ini"));
    m_emptyLabel->setVisible(m_records.isEmpty());
}

QWidget *AttendanceScreen::recordLine(const AttendanceRecord &record)
{
    auto *line = new QFrame;
    line->setObjectName(QStringLiteral("attendanceLine"));
    line->setProperty("userId", record.userId);
    QivTheme::setRole(line, QivTheme::Role::Card);
    auto *layout = new QHBoxLayout(line);

    auto *avatar = new QLabel(line);
    avatar->setFixedSize(40, 40);
    avatar->setAlignment(Qt::AlignCenter);
    const bool hasPhoto = record.photoPath && !record.photoPath->isEmpty();
    QPixmap photo;
    // A path that starts with "http" is not read from disk, so the avatar falls back to the
    // initial. The line still counts as having a photo and gets the camera mark and the click.
    if (hasPhoto && !record.photoPath->startsWith(QLatin1String("http")))
        photo.load(*record.photoPath);
    if (!photo.isNull()) {
        // Scaled until both sides cover the 40 by 40 label: 800 by 600 becomes 53 by 40, and the
        // label cuts off the overhang at the sides.
        avatar->setPixmap(photo.scaled(40, 40, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
    } else {
        avatar->setText(initialOf(record.userName));
        // Green while the person is still clocked in, grey once the record has a clock-out.
        avatar->setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: 20px; font-weight: 700;")
                                  .arg(record.clockOut ? kAbsentGrey : kAttendanceGreen));
    }
    layout->addWidget(avatar);

    auto *names = new QVBoxLayout;
    auto *name = new QLabel(record.userName, line);
    name->setObjectName(QStringLiteral("lineName"));
    QivTheme::setRole(name, QivTheme::Role::Label);
    auto *role = new QLabel(record.roleLabel, line);
    QivTheme::setRole(role, QivTheme::Role::Caption);
    names->addWidget(name);
    names->addWidget(role);
    layout->addLayout(names, 1);

    auto *times = new QVBoxLayout;
    auto *in = new QLabel(QStringLiteral("⇤ ") + DateFormatter::formatOutletTime(record.clockIn), line);
    in->setObjectName(QStringLiteral("lineClockIn"));
    in->setStyleSheet(QStringLiteral("color: %1;").arg(kAttendanceGreen));
    times->addWidget(in, 0, Qt::AlignRight);
    if (record.clockOut) {
        auto *out = new QLabel(QStringLiteral("⇥ ") + DateFormatter::formatOutletTime(*record.clockOut), line);
        out->setObjectName(QStringLiteral("lineClockOut"));
        out->setStyleSheet(QStringLiteral("color: %1;").arg(kAttendanceAmber));
        times->addWidget(out, 0, Qt::AlignRight);
    }
    layout->addLayout(times);
    if (hasPhoto) {
        layout->addWidget(new QLabel(QStringLiteral("📷"), line));
        // eventFilter() only receives the clicked object, so the path travels with the line as a
        // property. Lines without a photo get neither property nor filter.
        line->setProperty("photoPath", *record.photoPath);
        line->setCursor(Qt::PointingHandCursor);
        line->installEventFilter(this);
    }
    return line;
}

bool AttendanceScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        // The click is consumed even when nobody is chosen and the field is disabled; only the pad
        // stays closed then.
        if (watched == m_pinField) {
            if (m_pinField->isEnabled())
                openPinDialog();
            return true;
        }
        // An object without this property yields an empty string, and its event goes on to the
        // normal handling.
        const QString photo = watched->property("photoPath").toString();
        if (!photo.isEmpty()) {
            showPhoto(photo);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// --- behaviour --------------------------------------------------------------------------

bool AttendanceScreen::isClockOut() const
{
    if (!m_selectedUser)
        return false;
    // Searched from the end, so the person's last entry decides. With 08:00 to 12:00 closed and
    // 13:00 still open the answer is true; once 13:00 is closed too, it is false and the next
    // entry opens a new record. Somebody without a record starts with an arrival.
    for (auto it = m_records.crbegin(); it != m_records.crend(); ++it) {
        if (it->userId == m_selectedUser->id)
            return !it->clockOut.has_value();
    }
    return false;
}

void AttendanceScreen::loadAttendanceFromDb()
{
    const Result<QList<AttendanceRow>> rows = m_with.records.rowsOfDay(selectedOutlet(), m_selectedDate.date());
    // A failed read is only logged; m_records and the screen stay as they were.
    if (!rows) {
        QIV_WARN("Attendance") << "Load error: " + rows.errorMessage();
        return;
    }
    QList<AttendanceRecord> lines;
    // The role is left empty for lines read from the database, so their caption is blank. The line
    // submitAttendance() appends does carry one, until the next load replaces the list.
    for (const AttendanceDay::Line &line : AttendanceDay::lines(rows.value()))
        lines.append({ line.userId, line.userName, QString(), line.clockIn, line.clockOut, line.photoPath });
    m_records = lines;
    refresh();
}

void AttendanceScreen::chooseEmployee(int index)
{
    const QList<User> &users = staff();
    // An index outside the list, such as -1, clears the choice instead of reading past the end.
    if (index < 0 || index >= users.size()) {
        m_selectedUser.reset();
    } else {
        m_selectedUser = users.at(index);
    }
    // Does nothing after a click, when the box already stands at this index. For a call from code,
    // it moves the box to match.
    if (m_employees->currentIndex() != index) {
        const QSignalBlocker blocker(m_employees);
        m_employees->setCurrentIndex(index);
    }
    // A PIN or an error left from the previous choice must not carry over to this person.
    m_pinError.reset();
    m_pin.clear();
    refresh();
    if (m_selectedUser) {
        // After this frame, so the choice is drawn before the pad covers it.
        QTimer::singleShot(0, this, &AttendanceScreen::openPinDialog);
    }
}

void AttendanceScreen::openPinDialog()
{
    // The call arrives through a timer, and the choice may have been cleared in the meantime.
    if (!m_selectedUser)
        return;
    // The pad runs its own event loop, in which this screen can be destroyed. self is therefore
    // tested before any member is touched again.
    QPointer<AttendanceScreen> self(this);
    const std::optional<QString> pin
        = m_with.pinPrompt(this, QStringLiteral("Masukkan PIN"), m_selectedUser->name, m_pinError.value_or(QString()));
    // Closing the pad without an answer changes nothing: an earlier error stays on screen and is
    // passed to the pad the next time it opens.
    if (!pin || !self)
        return;
    // Cut to the same four characters as the field's maximum length, so what is shown and what is
    // checked are the same.
    m_pin = pin->left(4);
    m_pinError.reset();
    refresh();
    // A complete PIN submits at once, without a press on the button.
    submitAttendance();
}

void AttendanceScreen::submitAttendance()
{
    if (!m_selectedUser || m_isProcessing)
        return;
    // Reached when the pad was closed without a PIN and the button is pressed afterwards.
    if (m_pin.isEmpty()) {
        m_pinError = QStringLiteral("Masukkan PIN");
        refresh();
        return;
    }
    // The PIN is looked up in the current staff list, not in m_selectedUser, which is a copy from
    // the moment of choosing. A PIN changed since then counts, and somebody no longer listed is
    // refused like a wrong PIN.
    std::optional<QString> stored;
    for (const User &user : staff()) {
        if (user.id == m_selectedUser->id) {
            stored = user.pin;
            break;
        }
    }
    if (!stored || !PinComparison::matches(m_pin, *stored)) {
        // The person stays chosen, so a click on the PIN field opens the pad again with this
        // message.
        m_pinError = QStringLiteral("PIN tidak valid");
        refresh();
        return;
    }
    m_isProcessing = true;
    refresh();

    // Decided once, before the update of m_records below changes what isClockOut() returns. The
    // stored row and the list have to follow the same decision.
    const bool clockOut = isClockOut();
    const User user = *m_selectedUser;
    // One reading of the clock serves both the stored row and the line on screen, so the two
    // cannot differ.
    const QDateTime now = Clock::now();
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const Result<void> stored_row = m_with.records.insert(
        id, user.id, user.name, QString::fromLatin1(clockOut ? "out" : "in"), IsoTime::toUtcIso(now), selectedOutlet());
    // Nothing was stored, so there is no push and no new line. The flag has to fall before
    // refresh(), or the button would keep its processing look.
    if (!stored_row) {
        QIV_WARN("Attendance") << "Save error: " + stored_row.error().message;
        m_isProcessing = false;
        clearInput();
        refresh();
        return;
    }
    // Comes after the insert has succeeded, so that the new row is there to be pushed.
    m_with.pushNow();

    m_isProcessing = false;
    if (clockOut) {
        // The same backward search as in isClockOut(), so the record closed here is the open one
        // that made this a departure. The list is up to date without another read.
        for (auto it = m_records.rbegin(); it != m_records.rend(); ++it) {
            if (it->userId == user.id && !it->clockOut) {
                it->clockOut = now;
                break;
            }
        }
    } else {
        m_records.append({ user.id, user.name, user.roleLabel(), now, std::nullopt, std::nullopt });
    }
    clearInput();
    refresh();
    QivSnackBar::show(this, QStringLiteral("Absensi berhasil dicatat!"), QivDialogType::success);
}

// Resets the state and the box but draws nothing; callers follow it with refresh(). m_isProcessing
// is not touched, so they reset that themselves.
void AttendanceScreen::clearInput()
{
    m_selectedUser.reset();
    m_pin.clear();
    m_pinError.reset();
    const QSignalBlocker blocker(m_employees);
    m_employees->setCurrentIndex(-1);
}

void AttendanceScreen::setSelectedDate(const QDate &date)
{
    if (!date.isValid())
        return;
    // The day alone selects the rows; the time of day is only there because the member is a
    // QDateTime.
    m_selectedDate = QDateTime(date, Clock::now().time());
    loadAttendanceFromDb();
    // A failed load returns before its own refresh(), and without this call the date chip would
    // still name the previous day.
    refresh();
}

void AttendanceScreen::pickDate()
{
    QDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("Pilih Tanggal"));
    auto *layout = new QVBoxLayout(&dialog);
    auto *calendar = new QCalendarWidget(&dialog);
    // Ends today, so no future day can be picked.
    calendar->setDateRange(QDate(2024, 1, 1), Clock::now().date());
    calendar->setSelectedDate(m_selectedDate.date());
    layout->addWidget(calendar);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // A double click or Enter on a day accepts it just as the OK button does.
    connect(calendar, &QCalendarWidget::activated, &dialog, &QDialog::accept);
    layout->addWidget(buttons);
    QPointer<AttendanceScreen> self(this);
    if (dialog.exec() == QDialog::Accepted && self)
        setSelectedDate(calendar->selectedDate());
}

void AttendanceScreen::showPhoto(const QString &path)
{
    QDialog dialog(this);
    auto *layout = new QVBoxLayout(&dialog);
    auto *image = new QLabel(&dialog);
    image->setAlignment(Qt::AlignCenter);
    QPixmap photo;
    if (!path.startsWith(QLatin1String("http")))
        photo.load(path);
    // Null for a path starting with "http", which is not loaded, and for a file that cannot be
    // read; a symbol stands in for the picture. Otherwise the whole photo is fitted into 480 by
    // 480, so 1600 by 1200 is shown as 480 by 360.
    if (photo.isNull())
        image->setText(QStringLiteral("🖼✕"));
    else
        image->setPixmap(photo.scaled(480, 480, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    layout->addWidget(image);
    auto *close = new QPushButton(QStringLiteral("Tutup"), &dialog);
    connect(close, &QPushButton::clicked, &dialog, &QDialog::accept);
    layout->addWidget(close);
    dialog.exec();
}

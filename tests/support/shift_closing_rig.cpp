/*
 * Builds the shift-closing flow over real stores in scratch files and puts counters and test hooks
 * where it would reach outside. open() seeds the database and preferences and then calls build(),
 * while restart() calls build() again over the same files. The accessors dereference what build()
 * made, so they may be used only between open() or restart() and close().
 */
#include "support/shift_closing_rig.h"

#include "config/preferences.h"
#include "printing/multi_printer_manager.h"
#include "printing/outlet_info.h"
#include "providers/auth_provider.h"
#include "services/shifts/shift_closing.h"
#include "store/database/local_database.h"
#include "store/sales/cash_entry_store.h"
#include "store/sales/sales_figures_store.h"
#include "store/sales/shift_store.h"
#include "support/seed_sql.h"
#include "support/shift_fixture.h"
#include "utils/iso_time.h"

#include <QCoroTask>

ShiftClosingRig::ShiftClosingRig()
{
    m_printer.start();
}

ShiftClosingRig::~ShiftClosingRig()
{
    close();
}

// Counters and hooks are cleared here, so a test sets its hooks after open(). restart() leaves
// both as they are.
void ShiftClosingRig::open(const QString &openerId, bool sampleShift)
{
    close();
    m_store.open(QStringLiteral("shift"));
    m_pushRequests = 0;
    m_deviceIdRequests = 0;
    m_pauses = 0;
    onPause = nullptr;
    hold = nullptr;
    onRowStored = nullptr;
    LocalDatabase &db = database();
    SeedSql::exec(db,
        "INSERT INTO users (id, name, email, role, pin) VALUES "
        "('ani', 'Ani', NULL, 'owner', '9999'), ('budi', 'Budi', NULL, 'cashier', ' 1234 '), "
        "('citra', 'Citra', NULL, 'waiter', NULL)");
    if (sampleShift)
        ShiftFixture::seed(db);
    // The running shift is written to the preferences before build() constructs the authentication
    // state over them.
    Preferences &prefs = preferences();
    prefs.setString(QStringLiteral("shiftStartTime"), IsoTime::toLocalIso(ShiftFixture::shiftStart()));
    prefs.setString(QStringLiteral("shiftUserId"), openerId);
    prefs.setDouble(QStringLiteral("initialCash"), ShiftFixture::kOpeningCash);
    build();
}

void ShiftClosingRig::restart()
{
    close();
    m_store.reopen();
    build();
    (void)m_closing->resolveInterruptedCloses();
}

// The order matters: the printer manager and AuthProvider take the outlet, and the closing flow
// takes pointers to all of them.
void ShiftClosingRig::build()
{
    LocalDatabase &db = database();
    Preferences &prefs = preferences();
    m_outlet = std::make_unique<OutletInfo>(db, prefs);
    m_printers = std::make_unique<MultiPrinterManager>(db, prefs, *m_outlet);
    AuthProvider::Collaborators authWith;
    authWith.secrets = &m_secrets;
    authWith.outlet = m_outlet.get();
    // Zero delays keep sign-in and PIN checks from slowing the tests.
    authWith.signInDelay = std::chrono::milliseconds(0);
    authWith.pinCheckDelay = std::chrono::milliseconds(0);
    m_auth = std::make_unique<AuthProvider>(db, prefs, std::move(authWith));
    m_sales = std::make_unique<SalesFiguresStore>(db);
    m_cashEntries = std::make_unique<CashEntryStore>(db);
    m_shifts = std::make_unique<ShiftStore>(db);

    ShiftClosing::Collaborators with;
    with.session = ShiftSession::over(*m_auth);
    with.sales = m_sales.get();
    with.cashEntries = m_cashEntries.get();
    with.shifts = m_shifts.get();
    with.printers = m_printers.get();
    with.outlet = m_outlet.get();
    with.database = &db;
    with.deviceId = [this]() -> QCoro::Task<QString> {
        ++m_deviceIdRequests;
        co_return ShiftFixture::kDevice;
    };
    with.requestPush = [this] { ++m_pushRequests; };
    with.recountInterval = std::chrono::milliseconds(1);
    // The count goes up first, so `onPause` gets 1 at the first wait. Hooks are looked up at each
    // call, which lets a test set or change them after the flow is built.
    with.pause = [this]() -> QCoro::Task<void> {
        ++m_pauses;
        if (onPause)
            onPause(m_pauses);
        if (hold)
            co_await hold();
    };
    with.rowStored = [this] {
        if (onRowStored)
            onRowStored();
    };
    m_closing = std::make_unique<ShiftClosing>(std::move(with));
}

// Takes things down in the reverse order of build(), users before what they point to, and the
// database and preferences last. Calling it again is harmless to the pointers, as they are null by
// then.
void ShiftClosingRig::close()
{
    m_closing.reset();
    m_shifts.reset();
    m_cashEntries.reset();
    m_sales.reset();
    m_auth.reset();
    m_printers.reset();
    m_outlet.reset();
    m_store.close();
    m_printer.clear();
}

// Needs an open rig. It waits for the save to finish and tells whether it succeeded; the port is
// that of the fake printer started in the constructor.
bool ShiftClosingRig::addCashierPrinter()
{
    PrinterConfig config;
    config.id = QStringLiteral("kasir-1");
    config.name = QStringLiteral("Kasir");
    config.type = QStringLiteral("lan");
    config.ipAddress = QStringLiteral("127.0.0.1");
    config.port = m_printer.port();
    config.role = QStringLiteral("kasir");
    config.autoReconnect = false;
    return QCoro::waitFor(m_printers->savePrinter(config)).isOk();
}

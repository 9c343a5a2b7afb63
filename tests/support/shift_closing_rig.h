#pragma once

#include "support/fake_lan_printer.h"
#include "support/memory_secret_store.h"
#include "support/scratch_store.h"

#include <QCoroTask>
#include <QString>

#include <functional>

#include <memory>

class AuthProvider;
class CashEntryStore;
class MultiPrinterManager;
class OutletInfo;
class SalesFiguresStore;
class ShiftClosing;
class ShiftStore;

// A till with the sample shift of ShiftFixture open: the cashier Budi
// (PIN " 1234 " as stored) opened it and is signed in, Citra (waiter) has no
// PIN, Ani is the owner (PIN 9999). The closing flow runs over the real
// stores, printer manager and authentication state; its upload requests are
// only counted (the cloud is out of reach) and pending sales are recounted
// a millisecond apart.
class ShiftClosingRig
{
public:
    ShiftClosingRig();
    ~ShiftClosingRig();
    ShiftClosingRig(const ShiftClosingRig &) = delete;
    ShiftClosingRig &operator=(const ShiftClosingRig &) = delete;

    // A fresh till: new files, the fixture's sales (unless `sampleShift` is
    // false: the shift is then empty), the shift of `openerId`, who is
    // signed in (when the id names a user).
    void open(const QString &openerId = QStringLiteral("budi"), bool sampleShift = true);
    // The till restarted over the same files: everything is built anew and
    // interrupted closes are resolved, as start-up does.
    void restart();
    void close();

    // A "kasir" printer on the fake LAN printer.
    bool addCashierPrinter();

    LocalDatabase &database() { return *m_store.db(); }
    Preferences &preferences() { return *m_store.prefs(); }
    MemorySecretStore &secrets() { return m_secrets; }
    OutletInfo &outlet() { return *m_outlet; }
    MultiPrinterManager &printers() { return *m_printers; }
    AuthProvider &auth() { return *m_auth; }
    SalesFiguresStore &sales() { return *m_sales; }
    CashEntryStore &cashEntries() { return *m_cashEntries; }
    ShiftStore &shifts() { return *m_shifts; }
    ShiftClosing &closing() { return *m_closing; }
    FakeLanPrinter &printer() { return m_printer; }
    int pushRequests() const { return m_pushRequests; }
    int deviceIdRequests() const { return m_deviceIdRequests; }
    // Waits before a recount of pending sales so far; `onPause` runs at each.
    int pauses() const { return m_pauses; }
    std::function<void(int pause)> onPause;
    // Awaited at each wait after `onPause`, when set: where a test holds a
    // close that is running.
    std::function<QCoro::Task<void>()> hold;
    // Runs when a close has stored its row, before the shift ends.
    std::function<void()> onRowStored;

private:
    void build();

    ScratchStore m_store;
    MemorySecretStore m_secrets;
    FakeLanPrinter m_printer;
    std::unique_ptr<OutletInfo> m_outlet;
    std::unique_ptr<MultiPrinterManager> m_printers;
    std::unique_ptr<AuthProvider> m_auth;
    std::unique_ptr<SalesFiguresStore> m_sales;
    std::unique_ptr<CashEntryStore> m_cashEntries;
    std::unique_ptr<ShiftStore> m_shifts;
    std::unique_ptr<ShiftClosing> m_closing;
    int m_pushRequests = 0;
    int m_deviceIdRequests = 0;
    int m_pauses = 0;
};

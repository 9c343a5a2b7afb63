#pragma once

#include "printing/lan_printer_scan.h"
#include "services/settings/outlet_settings_source.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class AuthProvider;
class MultiPrinterManager;
class OrderProvider;
class OutletInfo;
class Preferences;

// What the receipt and printer pages and their dialogs reach: the printer
// manager, the order engine's charge switches, the signed-in user, the
// outlet holder and the device preferences, plus read seams the root fills.
struct PrintingSettingsCollaborators
{
    // Required.
    MultiPrinterManager *printers = nullptr;
    OrderProvider *orders = nullptr;
    AuthProvider *auth = nullptr;
    OutletInfo *outlet = nullptr;
    Preferences *preferences = nullptr;
    // The outlet settings row "default" for the receipt preview.
    std::shared_ptr<OutletSettingsSource> outletSettings;
    // The names of the `categories` rows in table order (the catalogue store's).
    std::function<QStringList()> categoryNames;
    // Seams with the real thing as default: the system spooler's printers and
    // the machine's addresses for the network scan.
    std::function<QStringList()> spoolerPrinterNames;
    LanPrinterScan::AddressSource scanAddresses;
    // A new printer's id; a UUID v4 by default.
    std::function<QString()> newPrinterId;
};

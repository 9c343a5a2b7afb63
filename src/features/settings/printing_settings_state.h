#pragma once

#include "features/settings/printing_settings_collaborators.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoroTask>

// What the receipt page and the devices page show beyond the manager's own
// lists: the receipt previews' texts and switches (only the footer switch is
// stored) and each printer's pause between queued jobs. Lives as long as the
// settings screen's state, so a page rebuilt in place finds it unchanged.
class PrintingSettingsState : public QObject
{
    Q_OBJECT

public:
    struct Receipt
    {
        bool previewShowLogo = true;
        bool previewShowOutletName = true;
        QString previewOutletName = QStringLiteral("QIV Restaurant");
        bool previewShowAddress = true;
        QString previewAddress = QStringLiteral("Jl. Merdeka No. 123, Jakarta Selatan");
        bool previewShowPhone = true;
        QString previewPhone = QStringLiteral("021-12345678");
        bool previewShowCustomHeader = false;
        QString previewCustomHeader = QStringLiteral("Selamat Datang di Outlet Kami");
        bool previewShowProductInfo = true;
        bool showFooter = true;
        QString footerText = QStringLiteral("Terima kasih atas kunjungan Anda!");
        QString previewPaperSize = QStringLiteral("58mm");
        bool kitchenShowTableCustomer = true;
        bool kitchenShowCashier = true;
        bool kitchenShowPrintTime = true;
    };

    explicit PrintingSettingsState(PrintingSettingsCollaborators with, QObject *parent = nullptr);

    // Both loaders, once, as the settings screen is created; the row is read
    // without holding up the screen.
    void start();
    QCoro::Task<void> loadReceiptOutletInfo();
    // The preferences store answers at once here, so this one is plain.
    void loadReceiptPrefs();

    const PrintingSettingsCollaborators &collaborators() const { return m_with; }

    const Receipt &receipt() const { return m_receipt; }
    // Preview-only values; redraws.
    void setReceipt(const Receipt &receipt);
    // Redraws with the new value first, then stores `rcpt_showFooter` and has
    // the outlet holder take it.
    void setShowFooter(bool show);

    // 0 for a printer without an entry.
    int printDelay(const QString &printerId) const { return m_printDelays.value(printerId, 0); }
    const QHash<QString, int> &printDelays() const { return m_printDelays; }
    // One second more or less within 0..30: redraws, then stores the
    // printer's own key. Answers whether the value changed.
    bool stepPrintDelay(const QString &printerId, int step);

Q_SIGNALS:
    void receiptChanged();
    void printDelaysChanged();

private:
    static QCoro::Task<void> loadReceiptOutletInfoOf(QPointer<PrintingSettingsState> self);
    static QCoro::Task<void> saveReceiptBool(QPointer<PrintingSettingsState> self, bool value);

    PrintingSettingsCollaborators m_with;
    Receipt m_receipt;
    QHash<QString, int> m_printDelays;
};

#pragma once

#include "printing/printer_config.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>

#include <QCoroTask>

class MultiPrinterManager;
class QVBoxLayout;
class QLineEdit;

// "Konfigurasi: <name>": the options of one configured printer, its save and
// its removal. Name, type, address, port and role stay as they were added.
class PrinterConfigDialog : public QDialog
{
    Q_OBJECT

public:
    // `categories` are the names of the catalogue's categories in table order.
    PrinterConfigDialog(
        PrinterConfig printer, const QStringList &categories, MultiPrinterManager &printers, QWidget *parent = nullptr);

    // The working category list as the chips show it.
    QStringList categories() const { return m_kategori; }
    int copies() const { return m_copies; }

    QCoro::Task<void> save();
    // Removes the printer; the confirmation has been answered yes.
    QCoro::Task<void> remove();

Q_SIGNALS:
    void saved(const QString &name);
    void removed();

private:
    static QCoro::Task<void> runSave(QPointer<PrinterConfigDialog> self);
    static QCoro::Task<void> runRemove(QPointer<PrinterConfigDialog> self);
    void redraw();
    void askRemove();

    PrinterConfig m_printer;
    QStringList m_choices;
    MultiPrinterManager &m_printers;
    bool m_autoPrintOrder;
    bool m_autoPrintPayment;
    bool m_hasCutter;
    QStringList m_kategori;
    int m_copies;
    QString m_paperSize;
    QString m_fontSize;
    QLineEdit *m_header = nullptr;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_column = nullptr;
};

#pragma once

#include "services/shifts/cash_drawer.h"
#include "services/shifts/drawer_figures.h"
#include "ui/widgets/qiv_modal_barrier.h"

#include <QCoroTask>
#include <QPointer>

#include <optional>

class CashDrawer;
class OutletInfo;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVariantAnimation;

// "Tambah Kas": a manual cash in or cash out with its amount and note. The
// entry it stores keeps one id for as long as the dialog is open, so a
// repeated "Simpan & Kirim" after a failure can never store it twice.
class CashEntryDialog : public QivModalBarrier
{
    Q_OBJECT
public:
    CashEntryDialog(QWidget *context, CashDrawer &drawer, const OutletInfo &outlet);

    QString type() const { return m_type; }
    bool isSaving() const { return m_saving; }

Q_SIGNALS:
    // The entry is stored; the dialog closes right after.
    void saved(const CashEntry &entry);

private:
    void chooseType(const QString &type);
    QCoro::Task<> save();
    void setSaving(bool saving);

    CashDrawer &m_drawer;
    const OutletInfo &m_outlet;
    QString m_type;
    bool m_saving = false;
    std::optional<CashEntryStore::NewEntry> m_entry;
    QPushButton *m_in = nullptr;
    QPushButton *m_out = nullptr;
    QLineEdit *m_amount = nullptr;
    QPlainTextEdit *m_notes = nullptr;
    QPushButton *m_save = nullptr;
    QPointer<QVariantAnimation> m_spin;
};

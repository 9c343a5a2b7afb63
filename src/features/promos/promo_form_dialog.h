/*
 * Declares the modal form that PromoScreen opens both to add and to edit a promo. The choices are
 * gathered in one PromoRules::Draft, m_draft, which draft() exposes for reading. The caller learns
 * of a save through `onSaved`, which receives the saved name, and not through a return value.
 */
#pragma once

#include "features/promos/promo_services.h"
#include "services/promos/promo_rules.h"
#include "ui/widgets/qiv_modal_barrier.h"

#include <functional>
#include <optional>

class FlowLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QivSwitch;

// "Tambah Promo Baru" / "Ubah Promo". Every choice stays in the dialog
// until the save button succeeds; a refused or failed save keeps it open.
class PromoFormDialog : public QivModalBarrier
{
    Q_OBJECT

public:
    using Collaborators = PromoServices;

    // An empty `promo` means a new record, a filled one the record to change. The products and
    // services come in by value, as PromoScreen opens the dialog without waiting for it to close.
    PromoFormDialog(QWidget *context, const std::optional<PromoRecord> &promo, QList<ProductChoice> products,
        std::function<void(const QString &savedName)> onSaved, Collaborators collaborators);

    void setScope(const QString &scope);
    void openProductPicker();
    void pickStartDate();
    void pickEndDate();
    void clearDates();
    void save();
    // Refers into the dialog, which PromoScreen deletes once it finishes; copy the draft to keep
    // it longer.
    const PromoRules::Draft &draft() const { return m_draft; }

private:
    void refresh();
    std::optional<QDate> askDate(const QDate &initial);

    Collaborators m_with;
    std::optional<PromoRecord> m_promo;
    QList<ProductChoice> m_products;
    std::function<void(const QString &)> m_onSaved;
    PromoRules::Draft m_draft;
    QPushButton *m_scopeTransaction = nullptr;
    QPushButton *m_scopeProduct = nullptr;
    QWidget *m_productSection = nullptr;
    QWidget *m_productChips = nullptr;
    FlowLayout *m_productFlow = nullptr;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_description = nullptr;
    QPushButton *m_start = nullptr;
    QPushButton *m_end = nullptr;
    QPushButton *m_clearDates = nullptr;
    QRadioButton *m_percent = nullptr;
    QRadioButton *m_nominal = nullptr;
    QLabel *m_valueLabel = nullptr;
    QLineEdit *m_value = nullptr;
    QLabel *m_minimumLabel = nullptr;
    QLineEdit *m_minimum = nullptr;
    QivSwitch *m_active = nullptr;
};

/*
 * Returns a copy of the services in which an empty push becomes a no-op and empty questions become
 * the real dialogs, so the copy's callbacks can be called unchecked; api and records pass through
 * unchanged, null included.
 */
#include "features/pos/customers/crm_services.h"

#include "ui/widgets/qiv_dialog.h"

CrmServices CrmServices::withDefaults() const
{
    CrmServices filled = *this;
    if (!filled.requestPush)
        filled.requestPush = [] {};
    if (!filled.pickDate)
        filled.pickDate = &DatePickerDialog::pick;
    if (!filled.ask)
        filled.ask = [](QWidget *context, const QString &title, const QString &message, QivDialogType type,
                         const QString &confirmLabel, const std::optional<QString> &cancelLabel) {
            return QivDialog::show(context, title, message, type, confirmLabel, cancelLabel);
        };
    return filled;
}

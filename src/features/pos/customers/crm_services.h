#pragma once

#include "ui/widgets/date_picker_dialog.h"
#include "ui/widgets/qiv_dialog_type.h"

#include <QDate>
#include <QString>

#include <functional>
#include <optional>

class ApiSyncService;
class CustomerRecords;
class QWidget;

// What the customer dialogs work with: the customer operations of the cloud
// client (all local), the stored sales and notes, the push of the
// sync engine, and the modal questions, which tests answer themselves.
struct CrmServices
{
    ApiSyncService *api = nullptr;
    CustomerRecords *records = nullptr;
    // Starts a push cycle now; nobody waits for it.
    std::function<void()> requestPush;
    // A date from the calendar, or nothing when dismissed.
    std::function<std::optional<QDate>(QWidget *context, const DatePickerDialog::Request &request)> pickDate;
    // QivDialog::show: true on confirm, false on cancel, nothing otherwise.
    std::function<std::optional<bool>(QWidget *context, const QString &title, const QString &message,
        QivDialogType type, const QString &confirmLabel, const std::optional<QString> &cancelLabel)>
        ask;

    // The real dialogs wherever a seam is empty.
    CrmServices withDefaults() const;
};

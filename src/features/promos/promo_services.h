#pragma once

#include "models/user.h"
#include "services/promos/promo_records.h"

#include <QDate>
#include <QDateTime>

#include <functional>
#include <memory>
#include <optional>

class RolePermissions;
class QWidget;

// What the promo page uses of the till; the root fills it.
struct PromoServices
{
    // The stored promotions; the page lists nothing and saves nothing when null.
    std::shared_ptr<PromoRecords> records;
    // The signed-in employee; nobody when empty.
    std::function<std::optional<User>()> signedInUser;
    // Whose role may change promos; nobody may when null.
    const RolePermissions *permissions = nullptr;
    // The delete question; the shared dialog when empty.
    std::function<bool(QWidget *context, const QString &title, const QString &message)> confirm;
    // A day between `first` and `last`, starting at `initial`; nothing when
    // dismissed. A calendar dialog when empty.
    std::function<std::optional<QDate>(QWidget *context, const QDate &initial, const QDate &first, const QDate &last)>
        pickDate;
    // Clock::now() when empty.
    std::function<QDateTime()> now;
};

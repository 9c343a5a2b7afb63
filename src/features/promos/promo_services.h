#pragma once

#include "models/promo_write.h"
#include "models/user.h"
#include "utils/result.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

class RolePermissions;
class QWidget;

// What the promo page uses of the till; the root fills it.
struct PromoServices
{
    // Every promo row, newest first; required.
    std::function<Result<QList<QVariantMap>>()> rows;
    // The products a per-product promo may name (id, name), by name.
    std::function<Result<QList<QVariantMap>>()> productChoices;
    std::function<Result<void>(const PromoWrite &promo)> save;
    std::function<Result<void>(const QString &id)> remove;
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

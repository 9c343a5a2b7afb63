#pragma once

#include "models/transaction.h"
#include "models/user.h"

#include <QList>
#include <QString>

// Sample records for empty screens: the staff list the attendance screen
// offers until the outlet's real staff are loaded, and sales the dashboard
// shows while it has none of its own.
class MockData
{
public:
    // Process-wide and mutable: staff loads empty it and fill it with the
    // users they read. Starts with four sample users.
    static QList<User> &users();
    // Built anew on every call, one to five hours before now.
    static QList<Transaction> transactions();

    // The sample users share one PIN. It is a setting, not a constant of the
    // code, so a till can change it; it is never logged.
    static constexpr QLatin1StringView kSamplePinKey { "sample_users_pin" };
    static QString samplePin();
};

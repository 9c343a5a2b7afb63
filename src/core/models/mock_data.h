#pragma once

#include "models/transaction.h"
#include "models/user.h"

#include <QList>
#include <QString>

class Preferences;

// Sample records for empty screens: the staff list the attendance screen
// offers until the outlet's real staff are loaded, and sales the dashboard
// shows while it has none of its own.
class MockData
{
public:
    // Starts with four sample users sharing the sample PIN of `preferences`.
    explicit MockData(Preferences &preferences);

    // Staff loads empty it and fill it with the users they read.
    QList<User> &users() { return m_users; }
    const QList<User> &users() const { return m_users; }
    // Built anew on every call, one to five hours before now.
    static QList<Transaction> transactions();

    // The sample users share one PIN. It is a setting, not a constant of the
    // code, so a till can change it; it is never logged.
    static constexpr QLatin1StringView kSamplePinKey { "sample_users_pin" };
    QString samplePin() const;

private:
    Preferences &m_preferences;
    QList<User> m_users;
};

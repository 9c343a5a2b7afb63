/*
 * Builds the state that the sign-in and lock screen tests run against. open() prepares a fresh
 * store with its outlet and permissions, addUser() puts employees in it, and makeAuth() then
 * builds the AuthProvider over all of them. signInDelay is copied when makeAuth() runs, so a test
 * sets it before that, while cloudAnswer is read at the moment of the cloud sign-in. close() ends
 * the round that open() began.
 */
#pragma once

#include "config/preferences.h"
#include "printing/outlet_info.h"
#include "providers/auth_provider.h"
#include "providers/fallback_pin.h"
#include "providers/role_permissions.h"
#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "support/memory_secret_store.h"
#include "support/scratch_store.h"

#include <QTest>

#include <chrono>
#include <memory>
#include <optional>

// A scratch database and preferences, employees in the users table and an
// AuthProvider over them whose cloud sign-in answers what the test says.
class AuthScreenFixture
{
public:
    MemorySecretStore secrets;
    std::optional<OrderedJson> cloudAnswer;
    std::chrono::milliseconds signInDelay { 0 };
    std::unique_ptr<OutletInfo> outlet;
    std::unique_ptr<RolePermissions> permissions;
    std::unique_ptr<AuthProvider> auth;

    void open()
    {
        m_store.open(QStringLiteral("auth"));
        outlet = std::make_unique<OutletInfo>(*m_store.db(), *m_store.prefs());
        secrets.m_values.clear();
        // The till's fallback PIN for these tests; the lock screen tests type it for an employee
        // who has no PIN.
        secrets.m_values.insert(QString(FallbackPin::kKey), QStringLiteral("5283"));
        permissions = std::make_unique<RolePermissions>(*m_store.db());
        permissions->reload();
        cloudAnswer.reset();
        signInDelay = std::chrono::milliseconds(0);
    }
    void close()
    {
        // The provider was built on raw pointers to outlet and permissions and on references into
        // the store, so it goes first and the store last.
        auth.reset();
        outlet.reset();
        permissions.reset();
        m_store.close();
    }

    // Email stays NULL. Returns whether the insert succeeded, for the caller to check.
    bool addUser(const QString &id, const QString &name, const QString &role, const QVariant &pin)
    {
        return m_store.db()
            ->database()
            ->prepare("INSERT INTO users (id, name, email, role, pin) VALUES (?, ?, NULL, ?, ?)")
            .bindAll(id, name, role, pin)
            .exec()
            .isOk();
    }

    AuthProvider &makeAuth()
    {
        AuthProvider::Collaborators with;
        with.secrets = &secrets;
        with.outlet = outlet.get();
        with.permissions = permissions.get();
        with.cloudLogin = [this](QString, QString) -> QCoro::Task<std::optional<OrderedJson>> {
            auto answer = cloudAnswer;
            co_return answer;
        };
        with.cloudLogout = []() -> QCoro::Task<void> { co_return; };
        with.signInDelay = signInDelay;
        with.pinCheckDelay = std::chrono::milliseconds(0);
        // A second call destroys the earlier provider, so references to it go stale.
        auth = std::make_unique<AuthProvider>(*m_store.db(), *m_store.prefs(), std::move(with));
        return *auth;
    }

    // The preferences the AuthProvider reads and writes.
    Preferences &prefs() { return *m_store.prefs(); }

private:
    ScratchStore m_store;
};

#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

class LocalDatabase;

// Rows of the billing tables as the catalogue pulls and earlier sessions
// leave them, written straight into a test's database.
class BillingSeed
{
public:
    explicit BillingSeed(LocalDatabase &database) : m_database(database) { }

    void unit(const QString &id, const QString &name);
    void product(const QString &id, const QString &name, std::optional<double> hourlyRate,
        std::optional<int> defaultDurationMinutes = std::nullopt, bool isBilling = true, bool isAvailable = true);
    // A session started at `startedAt`; a duration makes it a package.
    void session(const QString &id, const QString &unitId, const QDateTime &startedAt, double hourlyRate,
        std::optional<qint64> durationSeconds = std::nullopt, const QString &status = QStringLiteral("running"),
        const QString &productName = QStringLiteral("PS5 Reguler"));
    int count(const char *sql);

private:
    LocalDatabase &m_database;
};

#pragma once

#include <QByteArray>
#include <QVariantList>

class LocalDatabase;

// Rows a test writes straight into its database.
namespace SeedSql {

// Runs one statement with `values` bound in order; a refused one fails the
// running test with the database's message.
void exec(LocalDatabase &database, const QByteArray &sqlText, const QVariantList &values = {});

} // namespace SeedSql

#pragma once

#include "utils/result.h"

#include <QString>

class LocalDatabase;

// Switching a product on or off for sale at this till. The sync columns are
// left alone: the change reaches the cloud by its own direct call, and the
// background push must not carry the whole row back.
class ProductAvailabilityStore
{
public:
    explicit ProductAvailabilityStore(LocalDatabase &database);

    Result<void> setAvailable(const QString &productId, bool isAvailable);

private:
    LocalDatabase &m_database;
};

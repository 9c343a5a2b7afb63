#pragma once

#include "services/settings/outlet_settings_source.h"

#include <QList>
#include <QObject>

// The outlet settings row without a database: `stored` is what a read finds
// (nullopt: no row), held back while `held` until release(); saves are kept
// in `saved` and answered with `saveAnswer`.
class FakeOutletSettings : public QObject, public OutletSettingsSource
{
    Q_OBJECT

public:
    std::optional<OutletInfoFields> stored;
    bool held = false;
    QList<OutletInfoFields> saved;
    Result<void> saveAnswer;

    void release() { Q_EMIT released(); }

    QCoro::Task<std::optional<OutletInfoFields>> read() override;
    Result<void> save(const OutletInfoFields &fields, const QDateTime &now) override;

Q_SIGNALS:
    void released();
};

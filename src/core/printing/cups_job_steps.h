#pragma once

#include "utils/result.h"

#include <QByteArray>
#include <QString>

// The steps of one raw job once the spooler has created it, as libcups takes
// them. The order, and the clean-up after a failed step, live in
// CupsSpoolerBackend::sendDocument; tests hand it steps that fail where they
// choose, since a real spooler cannot be made to drop a write on cue.
class CupsJobSteps
{
public:
    virtual ~CupsJobSteps() = default;

    virtual bool startDocument() = 0;
    virtual bool write(const QByteArray &bytes) = 0;
    // Fails with the spooler's status as the error code.
    virtual Result<void> finishDocument() = 0;
    virtual void cancelJob() = 0;
    virtual QString lastError() const = 0;
};

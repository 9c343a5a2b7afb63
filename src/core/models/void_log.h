#pragma once

#include <QString>

// One void authorised on the spot by an employee's PIN, kept for as long as
// the till runs.
struct VoidLog
{
    // Milliseconds since the epoch at the authorisation, as decimal text.
    QString id;
};

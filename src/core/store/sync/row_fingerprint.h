#pragma once

#include <QByteArray>
#include <QVariantMap>

// What identifies the content of a stored row apart from its sync
// bookkeeping. An upload's answer settles a row only while this is what it
// was when the row was sent: a row saved again meanwhile goes out again.
struct RowFingerprint
{
    // A customer note's deletion changes nothing but its status, so there
    // the status counts.
    enum class Status { Ignored, Counts };
    static QByteArray of(QVariantMap row, Status status = Status::Ignored);
};

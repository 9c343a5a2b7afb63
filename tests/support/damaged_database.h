#pragma once

#include <QString>

// Writes a till file at `path` whose table "filler" has had its root page
// overwritten on disk: the header and the schema still read, the page does
// not. False when the file could not be made.
struct DamagedDatabase
{
    static bool write(const QString &path);
};

#pragma once

#include "utils/result.h"

#include <QByteArray>
#include <QString>

// Writes a file under a name that must be new, such as the till's own copy
// of a chosen photo. The bytes go to a private file beside the target first
// and take the target's name in one step, so a reader never sees half a
// file; and nothing found at that name is written through or replaced: a
// link planted there could otherwise point the till's write at any file the
// till may change.
class FreshFile
{
public:
    FreshFile() = delete;

    // Fails, with an Indonesian text, when anything (a file, a link, even a
    // broken one) already has the name or the folder cannot take the file.
    static Result<void> write(const QString &target, const QByteArray &bytes);
};

#pragma once

class QLockFile;

// A process killed between creating a lock file and writing its owner into
// it leaves an empty file. QLockFile cannot tell whose lock that is: it waits
// for the file to age (QSettings: 30 s of frozen screen) or, with no stale
// time, forever. Removes such a file when `lock` cannot be taken; answers
// whether the lock is now free to take. A lock naming an owner is kept.
bool clearAbandonedLock(QLockFile &lock);

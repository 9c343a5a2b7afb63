/*
 * Defines the shared log category, with debug messages enabled by default.
 */
#include "utils/log.h"

Q_LOGGING_CATEGORY(lcQiv, "qiv", QtDebugMsg)

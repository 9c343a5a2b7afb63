#pragma once

#include <QLoggingCategory>

// Every line of the till starts with its component's tag in square brackets
// ("[Sync] ", "[API] ", "[MPM] " ...), so a support person can grep one
// component out of a mixed log. All components share one category so a test
// can capture every line with a single message handler.
Q_DECLARE_LOGGING_CATEGORY(lcQiv)

#define QIV_DEBUG(tag) qCDebug(lcQiv).noquote() << "[" tag "]"
#define QIV_INFO(tag) qCInfo(lcQiv).noquote() << "[" tag "]"
#define QIV_WARN(tag) qCWarning(lcQiv).noquote() << "[" tag "]"
#define QIV_CRITICAL(tag) qCCritical(lcQiv).noquote() << "[" tag "]"

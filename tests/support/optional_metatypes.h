#pragma once

#include <QMetaType>
#include <QString>

#include <optional>

// Optional values as QtTest data columns. Declared once here: test files of
// one suite compile in unity batches, where a second declaration is an error.
Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(std::optional<QString>)

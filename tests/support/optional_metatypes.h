#pragma once

#include <QMetaType>

#include <optional>

// Optional amounts as a QtTest data column. Declared once here: test files of
// one suite compile in unity batches, where a second declaration is an error.
Q_DECLARE_METATYPE(std::optional<double>)

#pragma once

#include "ui/widgets/qiv_dialog_type.h"

#include <QMetaType>

// The notice kinds as QtTest data columns, declared once for every test file
// of the suite (they compile in unity batches).
Q_DECLARE_METATYPE(QivDialogType)

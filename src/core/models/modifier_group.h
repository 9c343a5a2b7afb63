#pragma once

#include "models/modifier.h"

#include <QList>
#include <QString>

// An option group offered for a product. Whoever builds one from a catalogue
// row sets maxSelection to the number of options when the row has no limit,
// and builds no group at all when it has no options.
struct ModifierGroup
{
    QString extraGroupId;
    QString name;
    QString selectionMode = QStringLiteral("single"); // "single" or "multiple"
    bool isRequired = false;
    int maxSelection = 0; // 0 or less: no limit
    QList<Modifier> modifiers;

    bool operator==(const ModifierGroup &other) const;
};

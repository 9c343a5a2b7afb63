#pragma once

#include <QString>

// Buttons, tabs, check boxes and menu entries read a single "&" as the mark of
// a shortcut letter: "Roti & Kue" would show as "Roti _Kue". Names that come
// from the outlet's data, and texts meant exactly as written, go through
// here before they become such a caption.
class LiteralText
{
public:
    static QString forButton(const QString &text);
};

#pragma once

#include <QString>

// The port a printer dialog's field stands for.
class PrinterPort
{
public:
    static constexpr int kDefault = 9100;

    // The field as a port; 9100 for anything that is not a whole number in
    // 1..65535, so a slip of the finger never stores a port nothing listens on.
    static int parse(const QString &text);
};

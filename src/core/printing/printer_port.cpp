/*
 * Trims and parses the field, so " 9101 " gives 9101 and "70000" gives 9100.
 */
#include "printing/printer_port.h"

int PrinterPort::parse(const QString &text)
{
    bool ok = false;
    const int port = text.trimmed().toInt(&ok);
    if (!ok || port < 1 || port > 65535)
        return kDefault;
    return port;
}

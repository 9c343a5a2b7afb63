#pragma once

#include <QString>

class FakeLanPrinter;
class MultiPrinterManager;

// Prints one more ticket ("Penanda") straight to `printerId` and waits until
// `printer` has it and no connection to it is open. The manager talks to one
// printer over one connection, in order, so whatever it sent there before has
// arrived too: a test counts the tickets afterwards instead of sleeping past
// a print that must not happen. False when the marker never arrived.
bool printMarkerTicket(MultiPrinterManager &printers, const QString &printerId, const FakeLanPrinter &printer);

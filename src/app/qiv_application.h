#pragma once

#include <QApplication>

#include <functional>

// The till's QApplication: an exception that escapes a slot, an event
// handler or a coroutine resumed from the event loop is written to the error
// log and the event is treated as not handled; the till keeps running.
class QivApplication : public QApplication
{
    Q_OBJECT

public:
    QivApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

    // The guard around one delivery, usable without a second application.
    static bool deliverGuarded(QObject *receiver, QEvent *event, const std::function<bool()> &deliver);
};

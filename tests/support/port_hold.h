#pragma once

#include <QtGlobal>

// Keeps a loopback port that a stand-in server stopped listening on. A closed
// listener frees its port, and another test process running alongside may
// bind it at once, so a till that should meet "connection refused" reaches a
// stranger's server instead. A socket bound without listening keeps the port
// taken while every connect to it is still refused.
class PortHold
{
public:
    PortHold() = default;
    ~PortHold();
    PortHold(const PortHold &) = delete;
    PortHold &operator=(const PortHold &) = delete;

    // Fails when the port still carries connections of the old listener;
    // the port is then left free, as before.
    bool hold(quint16 port);
    void release();

private:
    int m_fd = -1;
};

#pragma once

#include <QByteArray>

// Whether a connection to the master's peer port has asked for a link in
// full, judged from the bytes it sent before its WebSocket upgrade. A till
// sends its whole upgrade request as it connects and then waits a round
// trip for the master's challenge; a connection that stalls after a byte or
// two, or never speaks, costs its sender nothing. So when the port's
// handshake pool is full, one that has sent a complete request is the last
// to give way.
class PeerUpgradeRequest
{
public:
    PeerUpgradeRequest() = delete;

    // The path a till asks to link on, and the only one upgraded.
    static constexpr char kLinkPath[] = "/ws";

    // `head` holds what the connection sent, from its first byte. Complete
    // takes what the WebSocket handshake itself requires: "GET" of "/ws"
    // (a query may follow) over HTTP/1.1, a Host, "Upgrade: websocket",
    // "upgrade" among the Connection tokens, a Sec-WebSocket-Key of 16
    // bytes in base64 and Sec-WebSocket-Version 13, the header ended by an
    // empty line. A request still arriving, one cut short and one for
    // something else ("/ping") are not.
    static bool isComplete(const QByteArray &head);
    // Where the header of `head` ends (after its empty line), or -1 while it
    // has not ended. `from`: where to start looking, for a head that grows.
    static qsizetype headerEnd(const QByteArray &head, qsizetype from = 0);
};

#pragma once

#include "models/p2p_event.h"
#include "utils/json_util.h"

#include <QByteArray>

// The text one event travels as between tills: a compact JSON object with
// "id", "deviceId", "localSeq" (an integer), "eventType", "payload" (an
// object) and "createdAt" (local time without zone), in that order. The
// text is unsigned; the sender signs it as it goes out.
class P2PWireEvent
{
public:
    P2PWireEvent() = delete;

    static QByteArray text(const P2PEvent &event);
};

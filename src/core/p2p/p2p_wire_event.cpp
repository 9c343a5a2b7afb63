/*
 * Assigns the members one at a time to an object that keeps insertion order, so the sequence of
 * assignments below is the order on the wire.
 */
#include "p2p/p2p_wire_event.h"

#include "utils/iso_time.h"

QByteArray P2PWireEvent::text(const P2PEvent &event)
{
    OrderedJson wire = OrderedJson::object();
    wire["id"] = JsonUtil::toStd(event.id);
    wire["deviceId"] = JsonUtil::toStd(event.deviceId);
    wire["localSeq"] = static_cast<std::int64_t>(event.localSeq);
    wire["eventType"] = JsonUtil::toStd(event.eventType);
    wire["payload"] = event.payload;
    wire["createdAt"] = JsonUtil::toStd(IsoTime::toLocalIso(event.createdAt));
    return JsonUtil::dump(wire);
}

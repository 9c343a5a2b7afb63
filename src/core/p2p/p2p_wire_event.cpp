#include "p2p/p2p_wire_event.h"

#include "utils/iso_time.h"

#include <QMetaType>

QByteArray P2PWireEvent::text(const P2PEvent &event)
{
    OrderedJson wire = OrderedJson::object();
    wire["id"] = JsonUtil::toStd(event.id);
    wire["deviceId"] = JsonUtil::toStd(event.deviceId);
    wire["localSeq"] = static_cast<std::int64_t>(event.localSeq);
    wire["eventType"] = JsonUtil::toStd(event.eventType);
    wire["payload"] = fromVariant(event.payload);
    wire["createdAt"] = JsonUtil::toStd(IsoTime::toLocalIso(event.createdAt));
    return JsonUtil::dump(wire);
}

OrderedJson P2PWireEvent::fromVariant(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        return nullptr;
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Long:
        return static_cast<std::int64_t>(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::ULong:
        return static_cast<std::uint64_t>(value.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    case QMetaType::QVariantMap: {
        OrderedJson object = OrderedJson::object();
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            object[JsonUtil::toStd(it.key())] = fromVariant(it.value());
        return object;
    }
    case QMetaType::QVariantHash: {
        OrderedJson object = OrderedJson::object();
        const QVariantHash hash = value.toHash();
        for (auto it = hash.cbegin(); it != hash.cend(); ++it)
            object[JsonUtil::toStd(it.key())] = fromVariant(it.value());
        return object;
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        OrderedJson array = OrderedJson::array();
        for (const QVariant &element : value.toList())
            array.push_back(fromVariant(element));
        return array;
    }
    default:
        break;
    }
    return JsonUtil::toStd(value.toString());
}

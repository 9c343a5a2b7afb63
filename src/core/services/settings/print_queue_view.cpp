/*
 * Turns stored print jobs into the tiles of a queue list and counts the jobs still under way.
 * tileFor combines the job's status, the matching printer and the order number found in the JSON
 * payload, and has a fallback for each one that is missing or unreadable.
 */
#include "services/settings/print_queue_view.h"

#include "utils/iso_time.h"
#include "utils/json_util.h"

namespace {

struct StatusLook
{
    QString label;
    PrintQueueTile::Tone tone;
};

StatusLook lookOf(const QString &status, int retries)
{
    if (status == QLatin1String("pending"))
        return { QStringLiteral("Menunggu"), PrintQueueTile::Tone::waiting };
    if (status == QLatin1String("processing"))
        return { QStringLiteral("Memproses"), PrintQueueTile::Tone::working };
    if (status == QLatin1String("completed"))
        return { QStringLiteral("Selesai"), PrintQueueTile::Tone::done };
    if (status == QLatin1String("failed"))
        return { QStringLiteral("Gagal (%1)").arg(retries), PrintQueueTile::Tone::failed };
    if (status == QLatin1String("cancelled"))
        return { QStringLiteral("Dibatalkan"), PrintQueueTile::Tone::neutral };
    // An unknown status is shown under its own text in the neutral tone.
    return { status, PrintQueueTile::Tone::neutral };
}

} // namespace

QString PrintQueueView::orderNumberOf(const QVariant &payload)
{
    // A NULL payload becomes an empty object, which simply has no order number.
    const QString text = payload.isNull() ? QStringLiteral("{}") : payload.toString();
    const Result<OrderedJson> parsed = JsonUtil::parse(text);
    if (!parsed || !parsed.value().is_object())
        return {};
    // Only text: a number there is not what the order showed.
    const auto number = parsed.value().find("orderNumber");
    if (number == parsed.value().end() || !number->is_string())
        return {};
    return JsonUtil::fromStd(number->get<std::string>());
}

PrintQueueTile PrintQueueView::tileFor(
    const PrintJobRecord &job, const QList<PrinterConfig> &printers, const QDateTime &now)
{
    PrintQueueTile tile;
    tile.id = job.id;
    tile.status = job.status;
    const StatusLook look = lookOf(tile.status, job.retryCount);
    tile.label = look.label;
    tile.tone = look.tone;
    tile.type = job.type;

    const QString &printerId = job.printerId;
    // Stays the id when the printer is no longer configured; the role is then not set.
    QString name = printerId;
    for (const PrinterConfig &printer : printers) {
        if (printer.id == printerId) {
            name = printer.name;
            tile.role = printer.role.toUpper();
            break;
        }
    }
    const QString orderNumber = orderNumberOf(job.payload);
    // Printer "Dapur" with order "A12" gives "Dapur · #A12"; without an order number the name
    // stands alone.
    tile.title = orderNumber.isEmpty() ? name : name + QStringLiteral(" · #") + orderNumber;

    const QDateTime created = IsoTime::parse(job.createdAt);
    // An unreadable time falls back to now, so the tile always has a valid date if the caller
    // passes one.
    tile.createdAt = created.isValid() ? created : now;
    // A job being processed can't be cancelled, but a failed one can.
    tile.cancellable = tile.status == QLatin1String("pending") || tile.status == QLatin1String("failed");
    return tile;
}

int PrintQueueView::activeCount(const QList<PrintJobRecord> &jobs)
{
    int count = 0;
    for (const PrintJobRecord &job : jobs) {
        // Failed jobs are not counted, although their tiles can still be cancelled.
        if (job.status == QLatin1String("pending") || job.status == QLatin1String("processing"))
            ++count;
    }
    return count;
}

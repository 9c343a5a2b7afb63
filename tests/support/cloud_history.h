#pragma once

#include "support/stand_in_cloud.h"
#include "utils/json_util.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// What a cloud keeps of an outlet's sales and cash-drawer entries as its
// tills upload them, and how it lists them to the tills' history pulls:
//   GET /transactions?date_from=&date_to=&per_page=&page=
//       {data, current_page, last_page, per_page, total}
//   GET /cash-register?date_from=&date_to=   {data}
// A record gets the cloud's own id when it first arrives and keeps it; one
// sent again (a sale given back later, a retry) replaces what is kept under
// its sync id. Every key a till sends is kept and listed as sent, the ones
// this cloud does not know included, after the cloud's `id`. Lists run
// newest first; dates are the local calendar dates of `created_at`.
class CloudHistory
{
public:
    // How a listed entry names the sale it gives back: as its till sent it
    // (that till's sync id of the sale), or by the cloud's own id of the
    // sale, which names no row on any till.
    enum class SaleLink { AsSent, CloudId };

    void setSaleLink(SaleLink link) { m_saleLink = link; }

    // `id`: the cloud's id when the caller keeps ids of its own (a file);
    // none: the next one here. A record without a sync id is not kept.
    void keepSale(const OrderedJson &sale, const QString &outletId = {}, std::optional<qint64> id = std::nullopt);
    void keepCashEntry(const OrderedJson &entry, const QString &outletId = {}, std::optional<qint64> id = std::nullopt);
    // What a till's upload carried: the sales among the items of
    // POST /sync/upload, the entry of POST /cash-register.
    void keepUpload(const StandInCloud::Request &request);

    // The answer to a history pull, none for any other request. An outlet
    // (X-Outlet-Id) is listed its own records and those kept without one.
    std::optional<StandInCloud::Answer> answer(const StandInCloud::Request &request) const;

private:
    struct Record
    {
        qint64 id = 0;
        QString outletId;
        OrderedJson body;
    };
    struct Records
    {
        QList<Record> list;
        QHash<QString, qsizetype> bySyncId;
    };

    void keep(Records &records, const OrderedJson &body, const QString &outletId, std::optional<qint64> id);
    QList<const Record *> listed(const Records &records, const StandInCloud::Request &request) const;
    OrderedJson listedEntry(const Record &entry) const;

    Records m_sales;
    Records m_entries;
    qint64 m_lastId = 0;
    SaleLink m_saleLink = SaleLink::AsSent;
};

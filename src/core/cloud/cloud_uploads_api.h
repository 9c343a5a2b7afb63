#pragma once

#include "cloud/api_response.h"
#include "models/stored_sale.h"
#include "utils/json_util.h"
#include "utils/result.h"

#include <QCoroTask>
#include <QSet>
#include <QString>
#include <QVariantMap>

#include <chrono>
#include <memory>
#include <optional>

class CloudClient;
class LocalDatabase;
class SyncQueueStore;
class TransactionDao;
class PhotoCompressor;
class QHttpMultiPart;
class QTemporaryFile;

// Record uploads: sales, items, shifts, cash entries, attendance, customer
// notes, product photos and commission records.
class CloudUploadsApi
{
public:
    // Sent as device_id by the single sale upload when a stored sale has none.
    static constexpr const char *kClientName = "qiv-pos-desktop";
    static constexpr std::chrono::milliseconds kRecordUploadTimeout { 30000 };
    static constexpr int kBulkUploadLimit = 50;

    // The database is asked only whether it is still open after a wait.
    CloudUploadsApi(CloudClient &client, LocalDatabase &database, SyncQueueStore &queue, TransactionDao &sales);

    // A 200/201 counts only when its body is a JSON object: a captive portal
    // or proxy page answering in the cloud's place must not settle a row.
    static bool isAcceptedAnswer(const ApiResponse &response);
    // POST of one sale to "/sync/upload"; the answer of any status, or one
    // without status (error set) when building or sending failed.
    QCoro::Task<ApiResponse> uploadTransaction(StoredSale sale);
    // Up to 50 unsynced sales in one request; answers how many were marked.
    QCoro::Task<int> uploadPendingTransactions();
    // Whether one of the two sale uploads is sending this sale now. The push
    // cycle and the bulk upload of a download may run side by side; each
    // leaves to the other a sale it already carries, so a sale goes out once.
    bool isSaleUploading(const QString &id) const { return m_salesInFlight.contains(id); }
    QCoro::Task<bool> uploadSingleItem(OrderedJson item, QString type);
    // How one item upload ended; only a refusal is a failed try of the row.
    enum class ItemUpload { Accepted, Refused, Unreachable };
    QCoro::Task<ItemUpload> sendSingleItem(OrderedJson item, QString type);
    QCoro::Task<int> uploadPendingCommissionRecords();
    // The multipart form of one attendance row: user, type, time, the note
    // when set and a compressed copy of the photo when it is a local image
    // that exists; the push cycle adds its sync id, the full download sends none.
    static std::unique_ptr<QHttpMultiPart> attendanceMultipart(
        const QVariantMap &row, const std::optional<QString> &syncId, PhotoCompressor &photos);
    // Every not yet uploaded attendance row (at most 100, oldest first), one
    // request each; answers how many the cloud accepted with 201.
    QCoro::Task<int> uploadPendingAttendance();
    // One attendance row of the push cycle, with its sync id, as `token`'s
    // session; the answer of any status, or one without status (error set).
    QCoro::Task<ApiResponse> postAttendance(QVariantMap row, std::optional<QString> syncId, QString token);
    // One queued product photo to "/sync/upload-file": `copy` is the
    // compressed copy of `sourcePath` (whose base name it is sent under) and
    // is removed from disk with the request. `timeout` bounds the send and
    // the answer alike.
    QCoro::Task<ApiResponse> postQueuedPhoto(QString relatedId, QString relatedType, QString sourcePath,
        std::unique_ptr<QTemporaryFile> copy, QString token, std::chrono::milliseconds timeout);
    // One batch of customer notes to "/customer-notes/batch" as `token`'s
    // session; `notes` is the list sent under "notes".
    QCoro::Task<ApiResponse> postCustomerNotes(OrderedJson notes, QString token);
    QCoro::Task<ApiResponse> postShift(OrderedJson shift);
    QCoro::Task<ApiResponse> postCashEntry(OrderedJson entry);

private:
    CloudClient &m_client;
    LocalDatabase &m_database;
    SyncQueueStore &m_queue;
    TransactionDao &m_sales;
    // The payment screen and the push cycle both start the commission
    // upload; a second run beside the first would send the same records again.
    bool m_commissionUploadRunning = false;
    QSet<QString> m_salesInFlight;
};

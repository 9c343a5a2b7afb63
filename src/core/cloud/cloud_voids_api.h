#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>

#include <chrono>
#include <optional>

class CloudClient;

// Voids and refunds the owner approves from afar, and telling the cloud that
// a sale authorised on the spot is void.
class CloudVoidsApi
{
public:
    static constexpr std::chrono::milliseconds kApprovalTimeout { 15000 };

    // One line a request concerns.
    struct Item
    {
        QString productId;
        QString productName;
        // The whole line, or 1 for a one-unit decrease.
        double quantity = 0;
    };
    // What the screen shows: a success or an error notice with `message`.
    struct ApprovalResult
    {
        bool success = false;
        QString message;
    };

    explicit CloudVoidsApi(CloudClient &client);

    // POST "/void-approvals". `requestType` is "void" or "refund";
    // `targetUserId` (refunds) is sent only when one was chosen.
    QCoro::Task<ApprovalResult> submitVoidApproval(bool isFullRefund, QList<Item> items, QString reason,
        QString requestType, QString requestedBy, QString syncId, std::optional<qint64> targetUserId = {});
    // POST "/transactions/<id>/void"; true on HTTP 200 or 204.
    QCoro::Task<bool> voidTransactionOnServer(QString transactionId, QString reason, QString approvedBy);

private:
    CloudClient &m_client;
};

#pragma once

#include "orders/held_order_void.h"
#include "orders/order_provider.h"
#include "orders/sale_completion.h"
#include "orders/split_product_flow.h"
#include "p2p/local_sync_service.h"
#include "support/cloud_fixture.h"
#include "support/order_provider_collaborators.h"

#include <QList>
#include <QString>

#include <memory>

class FakeLanPrinter;

// A till that can take payments in a test: the stand-in cloud (signed in,
// answering uploads, completions and split locks), the order engine over
// the fixture's database, and the collaborators of sale completion. Two
// products with stock ("nasi" 10,000 and "teh" 5,000, category "Makanan"
// and "Minuman") and a customer "cust_1" with 100 points are stored.
class SaleCompletionRig
{
public:
    SaleCompletionRig();
    ~SaleCompletionRig();
    SaleCompletionRig(const SaleCompletionRig &) = delete;
    SaleCompletionRig &operator=(const SaleCompletionRig &) = delete;

    bool isReady() const { return m_ready; }
    CloudFixture &cloud() { return *m_cloud; }
    StandInCloud &standIn() { return m_cloud->cloud(); }
    LocalDatabase &database() { return m_cloud->database(); }
    OrderEngineParts &parts() { return *m_parts; }
    OrderProvider &orders() { return *m_orders; }
    SaleCompletion::Collaborators collaborators();
    // The flows over this till, built on first use as the till's context builds them.
    SaleCompletion &completion();
    SplitProductFlow &splitProducts();
    HeldOrderVoid &heldOrderVoid();

    // A configured LAN printer on the fake printer's port.
    bool addPrinter(const QString &id, const QString &role, const FakeLanPrinter &printer, bool autoPrint,
        const QStringList &categories = { QStringLiteral("Semua") });

    // One value of one row; "<none>" or -1 when there is none.
    QString text(const char *sqlText, const QString &bound);
    double number(const char *sqlText, const QString &bound);

    static Product product(const QString &id, double price, const QString &category);
    // Lines of "nasi" and "teh" as given (quantities), ids prefixed by the order id.
    static Order order(const QString &id, double nasi, double teh);

    // Waits until no push or upload started by a payment is still running.
    void settle();

private:
    std::unique_ptr<CloudFixture> m_cloud;
    std::unique_ptr<LocalSyncService> m_peer;
    std::unique_ptr<OrderEngineParts> m_parts;
    std::unique_ptr<OrderProvider> m_orders;
    std::unique_ptr<SaleCompletion> m_completion;
    std::unique_ptr<SplitProductFlow> m_splitProducts;
    std::unique_ptr<HeldOrderVoid> m_heldOrderVoid;
    bool m_ready = false;
};

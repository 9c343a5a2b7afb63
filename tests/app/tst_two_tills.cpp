#include "app/app_context.h"
#include "cloud/api_sync_service.h"
#include "config/preferences.h"
#include "models/product.h"
#include "orders/order_provider.h"
#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "support/memory_secret_store.h"
#include "support/stand_in_cloud.h"
#include "support/test_registry.h"
#include "sync/sync_manager_service.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <nlohmann/json.hpp>

#include <memory>

using Answer = StandInCloud::Answer;

// Two tills of one outlet in one process, as the LAN peer election runs
// them: each context over its own data folder, preference file and secret
// store, both talking to the same cloud.
class TestTwoTills : public QObject
{
    Q_OBJECT

    struct Till
    {
        QString name;
        // Owned by the test function's local variables, so both contexts are gone before cleanup()
        // drops the cloud they talk to.
        std::unique_ptr<AppContext> context;
    };

    // Lives as long as the test object, not one test: a second test function that reused a till
    // name would find the earlier files.
    QTemporaryDir m_dir;
    std::unique_ptr<StandInCloud> m_cloud;

    // Builds the context over its own files first, then writes its device id, outlet and cloud
    // address, so a till is fully set up before the test signs it in. Needs m_cloud to be started.
    Till makeTill(const QString &name, const QString &deviceId)
    {
        QDir(m_dir.path()).mkpath(name);
        AppContext::Options options;
        options.dataFolder = m_dir.filePath(name);
        // The preference file lies beside the data folder, not in it: till-a/ and till-a.ini.
        options.preferencesFile = m_dir.filePath(name + QStringLiteral(".ini"));
        options.secrets = std::make_unique<MemorySecretStore>();
        // The options own the secret store through a unique_ptr, so they can only be moved into
        // the context.
        Till till { name, std::make_unique<AppContext>(std::move(options)) };
        AppContext &context = *till.context;
        context.preferences().setString(QStringLiteral("device_id_v3"), deviceId);
        context.preferences().setString(QStringLiteral("selectedOutletId"), QStringLiteral("outlet-1"));
        QCoro::waitFor(context.cloud().saveBaseUrl(m_cloud->baseUrl()));
        context.cloud().client().setTimeoutCap(std::chrono::milliseconds(2000));
        return till;
    }

    // Reads the table with plain SQL instead of asking the order provider, so the check sees what
    // was really written to this till's file. Sorting by id makes the list comparable as a whole.
    static QStringList saleIds(AppContext &context)
    {
        sql::Statement rows = context.database().database()->prepare("SELECT id FROM transactions ORDER BY id");
        QStringList ids;
        // Any result other than a row ends the loop, so a failing query gives a shorter list and
        // the comparison fails.
        while (rows.step() == sql::Step::Row)
            ids.append(rows.text(0));
        return ids;
    }

    // The sale ids of the sale uploads that carried `token`, in the order sent.
    QStringList uploadedBy(const QByteArray &token) const
    {
        // Repeats are kept on purpose: a sale uploaded twice under one token appears twice, and
        // comparing with a one-element list then fails.
        QStringList ids;
        for (const StandInCloud::Request &request : m_cloud->requests("POST", "/sync/upload")) {
            if (request.header("Authorization") != "Bearer " + token)
                continue;
            // With exceptions turned off, an unparsable body becomes a discarded value, which is
            // not an object and is skipped below.
            const auto body = nlohmann::json::parse(request.body.toStdString(), nullptr, false);
            if (!body.is_object() || !body.contains("items"))
                continue;
            for (const auto &item : body["items"])
                ids.append(QString::fromStdString(item.value("sync_id", std::string())));
        }
        return ids;
    }

    // Returns the id of the held order, or an empty string when no current order came about or the
    // hold was refused.
    static QString holdOneOrder(AppContext &context, const QString &productName)
    {
        OrderProvider &orders = context.orders();
        QCoro::waitFor(orders.createOrder(QStringLiteral("takeaway")));
        Product product;
        product.id = QStringLiteral("p-") + productName;
        product.name = productName;
        product.categoryId = QStringLiteral("c1");
        product.price = 15000;
        orders.addItem(product);
        if (!orders.currentOrder())
            return {};
        // Taken before the hold, so the result does not depend on what the current order is
        // afterwards.
        const QString id = orders.currentOrder()->id;
        return QCoro::waitFor(orders.holdOrder(QStringLiteral("Sari"))) ? id : QString();
    }

private Q_SLOTS:
    void init()
    {
        m_cloud = std::make_unique<StandInCloud>();
        QVERIFY(m_dir.isValid());
        QVERIFY(m_cloud->start());
        // Sequence generation fails with 500 throughout, so holding an order has to work without a
        // number from the cloud.
        m_cloud->setAnswer("POST", "/transaction-sequences/generate", Answer::json(500, "{}"));
        m_cloud->setAnswer("POST", "/orders/sync", Answer::json(200, "{}"));
        // Accepts every sale it is sent, as the cloud does.
        m_cloud->setResponder([](const StandInCloud::Request &request) -> std::optional<Answer> {
            if (request.method != "POST" || request.path != QLatin1String("/sync/upload"))
                return std::nullopt;
            const auto body = nlohmann::json::parse(request.body.toStdString(), nullptr, false);
            // One result per item, echoing its sync_id. A body without an items array still gets
            // 200, with an empty results list.
            nlohmann::json results = nlohmann::json::array();
            if (body.is_object() && body.contains("items") && body["items"].is_array()) {
                for (const auto &item : body["items"])
                    results.push_back({ { "sync_id", item.value("sync_id", std::string()) }, { "status", "success" } });
            }
            return Answer::json(200, QByteArray::fromStdString(nlohmann::json { { "results", results } }.dump()));
        });
    }
    void cleanup() { m_cloud.reset(); }

    void eachTillKeepsItsOwnSessionDatabaseAndUploads()
    {
        Till a = makeTill(QStringLiteral("till-a"), QStringLiteral("win_TILLA_4096mb"));
        Till b = makeTill(QStringLiteral("till-b"), QStringLiteral("win_TILLB_4096mb"));

        // Both sign in against the one cloud and get their own sessions.
        m_cloud->enqueueAnswer("POST", "/auth/login", Answer::json(200, R"({"token": "tok-A", "user": {"id": 1}})"));
        // Queued answers go out in order, so till A has to sign in first to receive tok-A.
        m_cloud->enqueueAnswer("POST", "/auth/login", Answer::json(200, R"({"token": "tok-B", "user": {"id": 2}})"));
        QVERIFY(QCoro::waitFor(a.context->cloud().login(QStringLiteral("a@kopi.id"), QStringLiteral("rahasia-a"))));
        QVERIFY(QCoro::waitFor(b.context->cloud().login(QStringLiteral("b@kopi.id"), QStringLiteral("rahasia-b"))));
        // Checked only after both sign-ins: a session shared by the contexts would by now show
        // tok-B for till A.
        QCOMPARE(QCoro::waitFor(a.context->cloud().getToken()), std::optional<QString>(QStringLiteral("tok-A")));
        QCOMPARE(QCoro::waitFor(b.context->cloud().getToken()), std::optional<QString>(QStringLiteral("tok-B")));

        const QString orderA = holdOneOrder(*a.context, QStringLiteral("Kopi Susu"));
        const QString orderB = holdOneOrder(*b.context, QStringLiteral("Teh Tarik"));
        QVERIFY(!orderA.isEmpty());
        QVERIFY(!orderB.isEmpty());
        QVERIFY(orderA != orderB);

        // Each held order is stored only in its own till's file.
        QCOMPARE(saleIds(*a.context), QStringList { orderA });
        QCOMPARE(saleIds(*b.context), QStringList { orderB });
        QCOMPARE(a.context->orders().holdOrders().size(), 1);
        QCOMPARE(b.context->orders().holdOrders().size(), 1);

        // And each till uploads only its own sale, once, under its own session
        // and device: the push a hold starts and the bulk upload never both
        // carry it.
        QCoro::waitFor(a.context->cloud().uploadPendingTransactions());
        QCoro::waitFor(b.context->cloud().uploadPendingTransactions());
        // A push still running could add another upload after the count, so both must have ended
        // before the requests are compared.
        QTRY_VERIFY(!a.context->sync().isPushing());
        QTRY_VERIFY(!b.context->sync().isPushing());
        QCOMPARE(uploadedBy("tok-A"), QStringList { orderA });
        QCOMPARE(uploadedBy("tok-B"), QStringList { orderB });
        for (const StandInCloud::Request &request : m_cloud->requests("POST", "/sync/upload")) {
            const QByteArray device
                = request.header("Authorization") == "Bearer tok-A" ? "win_TILLA_4096mb" : "win_TILLB_4096mb";
            QCOMPARE(request.header("X-Device-Id"), device);
        }
    }
};

QIV_TEST_CLASS(TestTwoTills)
#include "tst_two_tills.moc"

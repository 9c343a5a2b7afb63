#include "cloud/api_sync_events.h"
#include "cloud/api_sync_service.h"
#include "cloud/cloud_client.h"
#include "cloud/known_secrets.h"
#include "config/app_environment.h"
#include "config/app_paths.h"
#include "config/preferences.h"
#include "support/cloud_fixture.h"
#include "support/log_capture.h"
#include "support/png_bytes.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace std::chrono_literals;
using Answer = StandInCloud::Answer;

namespace {

// Drops the values but keeps the order, which the header test compares as well.
QStringList names(const ApiSyncService::HeaderList &headers)
{
    QStringList list;
    for (const auto &entry : headers)
        list.append(entry.first);
    return list;
}

} // namespace

class TestApiSyncService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The rule behind the rows: trim spaces, drop one trailing slash, then add /api unless the
    // text already ends with it.
    void baseUrlNormalization_data()
    {
        QTest::addColumn<QString>("entered");
        QTest::addColumn<QString>("stored");
        QTest::newRow("trailing slash") << "x/"
                                        << "x/api";
        QTest::newRow("spaces and slash") << "  https://a.example.com/ "
                                          << "https://a.example.com/api";
        // The slash has to go before the ending is checked; in the other order this would become
        // x/api/api.
        QTest::newRow("api with slash") << "x/api/"
                                        << "x/api";
        // The check for the ending is case-sensitive, so API does not count and /api is added
        // after it.
        QTest::newRow("upper case API") << "x/API"
                                        << "x/API/api";
        // Only one slash is dropped: x// becomes x/ and then x//api.
        QTest::newRow("two slashes keep one") << "x//"
                                              << "x//api";
        QTest::newRow("already api") << "https://a.example.com/api"
                                     << "https://a.example.com/api";
        // Empty input is not refused and does not bring back the default; it is stored as a bare
        // /api.
        QTest::newRow("empty") << ""
                               << "/api";
    }

    void baseUrlNormalization()
    {
        QFETCH(QString, entered);
        QFETCH(QString, stored);
        CloudFixture fixture;
        QCoro::waitFor(fixture.api().saveBaseUrl(entered));
        // The address in use and the saved one must agree, so that a restart continues with the
        // same server.
        QCOMPARE(fixture.api().baseUrl(), stored);
        QCOMPARE(fixture.preferences().getString("api_base_url"), std::optional<QString>(stored));
    }

    void loadBaseUrlTakesSavedTextUnchanged()
    {
        CloudFixture fixture;
        LogCapture log;
        // Written straight to the preferences, past saveBaseUrl, so the text is not normalized.
        // Loading must keep the trailing slash and add no /api.
        fixture.preferences().setString("api_base_url", "http://odd.example.com/v2/");
        QCoro::waitFor(fixture.api().loadBaseUrl());
        QCOMPARE(fixture.api().baseUrl(), QStringLiteral("http://odd.example.com/v2/"));
        QVERIFY(log.contains("[API] Base URL (from saved): http://odd.example.com/v2/"));

        // An empty saved address counts as none, and the built-in default is used.
        fixture.preferences().setString("api_base_url", "");
        QCoro::waitFor(fixture.api().loadBaseUrl());
        QCOMPARE(fixture.api().baseUrl(), AppEnvironment::defaultApiUrl());
        QVERIFY(AppEnvironment::defaultApiUrl().startsWith("https://"));
        // Loading adds nothing to the address, so the default has to carry its /api ending itself.
        QVERIFY(AppEnvironment::defaultApiUrl().endsWith("/api"));
        QVERIFY(log.contains("[API] Base URL (default): "));
        QVERIFY(log.contains("PRODUCTION"));
    }

    // A null token or outlet means that it is never set; an empty outlet is set to empty text. The
    // difference decides whether X-Outlet-Id is sent.
    void headers_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("outlet");
        QTest::addColumn<bool>("withExtras");
        QTest::addColumn<QStringList>("expected");
        const QStringList base { "Content-Type", "Accept", "X-Device-Id", "X-App-Version" };
        QTest::newRow("signed out, no outlet") << QString() << QString() << false << base;
        QTest::newRow("signed in with outlet")
            << "tok-1"
            << "outlet-9" << false << base + QStringList { "X-Outlet-Id", "Authorization" };
        QTest::newRow("empty outlet is still sent") << QString() << "" << false << base + QStringList { "X-Outlet-Id" };
        // Accept is in the base list, so the extra one replaces its value without moving it. X-Env
        // is new and is added at the end, but still ahead of Authorization.
        QTest::newRow("extras replace in place, add before Authorization")
            << "tok-1"
            << "outlet-9" << true << base + QStringList { "X-Outlet-Id", "X-Env", "Authorization" };
    }

    void headers()
    {
        QFETCH(QString, token);
        QFETCH(QString, outlet);
        QFETCH(bool, withExtras);
        QFETCH(QStringList, expected);
        CloudFixture::Options options;
        if (withExtras)
            options.extraHeaders = { { "Accept", "application/vnd.qiv+json" }, { "X-Env", "staging" } };
        CloudFixture fixture(std::move(options));
        QVERIFY(fixture.isReady());
        // Tests for null and not for empty, so that the row with an empty outlet really saves one.
        if (!token.isNull())
            fixture.signIn(token);
        if (!outlet.isNull())
            fixture.preferences().setString("selectedOutletId", outlet);

        const ApiSyncService::HeaderList headers = QCoro::waitFor(fixture.api().getHeaders());
        QCOMPARE(names(headers), expected);
        // Reading by position relies on the order that the comparison above has just confirmed.
        QCOMPARE(headers[0].second, QStringLiteral("application/json"));
        QCOMPARE(headers[1].second,
            withExtras ? QStringLiteral("application/vnd.qiv+json") : QStringLiteral("application/json"));
        QCOMPARE(headers[2].second, QString::fromLatin1(CloudFixture::kDeviceId));
        QCOMPARE(headers[3].second, fixture.api().appVersion());
        if (!token.isNull())
            QCOMPARE(headers.last().second, "Bearer " + token);

        // The cloud sees them in the same order.
        fixture.cloud().setAnswer("GET", "/ping", Answer::json(200, "{}"));
        const ApiResponse response = QCoro::waitFor(fixture.api().get("/ping"));
        QCOMPARE(response.statusCode, 200);
        // The server also receives headers that Qt's network code adds, such as Host, so only the
        // expected names are kept. Case is ignored, as HTTP header names have none.
        const auto received = fixture.cloud().requests("GET", "/ping").value(0).headerNames();
        QStringList seen;
        for (const QByteArray &name : received) {
            if (expected.contains(QString::fromLatin1(name), Qt::CaseInsensitive))
                seen.append(QString::fromLatin1(name));
        }
        QCOMPARE(seen.join(',').toLower(), expected.join(',').toLower());
    }

    void postSendsUtf8JsonAndQueryStaysEncoded()
    {
        CloudFixture fixture;
        fixture.cloud().setAnswer("POST", "/things", Answer::json(201, R"({"ok":true})"));
        // The key order and the whole-valued real 15000.0 are chosen to show that neither is
        // changed: the keys are not sorted and the price does not turn into 15000.
        OrderedJson body = { { "name", "Kopi ☕" }, { "price", 15000.0 }, { "a", 1 } };
        const ApiResponse response = QCoro::waitFor(fixture.api().post("/things", body));
        QCOMPARE(response.statusCode, 201);
        QCOMPARE(response.body, QByteArray(R"({"ok":true})"));
        const auto request = fixture.cloud().requests("POST", "/things").value(0);
        QCOMPARE(request.header("Content-Type"), QByteArray("application/json; charset=utf-8"));
        // Compared byte for byte: the cup sign has to go out as UTF-8 and not as an escape
        // sequence.
        QCOMPARE(request.body, QString::fromUtf8(R"({"name":"Kopi ☕","price":15000.0,"a":1})").toUtf8());
    }

    void unauthorizedFiresBroadcastOncePerAnswer()
    {
        CloudFixture fixture;
        // The spy counts the signal through all the calls below, so each count includes the
        // earlier ones.
        QSignalSpy spy(fixture.api().events(), &ApiSyncEvents::sessionExpired);
        fixture.cloud().setAnswer("GET", "/auth/me", Answer::json(401, R"({"message":"Unauthenticated."})"));
        fixture.cloud().setAnswer("POST", "/sync/upload", Answer::json(401, "{}"));
        fixture.cloud().setAnswer("GET", "/fine", Answer::json(200, "{}"));

        const ApiResponse first = QCoro::waitFor(fixture.api().get("/auth/me"));
        QCOMPARE(first.statusCode, 401);
        // The signal does not replace the answer: status and body still reach the caller.
        QCOMPARE(first.body, QByteArray(R"({"message":"Unauthenticated."})"));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(QCoro::waitFor(fixture.api().post("/sync/upload", OrderedJson::object())).statusCode, 401);
        QCOMPARE(spy.count(), 2);
        // verifyToken returns the HTTP status itself, and its 401 raises the signal like those of
        // get and post.
        QCOMPARE(QCoro::waitFor(fixture.api().verifyToken()), 401);
        QCOMPARE(spy.count(), 3);
        // A good answer adds nothing to the count, which stays at 3.
        QCOMPARE(QCoro::waitFor(fixture.api().get("/fine")).statusCode, 200);
        QCOMPARE(spy.count(), 3);
    }

    void wholeExchangeIsBounded()
    {
        CloudFixture fixture;
        // One answer never comes and the other comes long after these 300 ms, so both calls end
        // through the cap.
        fixture.client().setTimeoutCap(300ms);
        fixture.cloud().setAnswer("GET", "/auth/me", Answer::never());
        fixture.cloud().setAnswer("POST", "/slow", Answer { 200, "{}", {}, 5000, false });

        const ApiResponse get = QCoro::waitFor(fixture.api().get("/auth/me"));
        QVERIFY(get.timedOut);
        QCOMPARE(get.statusCode, 0);
        QVERIFY(!get.error.isEmpty());
        // A timeout also has status 0 but is kept apart from a server that can't be reached, so
        // callers can tell the two cases from each other.
        QVERIFY(!get.isConnectionFailure());

        const ApiResponse post = QCoro::waitFor(fixture.api().post("/slow", OrderedJson::object()));
        QVERIFY(post.timedOut);
        // No answer gives 0, which must not be mistaken for the 401 of a rejected token.
        QCOMPARE(QCoro::waitFor(fixture.api().verifyToken()), 0);
    }

    void unreachableServer()
    {
        CloudFixture fixture;
        // With connections refused there is no HTTP status at all; the failure shows as status 0
        // together with isConnectionFailure().
        fixture.cloud().refuseConnections();
        const ApiResponse response = QCoro::waitFor(fixture.api().get("/auth/me"));
        QCOMPARE(response.statusCode, 0);
        QVERIFY(response.isConnectionFailure());
        QCOMPARE(QCoro::waitFor(fixture.api().verifyToken()), 0);
        const OrderedJson diagnosis = QCoro::waitFor(fixture.api().diagnoseOutletEndpoint());
        QCOMPARE(diagnosis["status"].get<int>(), 0);
        QVERIFY(!diagnosis["error"].get<std::string>().empty());
        // The body key is left out when nothing was received, so a reader has to check for it
        // first.
        QVERIFY(!diagnosis.contains("body"));
    }

    void authorizationNeverFollowsToAnotherOrigin()
    {
        CloudFixture fixture;
        StandInCloud other;
        QVERIFY(other.start());
        other.setAnswer("GET", "*", Answer::json(200, "{}"));
        fixture.signIn("secret-token");
        // The token is signed in before this redirect is requested, so a followed redirect would
        // have a token to carry along.
        fixture.cloud().setAnswer(
            "GET", "/moved", Answer { 302, {}, { { "Location", other.url("/steal").toUtf8() } }, 0, false });

        const ApiResponse response = QCoro::waitFor(fixture.api().get("/moved"));
        QVERIFY(response.statusCode != 200);
        QCOMPARE(other.requests().size(), 0);
    }

    // Numbers are cut toward zero and text counts only when it is a whole number; anything else
    // gives 0 instead of an error.
    void lenientIntegers_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("null") << QByteArray("null") << qint64(0);
        QTest::newRow("integer") << QByteArray("42") << qint64(42);
        QTest::newRow("real cut toward zero") << QByteArray("12.9") << qint64(12);
        QTest::newRow("negative real") << QByteArray("-3.7") << qint64(-3);
        QTest::newRow("whole text") << QByteArray("\"12\"") << qint64(12);
        QTest::newRow("decimal text") << QByteArray("\"12.5\"") << qint64(0);
        QTest::newRow("empty text") << QByteArray("\"\"") << qint64(0);
        // Booleans are not numbers here: true gives 0, not 1.
        QTest::newRow("true") << QByteArray("true") << qint64(0);
        QTest::newRow("list") << QByteArray("[1]") << qint64(0);
        QTest::newRow("map") << QByteArray("{\"a\":1}") << qint64(0);
        // 1e300 does not fit into 64 bits, and converting such a value directly is undefined in
        // C++, so it has to be caught first.
        QTest::newRow("huge real") << QByteArray("1e300") << qint64(0);
    }

    void lenientIntegers()
    {
        QFETCH(QByteArray, json);
        QFETCH(qint64, expected);
        // Parsing the text gives each value the JSON type it would have in a real answer.
        QCOMPARE(ApiSyncService::toInt(OrderedJson::parse(json.toStdString())), expected);
    }

    // Unlike toInt, this reads decimal and exponent text. Text that is no number, booleans and
    // maps still give 0.
    void lenientReals_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<double>("expected");
        QTest::newRow("null") << QByteArray("null") << 0.0;
        QTest::newRow("integer") << QByteArray("3") << 3.0;
        QTest::newRow("real") << QByteArray("2.25") << 2.25;
        QTest::newRow("text real") << QByteArray("\"12.5\"") << 12.5;
        QTest::newRow("text whole") << QByteArray("\"7\"") << 7.0;
        QTest::newRow("text exponent") << QByteArray("\"1e3\"") << 1000.0;
        QTest::newRow("other text") << QByteArray("\"abc\"") << 0.0;
        QTest::newRow("bool") << QByteArray("false") << 0.0;
        QTest::newRow("map") << QByteArray("{}") << 0.0;
    }

    void lenientReals()
    {
        QFETCH(QByteArray, json);
        QFETCH(double, expected);
        QCOMPARE(ApiSyncService::toDouble(OrderedJson::parse(json.toStdString())), expected);
    }

    void tokenLifecycleAndPlainPreferenceMigration()
    {
        CloudFixture fixture;
        // Puts the token where only the plain preferences hold it. The first getToken must return
        // it, move it to the secret store and delete the plain copy.
        fixture.preferences().setString("api_token", "old-plain-token");
        QCOMPARE(QCoro::waitFor(fixture.api().getToken()), std::optional<QString>("old-plain-token"));
        QVERIFY(!fixture.preferences().contains("api_token"));
        QCOMPARE(fixture.secrets().m_values.value("api_token"), QStringLiteral("old-plain-token"));

        QCoro::waitFor(fixture.api().clearToken());
        QVERIFY(!QCoro::waitFor(fixture.api().isLoggedIn()));
        // Clearing has to reach the store as well; otherwise a restart would sign the till in
        // again.
        QVERIFY(!fixture.secrets().m_values.contains("api_token"));

        // An empty token text still counts as signed in.
        QCoro::waitFor(fixture.api().saveToken(""));
        // Being signed in depends on a token being present, not on its text.
        QVERIFY(QCoro::waitFor(fixture.api().isLoggedIn()));
        QVERIFY(!fixture.preferences().contains("api_token"));

        // A fresh process reads it back from the store.
        fixture.secrets().m_values.insert("api_token", "stored");
        KnownSecrets knownSecrets;
        // Shares the preferences, device ids and secrets with the fixture but starts with nothing
        // cached. "stored" was put into the store behind the first client's back, so getting it
        // proves that the value was read from there.
        CloudClient fresh(fixture.preferences(), fixture.deviceIds(), fixture.secrets(), knownSecrets);
        QCOMPARE(QCoro::waitFor(fresh.getToken()), std::optional<QString>("stored"));
        // Reading does not use the cached values up.
        QCOMPARE(QCoro::waitFor(fresh.getToken()), std::optional<QString>("stored"));
        QCOMPARE(QCoro::waitFor(fresh.getDeviceId()), QString::fromLatin1(CloudFixture::kDeviceId));
        QCOMPARE(QCoro::waitFor(fresh.getDeviceId()), QString::fromLatin1(CloudFixture::kDeviceId));
    }

    void tokenNeverReachesTheLog()
    {
        CloudFixture fixture;
        // Has to exist before the first request, since the loop at the end can only check lines
        // captured from here on.
        LogCapture log;
        const QString token = QStringLiteral("tok-NEVER-IN-LOGS-31337");
        // Starting from the plain preference takes the token through its move to the secret store
        // while the log is being captured.
        fixture.preferences().setString("api_token", token);
        // Failing answers are used because errors are where request details are most likely to be
        // logged.
        fixture.cloud().setAnswer("GET", "*", Answer::json(401, "{}"));
        fixture.cloud().setAnswer("POST", "*", Answer::json(500, "{}"));
        QCOMPARE(QCoro::waitFor(fixture.api().verifyToken()), 401);
        (void)QCoro::waitFor(fixture.api().diagnoseOutletEndpoint());
        (void)QCoro::waitFor(fixture.api().post("/x", OrderedJson::object()));
        QCoro::waitFor(fixture.api().saveToken(token));
        QCoro::waitFor(fixture.api().clearToken());
        // Proves that the token was really in use; without this the loop below could pass because
        // no token was ever involved.
        QCOMPARE(fixture.cloud().requests().value(0).header("Authorization"), ("Bearer " + token).toUtf8());
        for (const QString &line : log.lines())
            QVERIFY2(!line.contains(token), qPrintable(line));
    }

    // Only 201 counts as stored. A plain 200 is reported as a failure, although the request itself
    // is the same.
    void uploadFile_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("expected");
        QTest::newRow("created") << 201 << true;
        QTest::newRow("ok is not enough") << 200 << false;
        QTest::newRow("server error") << 500 << false;
    }

    void uploadFile()
    {
        QFETCH(int, status);
        QFETCH(bool, expected);
        CloudFixture fixture;
        fixture.preferences().setString("selectedOutletId", "o-1");
        const QString photo = QDir(AppPaths::documentsDir()).filePath("menu photo.jpg");
        QFile file(photo);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The line break followed by dashes looks like the start of a multipart boundary. It must
        // arrive as part of the file and not split it.
        file.write("JPEGDATA\r\n--not-a-boundary");
        file.close();
        // Runs even when a check returns early. It is declared after file, so it is destroyed
        // first and its reference still holds.
        const auto removePhoto = qScopeGuard([&file] { file.remove(); });

        // Without a token nothing is sent.
        QVERIFY(!QCoro::waitFor(fixture.api().uploadFile(photo, "p-1")));
        QCOMPARE(fixture.cloud().requests().size(), 0);

        fixture.signIn("tok");
        // A missing file ends the upload before any request is made, even with a valid session.
        QVERIFY(!QCoro::waitFor(fixture.api().uploadFile(fixture.path("missing.jpg"), "p-1")));
        QCOMPARE(fixture.cloud().requests().size(), 0);

        fixture.cloud().setAnswer("POST", "/sync/upload-file", Answer::json(status, "{}"));
        QCOMPARE(QCoro::waitFor(fixture.api().uploadFile(photo, "p-1")), expected);
        const auto request = fixture.cloud().requests("POST", "/sync/upload-file").value(0);
        QCOMPARE(request.header("Authorization"), QByteArray("Bearer tok"));
        QCOMPARE(request.header("Accept"), QByteArray("application/json"));
        // An upload leaves out the device and outlet headers, although an outlet is saved in the
        // preferences above.
        QVERIFY(request.header("X-Device-Id").isEmpty());
        QVERIFY(request.header("X-Outlet-Id").isEmpty());
        // Exactly three parts: the file, the id it belongs to and the kind of that record.
        QCOMPARE(request.parts.size(), 3);
        QCOMPARE(request.part("related_id")->data, QByteArray("p-1"));
        QCOMPARE(request.part("related_type")->data, QByteArray("product"));
        QCOMPARE(request.part("file")->fileName, QByteArray("menu photo.jpg"));
        QCOMPARE(request.part("file")->data, QByteArray("JPEGDATA\r\n--not-a-boundary"));
    }

    // Only the till's own files may be sent: whatever the path names must,
    // once links and ".." are resolved, be a plain file in the app folders.
    void uploadFileRefusesFilesOutsideAppFolders_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("outside") << "outside";
        QTest::newRow("link inside pointing outside") << "link";
        QTest::newRow("dot-dot escaping") << "dotdot";
        QTest::newRow("fifo inside") << "fifo";
    }
    void uploadFileRefusesFilesOutsideAppFolders()
    {
        QFETCH(QString, kind);
        CloudFixture fixture;
        fixture.signIn("tok");
        // The server would accept the upload, so a false result can only come from the check on
        // the path.
        fixture.cloud().setAnswer("POST", "/sync/upload-file", Answer::json(201, "{}"));
        QTemporaryDir elsewhere;
        const QString secret = elsewhere.filePath("secret.txt");
        QFile file(secret);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not for the cloud");
        file.close();
        const QDir documents(AppPaths::documentsDir());
        const QString inside = documents.filePath("upload-" + kind);
        // Removing a link deletes the link and not its target. For the kinds that create nothing
        // inside, the call simply finds no file.
        const auto removeInside = qScopeGuard([&inside] { QFile::remove(inside); });

        QString path = secret;
        if (kind == "link") {
            QVERIFY(QFile::link(secret, inside));
            path = inside;
        } else if (kind == "dotdot") {
            // Starts with the documents folder and climbs out through "..", so comparing only the
            // beginning of the path would let it pass.
            path = documents.absolutePath() + "/" + documents.relativeFilePath(secret);
            QVERIFY(path.contains("/../"));
            // Makes sure the path leads to an existing file; otherwise the refusal could just mean
            // "not found".
            QVERIFY(QFileInfo(path).isFile());
        } else if (kind == "fifo") {
            // The pipe does lie inside the folder, so only the plain-file rule can refuse it. That
            // must happen before opening, because opening a pipe for reading waits until someone
            // writes to it.
            QCOMPARE(::mkfifo(QFile::encodeName(inside).constData(), 0600), 0);
            path = inside;
        }

        LogCapture log;
        QVERIFY(!QCoro::waitFor(fixture.api().uploadFile(path, "p-1")));
        QCOMPARE(fixture.cloud().requests().size(), 0);
        QVERIFY(log.contains("[API] uploadFile product error: "));
    }

    void imageCache()
    {
        CloudFixture fixture;
        const QByteArray png = pngBytes();
        fixture.cloud().setAnswer(
            "GET", "/img/logo.png", Answer { 200, png, { { "Content-Type", "image/png" } }, 0, false });
        // Answers 200 with something that is no image, to show that a good status alone is not
        // enough to cache a file.
        fixture.cloud().setAnswer("GET", "/img/broken.png", Answer { 200, "<html>", {}, 0, false });
        fixture.cloud().setAnswer("GET", "/img/gone.png", Answer::json(404, "{}"));

        // Not http(s): returned unchanged, nothing fetched.
        for (const QString &local : { QStringLiteral("/home/kasir/foto.jpg"), QStringLiteral("file:///etc/passwd") })
            QCOMPARE(QCoro::waitFor(fixture.api().downloadAndCacheImage(local, "prod")), std::optional(local));
        // No address in, no address out.
        QCOMPARE(QCoro::waitFor(fixture.api().downloadAndCacheImage(std::nullopt, "prod")), std::nullopt);
        QCOMPARE(fixture.cloud().requests().size(), 0);

        const QString address = fixture.cloud().url("/img/logo.png");
        const auto first = QCoro::waitFor(fixture.api().downloadAndCacheImage(address, "logo"));
        // Success shows as a changed value: the address is replaced by a local path.
        QVERIFY(first && *first != address);
        // Links in the folder's path are resolved first, since the returned path is compared as
        // text.
        const QString documents = QFileInfo(AppPaths::documentsDir()).canonicalFilePath();
        QCOMPARE(QFileInfo(*first).absolutePath(), documents);
        QVERIFY(QFileInfo(*first).fileName().startsWith("logo_"));
        QVERIFY(QFileInfo(*first).fileName().endsWith("_logo.png"));
        // The name is the prefix, a part of six characters and the last piece of the address. Only
        // the length is compared, because the middle part is not known here.
        QCOMPARE(QFileInfo(*first).fileName().size(), QStringLiteral("logo_123456_logo.png").size());
        // The second call returns the same path and the request count stays at 1, so it was served
        // from disk.
        QCOMPARE(QCoro::waitFor(fixture.api().downloadAndCacheImage(address, "logo")), first);
        QCOMPARE(fixture.cloud().requestCount("GET", "/img/logo.png"), 1);

        // An empty cached file counts as a miss.
        QFile(*first).resize(0);
        // The image is fetched again and lands under the same name, replacing the empty file.
        QCOMPARE(QCoro::waitFor(fixture.api().downloadAndCacheImage(address, "logo")), first);
        QCOMPARE(fixture.cloud().requestCount("GET", "/img/logo.png"), 2);

        // Another server address, another file.
        QCoro::waitFor(fixture.api().saveBaseUrl("https://other.example.com"));
        // The image address is unchanged; only the saved server address differs. That alone gives
        // a new file name, and so a third fetch.
        const auto second = QCoro::waitFor(fixture.api().downloadAndCacheImage(address, "logo"));
        QVERIFY(second && *second != *first);
        QCOMPARE(fixture.cloud().requestCount("GET", "/img/logo.png"), 3);

        for (const char *path : { "/img/broken.png", "/img/gone.png" }) {
            const QString url = fixture.cloud().url(path);
            // When caching fails the caller gets the original address back, not an empty value.
            QCOMPARE(QCoro::waitFor(fixture.api().downloadAndCacheImage(url, "prod")), std::optional(url));
        }
        // Removes both cached files so that they can't count as hits later.
        QFile::remove(*first);
        QFile::remove(*second);
    }

    void imageCacheNamesStayInsideTheFolder_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("cached");
        // Decoded, the last piece reads ../../evil.png. It is still cached, but under a name that
        // keeps it in the folder.
        QTest::newRow("encoded traversal") << "/img/..%2F..%2Fevil.png" << true;
        // Decodes to "..", which leaves no usable file name, so the address comes back unchanged.
        QTest::newRow("dot dot segment") << "/img/%2E%2E" << false;
        QTest::newRow("odd characters") << "/img/a%20b%3Cc%3E.png" << true;
    }

    void imageCacheNamesStayInsideTheFolder()
    {
        QFETCH(QString, path);
        QFETCH(bool, cached);
        CloudFixture fixture;
        // A real image is served for each path, so a result that is not cached is down to the name
        // and not to the contents.
        fixture.cloud().setAnswer("GET", "/img/*", Answer { 200, pngBytes(), {}, 0, false });
        const QString address = fixture.cloud().url(path);
        const auto result = QCoro::waitFor(fixture.api().downloadAndCacheImage(address, "prod"));
        QVERIFY(result);
        if (!cached) {
            QCOMPARE(*result, address);
            return;
        }
        const QFileInfo info(*result);
        QCOMPARE(info.absolutePath(), QFileInfo(AppPaths::documentsDir()).canonicalFilePath());
        // The allowed set has no slash, space or percent sign, so the name can't form a path of
        // its own.
        QVERIFY(QRegularExpression("^[A-Za-z0-9._-]+$").match(info.fileName()).hasMatch());
        QFile::remove(*result);
    }

    // A body of up to 300 characters is reported whole. A longer one is cut to 300 and gets three
    // dots: 301 becomes 300 + 3 = 303.
    void diagnoseOutletEndpoint_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("expectedLength");
        QTest::newRow("300 stays") << 300 << 300;
        QTest::newRow("301 is cut") << 301 << 303;
    }

    void diagnoseOutletEndpoint()
    {
        QFETCH(int, length);
        QFETCH(int, expectedLength);
        CloudFixture fixture;
        fixture.preferences().setString("selectedOutletId", "outlet-7");
        // The body is no JSON and the status is an error; both must still be reported as they
        // came.
        fixture.cloud().setAnswer("GET", "/outlet/settings", Answer::json(403, QByteArray(length, 'x')));
        const OrderedJson result = QCoro::waitFor(fixture.api().diagnoseOutletEndpoint());
        QCOMPARE(result["status"].get<int>(), 403);
        const QString body = QString::fromStdString(result["body"].get<std::string>());
        QCOMPARE(body.size(), expectedLength);
        QCOMPARE(body.endsWith("..."), length > 300);
        QCOMPARE(result["outlet_id_sent"].get<std::string>(), std::string("outlet-7"));
    }

    // A version is returned only for a 200 whose body is a JSON object. The last row repeats the
    // good body with status 500, so there the status alone decides.
    void menuVersion_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("found");
        QTest::newRow("object") << 200 << QByteArray(R"({"version":"v12"})") << true;
        QTest::newRow("not an object") << 200 << QByteArray("[1,2]") << false;
        QTest::newRow("broken json") << 200 << QByteArray("{nope") << false;
        QTest::newRow("server error") << 500 << QByteArray(R"({"version":"v12"})") << false;
    }

    void menuVersion()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, found);
        CloudFixture fixture;
        fixture.cloud().setAnswer("GET", "/menu/version", Answer::json(status, body));
        const auto version = QCoro::waitFor(fixture.api().getMenuVersion());
        // Broken JSON, a list and a server error all end as an empty optional, so the caller has
        // one case to handle and no exception to catch.
        QCOMPARE(version.has_value(), found);
        if (found)
            QCOMPARE((*version)["version"].get<std::string>(), std::string("v12"));
    }
};

QIV_TEST_CLASS(TestApiSyncService)
#include "tst_api_sync_service.moc"

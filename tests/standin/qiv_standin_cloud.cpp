// The stand-in cloud as a program of its own, so a person can try the till
// on one machine without a cloud account (scripts/run-till.sh --demo).
//   qiv-standin-cloud [--port N] [--sample FILE] [--uploads FILE]
//       serves the sample outlet on http://127.0.0.1:N/api, keeps what the
//       till uploads in FILE (listed at GET /_standin/uploads) and prints one
//       line per request; a raw TCP printer on 127.0.0.1:N+1 keeps every
//       ticket, listed as text at GET /_standin/prints
//   qiv-standin-cloud --port N --preset-profile HOME
//       points the till profile below HOME (XDG_DATA_HOME=HOME/share,
//       XDG_CONFIG_HOME=HOME/config) at this stand-in and adds its printer
//       as the till's cashier printer, then exits
#include "printing/printer_config.h"
#include "support/demo_printer.h"
#include "support/sample_outlet_cloud.h"
#include "support/stand_in_cloud.h"
#include "support/till_profile.h"
#include "utils/unix_signal_watcher.h"

#include <QCommandLineParser>
#include <QDateTime>
#include <QDir>
#include <QGuiApplication>

#include <cstdio>

namespace {

constexpr quint16 kDefaultPort = 47317;

void printLine(const QString &line)
{
    std::fprintf(stdout, "%s\n", qPrintable(line));
    std::fflush(stdout);
}

int fail(const QString &why)
{
    std::fprintf(stderr, "qiv-standin-cloud: %s\n", qPrintable(why));
    return 2;
}

// What the devices page's LAN dialog would save for a cashier printer at
// that address.
PrinterConfig demoPrinter(quint16 port)
{
    PrinterConfig printer;
    printer.id = QStringLiteral("standin-kasir");
    printer.name = QStringLiteral("KASIR Printer Demo");
    printer.type = QStringLiteral("lan");
    printer.ipAddress = QStringLiteral("127.0.0.1");
    printer.port = port;
    printer.role = QStringLiteral("kasir");
    printer.kategoriProduk = { QStringLiteral("Semua") };
    printer.autoReconnect = true;
    printer.autoPrintOrder = false;
    printer.autoPrintPayment = true;
    return printer;
}

} // namespace

int main(int argc, char **argv)
{
    // Product pictures are painted on request; no window is ever shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("qiv-standin-cloud"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Stand-in cloud for trying the till on one machine."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port on 127.0.0.1."),
        QStringLiteral("port"), QString::number(kDefaultPort));
    const QCommandLineOption sampleOption(QStringLiteral("sample"), QStringLiteral("Sample outlet JSON file."),
        QStringLiteral("file"), QCoreApplication::applicationDirPath() + QStringLiteral("/sample_outlet.json"));
    const QCommandLineOption uploadsOption(QStringLiteral("uploads"),
        QStringLiteral("SQLite file keeping what the till uploads."), QStringLiteral("file"),
        QDir::current().filePath(QStringLiteral("qiv-standin-uploads.db")));
    const QCommandLineOption profileOption(QStringLiteral("preset-profile"),
        QStringLiteral("Point the till profile below this folder at the stand-in and exit."), QStringLiteral("home"));
    parser.addOptions({ portOption, sampleOption, uploadsOption, profileOption });
    parser.process(app);

    bool portOk = false;
    const uint port = parser.value(portOption).toUInt(&portOk);
    // The printer listens on the next port.
    if (!portOk || port == 0 || port > 65534)
        return fail(QStringLiteral("--port must be 1..65534"));
    const quint16 printerPort = quint16(port + 1);
    const QString baseUrl = QStringLiteral("http://127.0.0.1:%1/api").arg(port);

    if (parser.isSet(profileOption)) {
        const TillProfile profile(parser.value(profileOption));
        if (!profile.presetServer(baseUrl))
            return fail(QStringLiteral("cannot write %1").arg(profile.preferencesFile()));
        if (!profile.presetPrinter(demoPrinter(printerPort)))
            return fail(QStringLiteral("cannot add the printer to %1").arg(profile.dataFolder()));
        printLine(QStringLiteral("Till profile %1 uses %2 and the printer on 127.0.0.1:%3")
                      .arg(profile.home(), baseUrl)
                      .arg(printerPort));
        return 0;
    }

    Result<OrderedJson> sample = SampleOutletCloud::readSample(parser.value(sampleOption));
    if (!sample)
        return fail(sample.errorMessage());
    StandInCloud cloud;
    SampleOutletCloud outlet(cloud, std::move(sample).value());
    if (const Result<void> opened = outlet.open(parser.value(uploadsOption)); !opened)
        return fail(QStringLiteral("uploads file %1: %2").arg(parser.value(uploadsOption), opened.errorMessage()));
    if (!cloud.start(quint16(port)))
        return fail(QStringLiteral("cannot listen on 127.0.0.1:%1 (in use?)").arg(port));
    DemoPrinter printer;
    if (!printer.start(printerPort))
        return fail(QStringLiteral("cannot listen for the printer on 127.0.0.1:%1 (in use?)").arg(printerPort));
    outlet.setPrintsPage([&printer] { return printer.renderAll(); });
    QObject::connect(&printer, &DemoPrinter::ticketReceived, &app, [&printer](int index) {
        printLine(QDateTime::currentDateTime().toString(Qt::ISODate)
            + QStringLiteral(" printer received ticket %1 (%2 bytes)")
                  .arg(index + 1)
                  .arg(printer.tickets().value(index).bytes.size()));
    });
    QObject::connect(&outlet, &SampleOutletCloud::requestLogged, &app, &printLine);
    QObject::connect(&cloud, &StandInCloud::realtimeConnected, &app, [&cloud] {
        const QStringList paths = cloud.realtimePaths();
        printLine(QDateTime::currentDateTime().toString(Qt::ISODate) + QStringLiteral(" realtime channel opened ")
            + (paths.isEmpty() ? QString() : paths.constLast()));
    });

    printLine(QStringLiteral("Stand-in cloud on %1").arg(baseUrl));
    printLine(QStringLiteral("Uploads: %1 (GET http://127.0.0.1:%2/_standin/uploads)")
                  .arg(QFileInfo(parser.value(uploadsOption)).absoluteFilePath())
                  .arg(port));
    printLine(
        QStringLiteral("Printer: 127.0.0.1:%1 (GET http://127.0.0.1:%2/_standin/prints)").arg(printerPort).arg(port));
    printLine(QStringLiteral("Owner sign-in: %1 / %2").arg(outlet.email(), outlet.password()));
    printLine(QStringLiteral("Staff PINs: ") + outlet.staffPins().join(QStringLiteral(", ")));

    UnixSignalWatcher watcher;
    QObject::connect(&watcher, &UnixSignalWatcher::terminationRequested, &app, [](int) { QCoreApplication::quit(); });
    return QCoreApplication::exec();
}

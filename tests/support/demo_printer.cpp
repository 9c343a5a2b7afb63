/*
 * Takes raw print jobs over TCP on the local machine and turns them into readable text. Bytes
 * gather per connection until the sender disconnects, and only then become a ticket and a signal
 * with its index. Rendering is a separate walk over the stored bytes, so it can be repeated at
 * will.
 */
#include "support/demo_printer.h"

#include <QTcpSocket>

namespace {

constexpr char kEsc = 0x1B;
constexpr char kGs = 0x1D;

QString byteTag(unsigned char byte)
{
    return QStringLiteral("[0x%1]").arg(QString::number(byte, 16).rightJustified(2, QLatin1Char('0')));
}

} // namespace

DemoPrinter::DemoPrinter(QObject *parent) : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &DemoPrinter::onNewConnection);
}

bool DemoPrinter::start(quint16 port)
{
    // Port 0 lets the system pick a free port, which port() then reports. False means that
    // listening failed.
    return m_server.listen(QHostAddress::LocalHost, port);
}

void DemoPrinter::onNewConnection()
{
    // Several connections may be waiting when the signal arrives, so the queue is emptied until it
    // returns null.
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        m_open.insert(socket, {});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { m_open[socket] += socket->readAll(); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            // The last readAll() picks up bytes that arrived just before the close, and take()
            // drops the buffer. The socket is still emitting its signal here, hence deleteLater()
            // and not delete.
            const QByteArray bytes = m_open.take(socket) + socket->readAll();
            socket->deleteLater();
            if (bytes.isEmpty())
                return;
            m_tickets.append({ QDateTime::currentDateTime(), bytes });
            Q_EMIT ticketReceived(int(m_tickets.size()) - 1);
        });
    }
}

QString DemoPrinter::renderAll() const
{
    if (m_tickets.isEmpty())
        return QStringLiteral("No tickets yet.\n");
    QString out;
    for (qsizetype i = 0; i < m_tickets.size(); ++i) {
        out += QStringLiteral("===== ticket %1, %2, %3 bytes =====\n")
                   .arg(i + 1)
                   .arg(m_tickets[i].receivedAt.toString(Qt::ISODate))
                   .arg(m_tickets[i].bytes.size());
        out += renderTicket(m_tickets[i].bytes);
        if (!out.endsWith(u'\n'))
            out += u'\n';
    }
    return out;
}

QString DemoPrinter::renderTicket(const QByteArray &bytes)
{
    QString out;
    // Reads 0 past the end, so a command cut short gets zero parameters. The position may then
    // step beyond the end, which the loop's condition allows for.
    const auto at = [&bytes](qsizetype i) { return i < bytes.size() ? quint8(bytes[i]) : 0; };
    qsizetype i = 0;
    while (i < bytes.size()) {
        const char c = bytes[i];
        if (c == '\n') {
            out += u'\n';
            ++i;
            continue;
        }
        if (c == kEsc && i + 1 < bytes.size()) {
            const char command = bytes[i + 1];
            switch (command) {
            case '@':
                out += QStringLiteral("[init]");
                i += 2;
                continue;
            case 'a': {
                // The parameter may be a number or its digit: 1 and '1' (49, and 49 % 48 = 1) both
                // centre. A value such as 5 falls back to left.
                const int n = at(i + 2) % 48 < 3 ? at(i + 2) % 48 : 0;
                out += QStringList { QStringLiteral("[left]"), QStringLiteral("[center]"),
                    QStringLiteral("[right]") }[n];
                i += 3;
                continue;
            }
            case 'E':
                // Only the lowest bit counts, so 1 and '1' (49) switch bold on, 0 and '0' (48)
                // off.
                out += at(i + 2) & 1 ? QStringLiteral("[bold]") : QStringLiteral("[/bold]");
                i += 3;
                continue;
            case 'd':
                out += QStringLiteral("[feed %1]").arg(at(i + 2));
                i += 3;
                continue;
            case 'p':
                out += QStringLiteral("[drawer]");
                i += 5;
                continue;
            case '$':
                // The low byte comes first: 44 and 1 give 44 + 256 = 300.
                out += QStringLiteral("[x %1]").arg(at(i + 2) | (at(i + 3) << 8));
                i += 4;
                continue;
            default:
                // Only the two command bytes are skipped; what follows is read as ordinary bytes.
                out += QStringLiteral("[ESC %1]").arg(QChar::fromLatin1(command));
                i += 2;
                continue;
            }
        }
        if (c == kGs && i + 1 < bytes.size()) {
            const char command = bytes[i + 1];
            if (command == '!') {
                out += at(i + 2) ? QStringLiteral("[size %1]").arg(at(i + 2), 2, 16, QLatin1Char('0'))
                                 : QStringLiteral("[/size]");
                i += 3;
                continue;
            }
            if (command == 'V') {
                out += QStringLiteral("[cut]\n");
                i += 3;
                continue;
            }
            if (command == 'v' && at(i + 2) == '0') {
                // Raster image: width in bytes and height in dots, then the dots.
                const int rowBytes = at(i + 4) | (at(i + 5) << 8);
                const int height = at(i + 6) | (at(i + 7) << 8);
                out += QStringLiteral("[image %1x%2]").arg(rowBytes * 8).arg(height);
                // Skips the 8 header bytes and the dots: 48 bytes by 100 rows is 8 + 4800, tagged
                // 384x100. The product is taken in qsizetype because two 16-bit values can
                // overflow an int.
                i += 8 + qsizetype(rowBytes) * height;
                continue;
            }
            out += QStringLiteral("[GS %1]").arg(QChar::fromLatin1(command));
            i += 2;
            continue;
        }
        // Other control bytes show as hex, for instance [0x0d], and so does an ESC or GS that is
        // the very last byte.
        if (quint8(c) < 0x20) {
            out += byteTag(quint8(c));
            ++i;
            continue;
        }
        // The till sends Latin-1 text.
        out += QChar::fromLatin1(c);
        ++i;
    }
    return out;
}

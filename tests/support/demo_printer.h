#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QTcpServer>

// The printer of the demo: a raw TCP printer on 127.0.0.1 that keeps every
// ticket the till sends, so a newcomer can read what would have come out
// of the paper slot. A connection that closes without a byte is the
// printer manager's check that the printer is there, not a ticket.
class DemoPrinter : public QObject
{
    Q_OBJECT

public:
    struct Ticket
    {
        QDateTime receivedAt;
        QByteArray bytes;
    };

    explicit DemoPrinter(QObject *parent = nullptr);

    bool start(quint16 port);
    quint16 port() const { return m_server.serverPort(); }
    QList<Ticket> tickets() const { return m_tickets; }

    // Every ticket, oldest first, as text.
    QString renderAll() const;
    // The ticket's text with its ESC/POS commands as short tags ("[bold]",
    // "[center]", "[cut]" ...), so the layout can be followed in plain text.
    static QString renderTicket(const QByteArray &bytes);

Q_SIGNALS:
    void ticketReceived(int index);

private:
    void onNewConnection();

    QTcpServer m_server;
    QList<Ticket> m_tickets;
    QHash<QObject *, QByteArray> m_open;
};

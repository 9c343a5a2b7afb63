/*
 * Counts a reply as finished on the manager's signal, and as released when that reply object is
 * destroyed.
 */
#include "support/reply_watch.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

ReplyWatch::ReplyWatch(QNetworkAccessManager &manager)
{
    connect(&manager, &QNetworkAccessManager::finished, this, [this](QNetworkReply *reply) {
        ++m_finished;
        connect(reply, &QObject::destroyed, this, [this] { ++m_released; });
    });
}

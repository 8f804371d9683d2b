/*
 * Downloads one address with a local network manager and a nested event loop that waits for the
 * reply. The body is then written through QSaveFile, which replaces the target only on commit.
 * Failures return false with lastError set.
 */
#include "HttpDownload.h"

#include "common/Interaction.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QTimer>
#include <stdexcept>

namespace vesk {

bool HttpDownload::get(const QString &url, const QString &targetFile)
{
    // The download runs an event loop (timers included): never while a
    // write transaction holds the database.
    if (Interaction::holding())
        throw std::logic_error("download started inside a write transaction");
    m_lastError.clear();
    QNetworkAccessManager manager;
    QNetworkRequest request{QUrl(url)};
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(m_timeoutMs);
    QNetworkReply *reply = manager.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // User input is held back while waiting; the transfer timeout ends a stalled reply, which then
    // finishes with an error.
    loop.exec(QEventLoop::ExcludeUserInputEvents);

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = reply->readAll();
    // Any status outside 200 to 299, such as 404, fails even when the transport reported no error.
    const bool ok = reply->error() == QNetworkReply::NoError && status >= 200 && status < 300;
    if (!ok)
        m_lastError = reply->errorString();
    reply->deleteLater();
    if (!ok)
        return false;

    QSaveFile file(targetFile);
    if (!file.open(QIODevice::WriteOnly) || file.write(body) != body.size() || !file.commit()) {
        m_lastError = file.errorString();
        return false;
    }
    return true;
}

} // namespace vesk

#pragma once

#include "LoopbackService.h"

#include <QString>
#include <QTemporaryDir>

namespace vesk::test {

/// A real HTTP server on loopback (Python's http.server) serving a
/// temporary folder, for the life of the object.
class HttpServer {
public:
    HttpServer();

    bool started() const { return m_service.port() > 0; }
    QString failure() const { return m_service.failure(); }
    /// "127.0.0.1:port", the form the pictures table stores (no scheme).
    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(m_service.port()); }
    QString root() const { return m_root.path(); }
    void put(const QString &relativePath, const QByteArray &content) const;

private:
    QTemporaryDir m_root;
    LoopbackService m_service;
};

} // namespace vesk::test

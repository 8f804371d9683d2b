#include "HttpServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vesk::test {

namespace {

// Python's http.server, bound to port 0; the port the system chose is the
// first line printed.
const char *const kServer = R"(import functools, http.server, sys
handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=sys.argv[1])
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
print(server.server_address[1], flush=True)
server.serve_forever()
)";

} // namespace

HttpServer::HttpServer()
{
    m_service.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(kServer), m_root.path()});
}

void HttpServer::put(const QString &relativePath, const QByteArray &content) const
{
    const QString path = QDir(m_root.path()).filePath(relativePath);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(content);
}

} // namespace vesk::test

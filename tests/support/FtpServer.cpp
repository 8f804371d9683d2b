#include "FtpServer.h"

namespace vesk::test {

namespace {

// pyftpdlib's own command line takes a port number only: this binds port 0
// and prints the port the system chose.
const char *const kServer = R"(import sys
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer
root, user, password = sys.argv[1:4]
authorizer = DummyAuthorizer()
authorizer.add_user(user, password, root, perm="elradfmwMT")
FTPHandler.authorizer = authorizer
server = FTPServer(("127.0.0.1", 0), FTPHandler)
print(server.address[1], flush=True)
server.serve_forever()
)";

} // namespace

FtpServer::FtpServer(QString user, QString password) : m_user(std::move(user)), m_password(std::move(password))
{
    // Debian's interpreter carries python3-pyftpdlib, whatever else is on PATH.
    m_service.start(QStringLiteral("/usr/bin/python3"),
                    {QStringLiteral("-c"), QString::fromLatin1(kServer), m_root.path(), m_user, m_password});
}

} // namespace vesk::test

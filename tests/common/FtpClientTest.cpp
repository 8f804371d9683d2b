#include "common/FtpClient.h"
#include "support/FtpServer.h"
#include "support/HttpServer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using vesk::FtpClient;

TEST(FtpClient, ParsesTheAddressFormsPeopleType)
{
    struct Case {
        const char *address;
        const char *host;
        int port;
    } cases[] = {
        {"ftp.dist.com.br", "ftp.dist.com.br", 0},
        {"ftp://ftp.dist.com.br/logs/vesk", "ftp.dist.com.br", 0},
        {"ftp://10.0.0.5:2121/x", "10.0.0.5", 2121},
        {"host:0", "host", 0},
        {"host:-5", "host", 0},
    };
    for (const Case &c : cases) {
        const auto t = FtpClient::parseAddress(c.address, "u", "p");
        EXPECT_EQ(t.host, c.host) << c.address;
        EXPECT_EQ(t.port, c.port) << c.address;
    }
}

TEST(FtpClient, LogsOnUploadsAndDownloadsAgainstARealServer)
{
    vesk::test::FtpServer server;
    ASSERT_TRUE(server.started()) << server.failure().toStdString();

    // The loopback server offers no TLS: refused unless the installation
    // chose to accept a server without it.
    vesk::FtpTarget target = FtpClient::parseAddress("ftp://" + server.address() + "/qualquer", server.user(), server.password());
    EXPECT_FALSE(target.allowPlain);
    FtpClient tlsOnly(target, 5);
    EXPECT_FALSE(tlsOnly.testConnection());
    EXPECT_FALSE(tlsOnly.upload("LOG/Log.zip", "conteudo"));
    EXPECT_FALSE(QFile::exists(server.root() + "/LOG/Log.zip"));
    EXPECT_FALSE(tlsOnly.lastError().contains(server.password()));

    target.allowPlain = true;
    FtpClient ok(target, 5);
    EXPECT_TRUE(ok.testConnection()) << ok.lastError().toStdString();

    ASSERT_TRUE(ok.upload("LOG/loja 1/Log.zip", "conteudo")) << ok.lastError().toStdString();
    QFile up(server.root() + "/LOG/loja 1/Log.zip");
    ASSERT_TRUE(up.open(QIODevice::ReadOnly));
    EXPECT_EQ(up.readAll(), "conteudo");
    QByteArray back;
    ASSERT_TRUE(ok.download("LOG/loja 1/Log.zip", &back));
    EXPECT_EQ(back, "conteudo");

    vesk::FtpTarget wrongTarget = FtpClient::parseAddress(server.address(), server.user(), "senhaErrada123");
    wrongTarget.allowPlain = true;
    FtpClient wrong(wrongTarget, 5);
    EXPECT_FALSE(wrong.testConnection());
    EXPECT_FALSE(wrong.lastError().isEmpty());
    EXPECT_FALSE(wrong.lastError().contains("senhaErrada123"));
}

TEST(FtpClient, OnlyFtpAndFtpsAddressesAreEverReached)
{
    struct Scheme {
        const char *address;
        const char *scheme;
    } schemes[] = {
        {"ftp.dist.com.br", "ftp"}, {"FTP://ftp.dist.com.br", "ftp"}, {"ftps://ftp.dist.com.br/x", "ftps"},
        {"sftp://ftp.dist.com.br", "sftp"}, {"http://ftp.dist.com.br", "http"},
    };
    for (const Scheme &s : schemes)
        EXPECT_EQ(FtpClient::parseAddress(s.address, "u", "p").scheme, s.scheme) << s.address;

    // A real FTP server and a real web server behind addresses of other
    // protocols: nothing is sent or fetched, whatever the TLS choice, and
    // the answer says why.
    vesk::test::FtpServer ftp;
    ASSERT_TRUE(ftp.started()) << ftp.failure().toStdString();
    vesk::test::HttpServer web;
    ASSERT_TRUE(web.started()) << web.failure().toStdString();
    web.put("LOG/Log.zip", "publicado");
    QTemporaryDir local;
    for (const QString &address : {"sftp://" + ftp.address() + "/", "http://" + ftp.address() + "/",
                                   "http://" + web.address() + "/", "https://" + web.address() + "/",
                                   "file://" + local.path() + "/"}) {
        SCOPED_TRACE(address.toStdString());
        vesk::FtpTarget target = FtpClient::parseAddress(address, ftp.user(), ftp.password());
        target.allowPlain = true;
        FtpClient client(target, 5);
        EXPECT_FALSE(client.testConnection());
        EXPECT_TRUE(client.lastError().startsWith("Endereço recusado")) << client.lastError().toStdString();
        EXPECT_FALSE(client.upload("LOG/Log.zip", "conteudo"));
        QByteArray fetched = "antes";
        EXPECT_FALSE(client.download("LOG/Log.zip", &fetched));
        EXPECT_TRUE(fetched.isEmpty());
        EXPECT_FALSE(client.lastError().contains(ftp.password()));
    }
    EXPECT_FALSE(QFile::exists(ftp.root() + "/LOG/Log.zip"));
    EXPECT_TRUE(QDir(local.path()).isEmpty());
}

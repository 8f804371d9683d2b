#include "common/FtpClient.h"
#include "support/FtpServer.h"

#include <QFile>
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

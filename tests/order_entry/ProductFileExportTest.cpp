// The product file of an order: the snapshot, the upload and its checks.
#include "order_entry/ProductFileExport.h"
#include "support/FtpServer.h"
#include "support/ScriptedInteraction.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vesk;
using namespace vesk::test;
namespace pfe = vesk::ProductFileExport;

namespace {

OrderItem row(int id, const QString &code, double net, int supplier = 0)
{
    OrderItem r;
    r.ITP_PRO_IDENTI = id;
    r.ITP_PRO_CODEXT = code;
    r.ITP_PRO_DESCRI = QStringLiteral("PRODUTO ") + code;
    r.ITP_VLRTAB = net + 1;
    r.ITP_VLRLIQ = net;
    r.ITP_FOR_IDENTI = supplier;
    return r;
}

QString writeLocal(const QString &dir, const QString &name, const QByteArray &bytes)
{
    QDir().mkpath(dir);
    QFile f(QDir(dir).filePath(name));
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return f.fileName();
}

} // namespace

TEST(ProductFileExport, SnapshotKeepsPricedRowsWithTheirBarCodeOrZeros)
{
    TestDatabase db;
    ScriptedInteraction ui;
    db.exec(QStringLiteral("INSERT INTO TPD_CODBAR (BAR_CODBAR, BAR_PRO_IDENTI) VALUES ('7890000000019', 1)"));
    db.exec(QStringLiteral("INSERT INTO TPD_FORNEC (FOR_IDENTI, FOR_CODEXT) VALUES (5, 'F05')"));
    db.exec(QStringLiteral("INSERT INTO TPD_PCACHE (PCA_PRO_CODEXT) VALUES ('OLD')"));
    pfe::Header h{QStringLiteral("030"), QStringLiteral("U01"), pfe::storeWord(QStringLiteral("0042 - FARMACIA CENTRAL")),
                  QDateTime(QDate(2026, 12, 13), QTime(9, 8, 7))};
    EXPECT_EQ(h.storeWord, QStringLiteral("0042"));
    EXPECT_EQ(pfe::storeWord(QStringLiteral("SEMESPACO")), QString());
    EXPECT_EQ(pfe::fileName(h), QStringLiteral("DICU010300042" "20261213090807.TXT"));

    const int written = pfe::BuildPriceSnapshot(db.db(), h, {row(1, QStringLiteral("A"), 5.0, 5), row(2, QStringLiteral("B"), 3.0),
                                                             row(3, QStringLiteral("C"), 0.0)}, ui);
    EXPECT_EQ(written, 2);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT GROUP_CONCAT(PCA_PRO_CODEXT || '/' || PCA_PRO_CODBAR || '/' || COALESCE(PCA_FOR_CODEXT, '') "
                                       "|| '/' || PCA_CLI_CODEXT || '/' || PCA_DATCRI, ';') FROM TPD_PCACHE")).toString(),
              QStringLiteral("A/7890000000019/F05/0042/2026-12-13 09:08:07;B/0000000000000//0042/2026-12-13 09:08:07"));
}

TEST(ProductFileExport, UploadIsCheckedAndNeverReplacesAFileOnTheServer)
{
    FtpServer server;
    ASSERT_TRUE(server.started()) << server.failure().toStdString();
    QTemporaryDir tmp;
    const FtpTarget target = FtpClient::parseAddress(QStringLiteral("ftp://") + server.address() + QStringLiteral("/pedidos/"),
                                                     server.user(), server.password());
    EXPECT_EQ(target.folder, QStringLiteral("pedidos"));
    const QByteArray bytes = "100   AMOXICILINA\r\n200   DIPIRONA\r\n";
    QString error;

    pfe::Upload upload(target, QStringLiteral("LOJA0042"));
    const QString first = writeLocal(tmp.filePath(QStringLiteral("TMP")), QStringLiteral("DIC1.TXT"), bytes);
    ASSERT_TRUE(upload.send(first, &error)) << error.toStdString();
    EXPECT_EQ(upload.remotePath(), QStringLiteral("pedidos/LOJA0042/DIC1.TXT"));
    QFile remote(QDir(server.root()).filePath(QStringLiteral("pedidos/LOJA0042/DIC1.TXT")));
    ASSERT_TRUE(remote.open(QIODevice::ReadOnly));
    EXPECT_EQ(remote.readAll(), bytes);
    remote.close();

    // The same name again: refused, naming the file, the copy there kept.
    EXPECT_FALSE(upload.send(first, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("pedidos/LOJA0042/DIC1.TXT"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("já existe"))) << error.toStdString();

    // A copy that differs from what was sent.
    const QString second = writeLocal(tmp.filePath(QStringLiteral("TMP")), QStringLiteral("DIC2.TXT"), bytes);
    upload.afterUpload = [&server] {
        QFile f(QDir(server.root()).filePath(QStringLiteral("pedidos/LOJA0042/DIC2.TXT")));
        f.open(QIODevice::Append);
        f.write("X");
    };
    EXPECT_FALSE(upload.send(second, &error));
    EXPECT_EQ(error, QStringLiteral("Falha na comparação do arquivo gerado, tente novamente!"));

    // A refused logon: the plain failure, and the password nowhere.
    FtpTarget wrong = target;
    wrong.password = QStringLiteral("senha-errada");
    pfe::Upload refused(wrong, QStringLiteral("LOJA0042"));
    const QString third = writeLocal(tmp.filePath(QStringLiteral("TMP")), QStringLiteral("DIC3.TXT"), bytes);
    EXPECT_FALSE(refused.send(third, &error));
    EXPECT_EQ(error, QStringLiteral("Falha ao enviar arquivo ao servidor!"));
}

TEST(ProductFileExport, DeliveryNeverReplacesTheChosenFile)
{
    QTemporaryDir tmp;
    QString error;
    const QString temp = writeLocal(tmp.filePath(QStringLiteral("TMP")), QStringLiteral("DIC.TXT"), "novo");
    const QString chosen = writeLocal(tmp.path(), QStringLiteral("MEU.TXT"), "antigo");
    EXPECT_FALSE(pfe::deliver(temp, chosen, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("não foi substituído")));
    QFile kept(chosen);
    kept.open(QIODevice::ReadOnly);
    EXPECT_EQ(kept.readAll(), QByteArray("antigo"));

    const QString other = tmp.filePath(QStringLiteral("OUTRO.TXT"));
    EXPECT_TRUE(pfe::deliver(temp, other, &error));
    EXPECT_FALSE(QFile::exists(temp));
    EXPECT_TRUE(QFile::exists(other));
}

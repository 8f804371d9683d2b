// The product file of an order: the snapshot, the upload and its checks.
#include "orders/ProductFileExport.h"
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

// Builds one order row whose list price is always one above its net price and whose description is
// "PRODUTO " plus the code; a net of 0, as in row(3, "C", 0.0), makes a row the snapshot leaves
// out.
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

// Creates the folder path if needed, writes the bytes and returns the full path; the open and
// write results are not checked, so a failure shows up only in later assertions on the file.
QString writeLocal(const QString &dir, const QString &name, const QByteArray &bytes)
{
    QDir().mkpath(dir);
    QFile f(QDir(dir).filePath(name));
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return f.fileName();
}

} // namespace

// Only product 1 has a bar code and only supplier 5 has an external code, so the two written rows
// cover the bar code found and the zero-filled one, and a supplier present and absent.
TEST(ProductFileExport, SnapshotKeepsPricedRowsWithTheirBarCodeOrZeros)
{
    TestDatabase db;
    ScriptedInteraction ui;
    db.exec(QStringLiteral("INSERT INTO TPD_CODBAR (BAR_CODBAR, BAR_PRO_IDENTI) VALUES ('7890000000019', 1)"));
    db.exec(QStringLiteral("INSERT INTO TPD_FORNEC (FOR_IDENTI, FOR_CODEXT) VALUES (5, 'F05')"));
    // This earlier cache row is absent from the expected result below, so building the snapshot
    // leaves only the rows it writes.
    db.exec(QStringLiteral("INSERT INTO TPD_PCACHE (PCA_PRO_CODEXT) VALUES ('OLD')"));
    // storeWord keeps the text before the first space, so "0042 - FARMACIA CENTRAL" gives "0042",
    // and a text with no space gives an empty string, as the next check shows.
    pfe::Header h{QStringLiteral("030"), QStringLiteral("U01"), pfe::storeWord(QStringLiteral("0042 - FARMACIA CENTRAL")),
                  QDateTime(QDate(2026, 12, 13), QTime(9, 8, 7))};
    EXPECT_EQ(h.storeWord, QStringLiteral("0042"));
    EXPECT_EQ(pfe::storeWord(QStringLiteral("SEMESPACO")), QString());
    // The expected name is DIC, then U01, then 030, then the store word 0042, then the date-time
    // from year to second (20261213090807), then .TXT.
    EXPECT_EQ(pfe::fileName(h), QStringLiteral("DICU010300042" "20261213090807.TXT"));

    // Three rows go in: A (net 5, supplier 5), B (net 3, no supplier) and C (net 0); only A and B
    // are priced, so the count written is 2.
    const int written = pfe::BuildPriceSnapshot(db.db(), h, {row(1, QStringLiteral("A"), 5.0, 5), row(2, QStringLiteral("B"), 3.0),
                                                             row(3, QStringLiteral("C"), 0.0)}, ui);
    EXPECT_EQ(written, 2);
    // Each row is joined as code/bar code/supplier/store/date with ';' between rows: A has its bar
    // code and F05, B has thirteen zeros and an empty supplier, and both carry the store word 0042
    // and the header's time as "yyyy-MM-dd hh:mm:ss".
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT GROUP_CONCAT(PCA_PRO_CODEXT || '/' || PCA_PRO_CODBAR || '/' || COALESCE(PCA_FOR_CODEXT, '') "
                                       "|| '/' || PCA_CLI_CODEXT || '/' || PCA_DATCRI, ';') FROM TPD_PCACHE")).toString(),
              QStringLiteral("A/7890000000019/F05/0042/2026-12-13 09:08:07;B/0000000000000//0042/2026-12-13 09:08:07"));
}

TEST(ProductFileExport, UploadIsCheckedAndNeverReplacesAFileOnTheServer)
{
    FtpServer server;
    ASSERT_TRUE(server.started()) << server.failure().toStdString();
    QTemporaryDir tmp;
    // The trailing slashes are dropped from the path, so "/pedidos/" becomes the folder "pedidos".
    FtpTarget target = FtpClient::parseAddress(QStringLiteral("ftp://") + server.address() + QStringLiteral("/pedidos/"),
                                               server.user(), server.password());
    target.allowPlain = true; // the loopback server has no TLS
    EXPECT_EQ(target.folder, QStringLiteral("pedidos"));
    const QByteArray bytes = "100   AMOXICILINA\r\n200   DIPIRONA\r\n";
    QString error;

    // The remote path is the target folder, then this own folder, then the local file's name:
    // "pedidos/LOJA0042/DIC1.TXT".
    pfe::Upload upload(target, QStringLiteral("LOJA0042"));
    const QString first = writeLocal(tmp.filePath(QStringLiteral("TMP")), QStringLiteral("DIC1.TXT"), bytes);
    ASSERT_TRUE(upload.send(first, &error)) << error.toStdString();
    EXPECT_EQ(upload.remotePath(), QStringLiteral("pedidos/LOJA0042/DIC1.TXT"));
    // The upload is checked by reading the file straight from the server's folder on disk, not
    // through FTP.
    QFile remote(QDir(server.root()).filePath(QStringLiteral("pedidos/LOJA0042/DIC1.TXT")));
    ASSERT_TRUE(remote.open(QIODevice::ReadOnly));
    EXPECT_EQ(remote.readAll(), bytes);
    remote.close();

    // The same name again: refused, naming the file, the copy there kept.
    EXPECT_FALSE(upload.send(first, &error));
    // The error has to name the remote path and say it already exists, so the person knows which
    // file the server kept.
    EXPECT_TRUE(error.contains(QStringLiteral("pedidos/LOJA0042/DIC1.TXT"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("já existe"))) << error.toStdString();

    // A copy that differs from what was sent.
    const QString second = writeLocal(tmp.filePath(QStringLiteral("TMP")), QStringLiteral("DIC2.TXT"), bytes);
    // The hook runs after the transfer and before the check, and appends one byte to the server's
    // copy, so the comparison with the local file fails and the fixed message is reported.
    upload.afterUpload = [&server] {
        QFile f(QDir(server.root()).filePath(QStringLiteral("pedidos/LOJA0042/DIC2.TXT")));
        f.open(QIODevice::Append);
        f.write("X");
    };
    EXPECT_FALSE(upload.send(second, &error));
    EXPECT_EQ(error, QStringLiteral("Falha na comparação do arquivo gerado, tente novamente!"));

    // A refused logon: the plain failure, and the password nowhere.
    FtpTarget wrong = target;
    // Only the password differs from the working target, so the failure can come only from the
    // logon.
    wrong.password = QStringLiteral("senha-errada");
    pfe::Upload refused(wrong, QStringLiteral("LOJA0042"));
    const QString third = writeLocal(tmp.filePath(QStringLiteral("TMP")), QStringLiteral("DIC3.TXT"), bytes);
    EXPECT_FALSE(refused.send(third, &error));
    // Exact equality with the generic message also shows the wrong password never appears in the
    // error text.
    EXPECT_EQ(error, QStringLiteral("Falha ao enviar arquivo ao servidor!"));
}

TEST(ProductFileExport, DeliveryNeverReplacesTheChosenFile)
{
    QTemporaryDir tmp;
    QString error;
    const QString temp = writeLocal(tmp.filePath(QStringLiteral("TMP")), QStringLiteral("DIC.TXT"), "novo");
    const QString chosen = writeLocal(tmp.path(), QStringLiteral("MEU.TXT"), "antigo");
    // The chosen file already exists, so delivery refuses rather than overwriting, and its old
    // content "antigo" is still there afterwards.
    EXPECT_FALSE(pfe::deliver(temp, chosen, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("não foi substituído")));
    QFile kept(chosen);
    kept.open(QIODevice::ReadOnly);
    EXPECT_EQ(kept.readAll(), QByteArray("antigo"));

    const QString other = tmp.filePath(QStringLiteral("OUTRO.TXT"));
    // With a name not yet taken, delivery succeeds and the temporary file is moved: it no longer
    // exists and the new name does.
    EXPECT_TRUE(pfe::deliver(temp, other, &error));
    EXPECT_FALSE(QFile::exists(temp));
    EXPECT_TRUE(QFile::exists(other));
}

// The whole export as the order screen runs it: the server tested first,
// the snapshot, the file the library writes, the upload and its check, and
// the copy where the person saved it; the temporary file never remains.
TEST(ProductFileExport, ExportSendsChecksAndCopiesOrSaysWhyNot)
{
    FtpServer server;
    ASSERT_TRUE(server.started()) << server.failure().toStdString();
    TestDatabase db;
    ScriptedInteraction ui;
    QTemporaryDir program;
    // The server address is stored without a scheme, as address plus "/pedidos"; the server test
    // receives it exactly as stored, as the check on tested shows.
    db.exec(QStringLiteral("UPDATE TPD_SISTEM SET SIS_FTP = ?, SIS_FTPUSR = ?, SIS_FTPPAS = ?"),
            {server.address() + QStringLiteral("/pedidos"), server.user(), server.password()});
    const pfe::Header h{QStringLiteral("030"), QStringLiteral("U01"), QStringLiteral("0042"),
                        QDateTime(QDate(2026, 12, 13), QTime(9, 8, 7))};
    // The temporary file lives in the program's TMP folder under the header's file name; each case
    // below checks that it is gone afterwards.
    const QString temp = QDir(program.filePath(QStringLiteral("TMP"))).filePath(pfe::fileName(h));
    const QByteArray bytes = "A     PRODUTO A\r\nB     PRODUTO B\r\n";
    QStringList tested;
    QString chosen = program.filePath(QStringLiteral("MINHA.TXT"));
    pfe::Run run;
    run.db = db.db();
    run.ui = &ui;
    run.programDir = program.path();
    run.ownFolder = QStringLiteral("LOJA0042");
    run.allowPlainFtp = true; // the loopback server has no TLS
    // Records the address and user of each server test and always answers true; the password is
    // ignored.
    run.testServer = [&](const QString &address, const QString &user, const QString &) {
        tested << address + u' ' + user;
        return true;
    };
    // The library: the file under the snapshot's name in TMP, and the name
    // the person typed.
    run.writeFile = [&] {
        // Because chosen is captured by reference, clearing or changing it later changes the name
        // this stub returns on the next run.
        writeLocal(program.filePath(QStringLiteral("TMP")), pfe::fileName(h), bytes);
        return chosen;
    };
    const QList<OrderItem> rows{row(1, QStringLiteral("A"), 5.0), row(2, QStringLiteral("B"), 3.0)};

    EXPECT_EQ(pfe::Export(run, h, rows), pfe::Outcome::Sent);
    EXPECT_EQ(tested, QStringList{server.address() + QStringLiteral("/pedidos ") + server.user()});
    // A successful export gives exactly one warning, the success message, and no errors.
    EXPECT_EQ(ui.warnings, QStringList{QStringLiteral("Atenção - Arquivo gerado com sucesso!")});
    EXPECT_TRUE(ui.errors.isEmpty()) << ui.errors.join(u'\n').toStdString();
    QFile remote(QDir(server.root()).filePath(QStringLiteral("pedidos/LOJA0042/") + pfe::fileName(h)));
    ASSERT_TRUE(remote.open(QIODevice::ReadOnly));
    EXPECT_EQ(remote.readAll(), bytes);
    QFile mine(chosen);
    ASSERT_TRUE(mine.open(QIODevice::ReadOnly));
    EXPECT_EQ(mine.readAll(), bytes);
    EXPECT_FALSE(QFile::exists(temp));
    // The first run's snapshot left both priced rows in the cache.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM TPD_PCACHE")).toInt(), 2);

    // The same file again: the server keeps its copy, the person is told
    // which file, and nothing is copied.
    ui.warnings.clear();
    // The header is unchanged, so the file name and its remote path are the same as in the first
    // run, and the server refuses the upload.
    chosen = program.filePath(QStringLiteral("OUTRA.TXT"));
    EXPECT_EQ(pfe::Export(run, h, rows), pfe::Outcome::SendFailed);
    ASSERT_EQ(ui.errors.size(), 1);
    EXPECT_TRUE(ui.errors[0].contains(QStringLiteral("já existe"))) << ui.errors[0].toStdString();
    EXPECT_TRUE(ui.warnings.isEmpty());
    // Because the send failed, nothing is copied to the newly chosen name.
    EXPECT_FALSE(QFile::exists(chosen));
    EXPECT_FALSE(QFile::exists(temp));

    // No name given in the save dialog: the screen stays open.
    ui.errors.clear();
    // An empty name from the stub stands for no name given in the save dialog, which yields Kept
    // together with the error below.
    chosen.clear();
    EXPECT_EQ(pfe::Export(run, h, rows), pfe::Outcome::Kept);
    EXPECT_EQ(ui.errors, QStringList{QStringLiteral("Erro exportando dicionário de produtos: "
                                                    "É necessário informar o local e o nome do arquivo.")});
    EXPECT_FALSE(QFile::exists(temp));

    // A server that does not answer the test: nothing is done.
    ui.errors.clear();
    // The cache is emptied first so that the count of 0 afterwards shows no snapshot was taken
    // once the server test fails.
    db.exec(QStringLiteral("DELETE FROM TPD_PCACHE"));
    run.testServer = [](const QString &, const QString &, const QString &) { return false; };
    EXPECT_EQ(pfe::Export(run, h, rows), pfe::Outcome::NotStarted);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM TPD_PCACHE")).toInt(), 0);
    // A failed server test adds no error of its own to the interaction.
    EXPECT_TRUE(ui.errors.isEmpty());
}

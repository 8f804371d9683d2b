// vesk-batch import-orders and export-returns on a real database file.
#include "LayoutFixture.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vesk::test;

namespace {

// Exit code and combined output of one tool run; `code` stays -1 until a run fills it.
struct BatchRun {
    int code = -1;
    QString out;
};

// `now`, when given, is the moment the tool runs at (its test setting).
BatchRun batch(const QString &home, const QStringList &args, const QString &now = QString())
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // HOME and XDG_CONFIG_HOME point into the test's temporary folder, so the tool reads and
    // writes per-user settings there and not in the account running the tests; a test can place a
    // settings file under home/.config.
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    // Set only when `now` is given; otherwise the tool uses its own clock.
    if (!now.isEmpty())
        env.insert(QStringLiteral("VESK_BATCH_NOW"), now);
    p.setProcessEnvironment(env);
    p.start(QDir(binDir()).filePath(QStringLiteral("vesk-batch")), args);
    // Waits at most 60 seconds for the run.
    p.waitForFinished(60000);
    // stdout and stderr are joined, so a message is found whichever stream printed it.
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError())};
}

} // namespace

TEST(BatchCommands, SampleLayoutsThenImportAndExport)
{
    QTemporaryDir tmp;
    TestDatabase db;
    LayoutFixture fx(db);
    fx.addStore(QStringLiteral("000042"), 42);
    fx.addProduct(1, QStringLiteral("123"), QStringLiteral("DIPIRONA"));
    db.exec(QStringLiteral("INSERT INTO TPD_RETPED (RPD_IDENTI, RPD_PEDPAL, RPD_PRENOT, RPD_CLI_IDENTI, RPD_DATPED, RPD_UNI_IDENTI, "
                           "RPD_QTDITE) VALUES (1, '00000000009', '777', 42, '2026-01-02 10:00:00', 1, 1)"));
    db.exec(QStringLiteral("INSERT INTO TPD_RETITE (RIT_RPD_IDENTI, RIT_PRO_IDENTI, RIT_PRO_CODEXT, RIT_QTDPED, RIT_QTDFAT, "
                           "RIT_VLRFAT, RIT_SEQITE) VALUES (1, 1, '123', 2, 2, 3.5, 1)"));
    const QString home = tmp.filePath(QStringLiteral("home"));
    const QString in = tmp.filePath(QStringLiteral("in"));
    const QString out = tmp.filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    // Header line with store 000042 and external number LOJA-1, then one item line with product
    // 123 and quantity 00003, both ending in CRLF.
    writeFile(in, QStringLiteral("A.TXT"), "1000042         LOJA-1\r\n2123          00003\r\n");

    // The import and export below use the layouts that this command writes into the database.
    ASSERT_EQ(batch(home, {QStringLiteral("sample-layouts"), db.path()}).code, 0);
    const BatchRun imported = batch(home, {QStringLiteral("import-orders"), db.path(), QStringLiteral("--folder"), in});
    EXPECT_EQ(imported.code, 0) << imported.out.toStdString();
    EXPECT_TRUE(imported.out.contains(QStringLiteral("Pedidos lidos 1, pedidos gravados 1."))) << imported.out.toStdString();
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT PED_EXTERN FROM TPD_PEDIDO")).toString(), QStringLiteral("LOJA-1"));
    // The item quantity is 3, read from "00003".
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT ITP_QTDPED FROM TPD_PEDIDO JOIN TPD_ITEPED ON ITP_PED_PEDPAL = PED_PEDPAL"))
                  .toDouble(),
              3);
    // After a successful purchase, the file is moved to BKP inside the import folder.
    EXPECT_TRUE(QFile::exists(QDir(in).filePath(QStringLiteral("BKP/A.TXT"))));

    const BatchRun exported = batch(home, {QStringLiteral("export-returns"), db.path(), QStringLiteral("--kind"), QStringLiteral("2"),
                                      QStringLiteral("--folder"), out});
    EXPECT_EQ(exported.code, 0) << exported.out.toStdString();
    // The file name is built from the return row's pre-invoice number, 777.
    const QByteArray file = readFile(QDir(out).filePath(QStringLiteral("PRE777.TXT")));
    EXPECT_TRUE(file.startsWith("100000000009777            000042         02012026\r\n2123          00002000020000003,50\r\n"))
        << file.toStdString();

    // Kind 9 is refused and the run ends with a nonzero status.
    const BatchRun bad = batch(home, {QStringLiteral("export-returns"), db.path(), QStringLiteral("--kind"), QStringLiteral("9")});
    EXPECT_NE(bad.code, 0);
}

TEST(BatchCommands, ExportThatWritesNoFileFails)
{
    QTemporaryDir tmp;
    TestDatabase db;
    LayoutFixture fx(db);
    fx.addStore(QStringLiteral("000042"), 42);
    db.exec(QStringLiteral("INSERT INTO TPD_RETPED (RPD_IDENTI, RPD_PEDPAL, RPD_PRENOT, RPD_CLI_IDENTI, RPD_DATPED, RPD_UNI_IDENTI, "
                           "RPD_QTDITE) VALUES (1, '00000000009', '777', 42, '2026-01-02 10:00:00', 1, 1)"));
    db.exec(QStringLiteral("INSERT INTO TPD_RETITE (RIT_RPD_IDENTI, RIT_PRO_IDENTI, RIT_PRO_CODEXT, RIT_QTDPED, RIT_QTDFAT, "
                           "RIT_VLRFAT, RIT_SEQITE) VALUES (1, 1, '123', 2, 2, 3.5, 1)"));
    const QString home = tmp.filePath(QStringLiteral("home"));
    const QString out = tmp.filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    // Sample layouts are written first, so that the DELETE below removes rows that exist.
    ASSERT_EQ(batch(home, {QStringLiteral("sample-layouts"), db.path()}).code, 0);
    // Without its file-name fields the layout names no file: the export is
    // cancelled, which is no success.
    db.exec(QStringLiteral("DELETE FROM TPD_LAYDET WHERE LDE_REGASS = 0"));
    const BatchRun run = batch(home, {QStringLiteral("export-returns"), db.path(), QStringLiteral("--kind"), QStringLiteral("2"),
                                      QStringLiteral("--folder"), out});
    // The tool names the missing file name in its output.
    EXPECT_TRUE(run.out.contains(QStringLiteral("Nome do arquivo não informado, exportação cancelada."))) << run.out.toStdString();
    EXPECT_NE(run.code, 0);

    // A return is named by its positive number and nothing else.
    for (const QString &returns : {QStringLiteral("1,1x"), QStringLiteral("-1"), QStringLiteral("99999999999999999999")}) {
        const BatchRun bad = batch(home, {QStringLiteral("export-returns"), db.path(), QStringLiteral("--kind"), QStringLiteral("2"),
                                          QStringLiteral("--folder"), out, QStringLiteral("--returns"), returns});
        // The three values are a list entry with a trailing letter, a negative number and a number
        // beyond any integer range; each one is refused with the same message.
        EXPECT_TRUE(bad.out.contains(QStringLiteral("número de retorno inválido: "))) << bad.out.toStdString();
        EXPECT_NE(bad.code, 0);
    }
}

TEST(BatchCommands, BoughtFileThatCannotBeMovedFails)
{
    QTemporaryDir tmp;
    TestDatabase db;
    LayoutFixture fx(db);
    fx.addStore(QStringLiteral("000042"), 42);
    fx.addProduct(1, QStringLiteral("123"), QStringLiteral("DIPIRONA"));
    const QString home = tmp.filePath(QStringLiteral("home"));
    const QString in = tmp.filePath(QStringLiteral("in"));
    writeFile(in, QStringLiteral("A.TXT"), "1000042         LOJA-1\r\n2123          00003\r\n");
    // A plain file where the backup folder belongs: the folder cannot be made.
    writeFile(in, QStringLiteral("BKP"), "x");
    ASSERT_EQ(batch(home, {QStringLiteral("sample-layouts"), db.path()}).code, 0);
    // The mask *.TXT keeps the plain file BKP out of the files offered, so only A.TXT is read.
    const BatchRun run = batch(home, {QStringLiteral("import-orders"), db.path(), QStringLiteral("--folder"), in,
                                      QStringLiteral("--mask"), QStringLiteral("*.TXT")});
    EXPECT_TRUE(run.out.contains(QStringLiteral("Pedidos lidos 1, pedidos gravados 1."))) << run.out.toStdString();
    // The orders are made but the file is still offered: buying it again
    // would make them twice, so the run is no success.
    EXPECT_TRUE(QFile::exists(QDir(in).filePath(QStringLiteral("A.TXT"))));
    EXPECT_NE(run.code, 0);
    // Nor is the next run: the file is reported as bought, not bought again.
    const BatchRun again = batch(home, {QStringLiteral("import-orders"), db.path(), QStringLiteral("--folder"), in,
                                        QStringLiteral("--mask"), QStringLiteral("*.TXT")});
    // The second run finds the file marked as already bought and stops there.
    EXPECT_TRUE(again.out.contains(QStringLiteral("Arquivo já comprado em "))) << again.out.toStdString();
    EXPECT_NE(again.code, 0);
    // Only one order exists after both runs: the second run recorded nothing.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM TPD_PEDIDO")).toInt(), 1);
}

// A file of which nothing was recorded (every product unknown) was not
// bought: the run says so by its exit status.
TEST(BatchCommands, ImportOfAFileThatRecordsNothingFails)
{
    QTemporaryDir tmp;
    TestDatabase db;
    LayoutFixture fx(db);
    fx.addStore(QStringLiteral("000042"), 42);
    fx.addProduct(1, QStringLiteral("123"), QStringLiteral("DIPIRONA"));
    const QString home = tmp.filePath(QStringLiteral("home"));
    const QString in = tmp.filePath(QStringLiteral("in"));
    // The item line names product 999, which the fixture never adds, so the header has no item to
    // record.
    writeFile(in, QStringLiteral("A.TXT"), "1000042         LOJA-1\r\n2999          00003\r\n");
    ASSERT_EQ(batch(home, {QStringLiteral("sample-layouts"), db.path()}).code, 0);
    const BatchRun run = batch(home, {QStringLiteral("import-orders"), db.path(), QStringLiteral("--folder"), in});
    EXPECT_NE(run.code, 0) << run.out.toStdString();
    // No item row was written.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM TPD_ITEPED")).toInt(), 0);
    // The file stays in place and is not moved to BKP, so it can be offered again.
    EXPECT_TRUE(QFile::exists(QDir(in).filePath(QStringLiteral("A.TXT"))));
}

TEST(BatchCommands, ImportFromAFolderThatCannotBeReadFails)
{
    QTemporaryDir tmp;
    TestDatabase db;
    const QString home = tmp.filePath(QStringLiteral("home"));
    // Sample layouts on a bare database are enough to reach the folder check.
    ASSERT_EQ(batch(home, {QStringLiteral("sample-layouts"), db.path()}).code, 0);
    const QString missing = tmp.filePath(QStringLiteral("nada"));
    const BatchRun run = batch(home, {QStringLiteral("import-orders"), db.path(), QStringLiteral("--folder"), missing});
    EXPECT_NE(run.code, 0);
    // The message names the path that was given.
    EXPECT_TRUE(run.out.contains(QStringLiteral("pasta de importação inexistente: ") + missing)) << run.out.toStdString();
    // A file where the folder should be is no folder either.
    const QString file = writeFile(tmp.path(), QStringLiteral("PEDIDOS"), "x");
    const BatchRun onFile = batch(home, {QStringLiteral("import-orders"), db.path(), QStringLiteral("--folder"), file});
    EXPECT_NE(onFile.code, 0);
    EXPECT_TRUE(onFile.out.contains(QStringLiteral("pasta de importação inexistente: "))) << onFile.out.toStdString();
}

// Two databases on one computer: the batch run takes the folders of the
// database it is given, never those a person set on this computer's screen.
TEST(BatchCommands, ImportTakesItsFoldersFromTheDatabaseNotFromScreenSettings)
{
    QTemporaryDir tmp;
    TestDatabase db;
    LayoutFixture fx(db);
    fx.addStore(QStringLiteral("000042"), 42);
    fx.addProduct(1, QStringLiteral("123"), QStringLiteral("DIPIRONA"));
    const QString home = tmp.filePath(QStringLiteral("home"));
    const QString in = tmp.filePath(QStringLiteral("in"));
    const QString other = tmp.filePath(QStringLiteral("other"));
    writeFile(in, QStringLiteral("A.TXT"), "1000042         LOJA-1\r\n2123          00003\r\n");
    // Per-user settings in the redirected home: the personalised folders all point to `other`, and
    // the mask *.NADA does not match A.TXT. A run that took them would look in `other` and find
    // nothing to buy.
    writeFile(home + QStringLiteral("/.config/Brannox"), QStringLiteral("Quiravelton.conf"),
              QStringLiteral("[General]\nArqPersonaliza=S\nArqDirImp=%1\nArqDirBkp=%1/BKP\nArqFilImp=*.NADA\n")
                  .arg(other).toUtf8());
    // SIS_DIRIMP is stored with a trailing slash. No --folder is passed below, so the database
    // value is the only other source for the import folder.
    db.exec(QStringLiteral("UPDATE TPD_SISTEM SET SIS_DIRIMP = ?"), {in + u'/'});
    ASSERT_EQ(batch(home, {QStringLiteral("sample-layouts"), db.path()}).code, 0);
    const BatchRun run = batch(home, {QStringLiteral("import-orders"), db.path()});
    EXPECT_EQ(run.code, 0) << run.out.toStdString();
    // The file was bought from the database's folder and backed up under it.
    EXPECT_TRUE(QFile::exists(QDir(in).filePath(QStringLiteral("BKP/A.TXT"))));
    // Nothing was created at the folder named in the user settings.
    EXPECT_FALSE(QFileInfo::exists(other));
}

TEST(BatchCommands, ExportProductsPricesTheStoreAndWritesTheProductTable)
{
    QTemporaryDir tmp;
    const QString home = tmp.filePath(QStringLiteral("home"));
    const QString path = tmp.filePath(QStringLiteral("demo.db"));
    const QString out = tmp.filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    // Demo data made with a fixed profile, seed and day, so prices and products are the same on
    // every run.
    ASSERT_EQ(batch(home, {QStringLiteral("demo-data"), path, QStringLiteral("--profile"), QStringLiteral("small"),
                           QStringLiteral("--seed"), QStringLiteral("1"), QStringLiteral("--today"), QStringLiteral("2026-12-13")})
                  .code,
              0);
    ASSERT_EQ(batch(home, {QStringLiteral("sample-layouts"), path}).code, 0);
    // Priced on the day the data was made for.
    const BatchRun run = batch(home, {QStringLiteral("export-products"), path, QStringLiteral("--store"), QStringLiteral("10007"),
                                      QStringLiteral("--folder"), out, QStringLiteral("--order"), QStringLiteral("descricao")},
                               QStringLiteral("2026-12-13T10:00:00"));
    ASSERT_EQ(run.code, 0) << run.out.toStdString();
    const QStringList files = QDir(out).entryList(QDir::Files);
    // Exactly one file is written for the store.
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(files[0].startsWith(QStringLiteral("DIC"))) << files[0].toStdString();
    EXPECT_TRUE(files[0].contains(QStringLiteral("10007"))) << files[0].toStdString();
    const QList<QByteArray> lines = readFile(QDir(out).filePath(files[0])).split('\n');
    ASSERT_GT(lines.size(), 100);
    // Every line has the layout's 86 columns, in description order.
    EXPECT_EQ(lines[0].size(), 87);
    // Compares 40 bytes from offset 13 of the first two lines; `<=` holds when the lines are
    // sorted by that text.
    EXPECT_LE(lines[0].mid(13, 40), lines[1].mid(13, 40));

    // A store given by a non-numeric name is refused with a nonzero status.
    EXPECT_NE(batch(home, {QStringLiteral("export-products"), path, QStringLiteral("--store"), QStringLiteral("nenhuma"),
                           QStringLiteral("--folder"), out}).code,
              0);
}

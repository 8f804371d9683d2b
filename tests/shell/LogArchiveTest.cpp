/*
 * Exercises the log archive. It is built from a command word, then checked for the zip it writes
 * into the log folder and for the report lines it adds to today's log. It is also sent over FTP to
 * a local server, where it must land in a folder named from the installation's access code, and
 * the local zip must be gone afterwards. A wrong FTP password must stop the send with a single
 * error and never reach the log. The helpers in the anonymous namespace read back today's file
 * names, the entry names of a zip and the text of the log.
 */
#include "common/Clock.h"
#include "ShellFixture.h"
#include "common/Sql.h"
#include "app/LogArchive.h"
#include "common/ULogFile.h"
#include "support/FtpServer.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <zip.h>

using namespace vesk;

namespace {

// Builds today's name as "Log" followed by day, month and two-digit year, each two digits, then
// the extension. It reads Clock, so a Clock::Fixed in the test fixes the name the archive and this
// helper both compute.
QString todayName(const QString &extension)
{
    return "Log" + Clock::today().toString("ddMMyy") + extension;
}

// The names of the entries of a zip archive.
QStringList zipEntries(const QString &path)
{
    QStringList names;
    int error = 0;
    // An archive that cannot be opened yields an empty list, so the comparisons that use it fail
    // instead of crashing.
    zip_t *zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!zip)
        return names;
    // Entries are read by index in archive order with no lookup flags, so the list keeps the zip's
    // own order.
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i)
        names << QString::fromUtf8(zip_get_name(zip, i, 0));
    zip_close(zip);
    return names;
}

QString readText(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    // Latin-1 maps each byte to one character, so the count() checks on the log stay byte-exact
    // whatever the log's encoding.
    return QString::fromLatin1(f.readAll());
}

} // namespace

TEST(LogArchive, HoldsTodaysLogWithTheReportAndIsReplacedOnTheSameDay)
{
    Clock::Fixed clock(QDateTime(QDate(2026, 8, 20), QTime(15, 0)));
    test::Installation inst;
    // Sets the machine type, the server folder and the version that the report must or must not
    // echo.
    inst.write("ConfDb.ini", "[VESK]\nMaquina=SERVIDOR\nPathServer=/srv\nVersao=7\n");
    inst.data.exec("UPDATE TPD_SISTEM SET SIS_VERSBD = 7"); // the start-up keeps the key in step with it
    inst.write("vesk", "");
    inst.write("vesk.OLD", "");
    inst.write("libleiautex.so", "");
    QFile::setPermissions(inst.path("vesk"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    TdmVesk &dm = inst.open();
    LogArchive archive(dm.programDir(), dm.config());
    EXPECT_FALSE(archive.BuildLogArchive("outro"));
    ASSERT_TRUE(archive.BuildLogArchive("compacta"));
    ASSERT_TRUE(archive.BuildLogArchive("COMPACTA"));
    // The zip goes into the log folder under today's name, and a second build on the same day
    // replaces it rather than adding a second one.
    EXPECT_EQ(archive.archivePath(), TLogFile(dm.programDir()).folder() + todayName(".ZIP"));
    EXPECT_EQ(zipEntries(archive.archivePath()), QStringList{todayName(".TXT")});

    const QString log = readText(TLogFile(dm.programDir()).fileFor(Clock::today()));
    // Each of the two builds writes the report again, so each report line appears twice in today's
    // log.
    EXPECT_EQ(log.count("Tipo de maquina: SERVIDOR"), 2);
    EXPECT_FALSE(log.contains("Dir. do servidor"));
    EXPECT_TRUE(log.contains("da base de dados: 7"));
    EXPECT_TRUE(log.contains("Tamanho da base de dados: "));
    EXPECT_TRUE(log.contains("libleiautex.so: "));
    EXPECT_TRUE(log.contains("vesk: "));
    EXPECT_FALSE(log.contains("OLD"));
    EXPECT_EQ(log.count("Arquivo LOGZIP criado com "), 2);
    // 1024*1024*3/2 bytes is 1.5 MB, printed with a decimal comma, two decimals and no grouping,
    // as "1,50MB"; the large value on the next line keeps its five integer digits ungrouped.
    EXPECT_EQ(LogArchive::megabytes(1024 * 1024 * 3 / 2), "1,50MB");
    EXPECT_EQ(LogArchive::megabytes(qint64(24105.09 * 1024 * 1024)), "24105,09MB");
}

TEST(LogArchive, EnviarLogUploadsIntoTheInstallationsFolderOnARealServer)
{
    test::FtpServer server;
    ASSERT_TRUE(server.started()) << server.failure().toStdString();
    test::Installation inst;
    inst.data.exec("UPDATE TPD_SISTEM SET SIS_FTP = ?, SIS_FTPUSR = ?, SIS_FTPPAS = ?, SIS_CODACE = 'LOJA 7/../x'",
                   {"ftp://" + server.address() + "/logs/", server.user(), server.password()});
    inst.write("ConfDb.ini", "[VESK]\nFtpSemTLS=S\n"); // the loopback server has no TLS
    TdmVesk &dm = inst.open();
    // SendLogArchive reports only through the installation's scripted interaction, so success and
    // failure are read from inst.ui.
    SendLogArchive(dm);
    EXPECT_TRUE(inst.ui.errors.isEmpty()) << inst.ui.errors.join("|").toStdString();
    EXPECT_EQ(inst.ui.warnings, QStringList{"Arquivo gerado/enviado com sucesso!"});
    const QString uploaded = server.root() + "/logs/" + InstallationFolder("LOJA 7/../x", 1) + "/" + todayName(".ZIP");
    EXPECT_TRUE(QFileInfo::exists(uploaded)) << uploaded.toStdString();
    EXPECT_EQ(zipEntries(uploaded), QStringList{todayName(".TXT")});
    // After a successful upload the local zip is removed.
    EXPECT_FALSE(QFileInfo::exists(LogArchive(dm.programDir(), dm.config()).archivePath()));
    EXPECT_FALSE(InstallationFolder("LOJA 7/../x", 1).contains('/'));
    // A blank access code falls back to "INSTALACAO" followed by the number passed, here 3.
    EXPECT_EQ(InstallationFolder("  ", 3), "INSTALACAO3");
}

TEST(LogArchive, EnviarLogWithAWrongPasswordStopsAtTheTestAndNeverShowsThePassword)
{
    Clock::Fixed clock(QDateTime(QDate(2026, 8, 20), QTime(15, 0)));
    test::FtpServer server;
    ASSERT_TRUE(server.started()) << server.failure().toStdString();
    test::Installation inst;
    inst.data.exec("UPDATE TPD_SISTEM SET SIS_FTP = ?, SIS_FTPUSR = ?, SIS_FTPPAS = 'Errada#123'",
                   {server.address(), server.user()});
    inst.write("ConfDb.ini", "[VESK]\nFtpSemTLS=S\n");
    TdmVesk &dm = inst.open();
    SendLogArchive(dm);
    // The connection test fails first, so one fixed message is shown and nothing is uploaded.
    EXPECT_EQ(inst.ui.errors, QStringList{"Falha ao conectar no servidor FTP. Verifique."});
    const QString log = readText(TLogFile(dm.programDir()).fileFor(Clock::today()));
    // The wrong password must not appear anywhere in today's log.
    EXPECT_FALSE(log.contains("Errada#123"));
    EXPECT_TRUE(inst.ui.warnings.isEmpty());
}

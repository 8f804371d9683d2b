// Folders of this computer and of the installation, and the report file.
#include "LayoutFixture.h"
#include "leiautex/FolderSettings.h"
#include "leiautex/InconsistencyReport.h"
#include "support/ScriptedInteraction.h"

#include <QDateTime>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vesk;
using namespace vesk::leiautex;
using namespace vesk::test;

namespace {

// Before each test, SetUp points user-scope native settings at the temporary folder, so save(),
// read() and the direct QSettings check below all use the test's own file.
class FolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, tmp.filePath(QStringLiteral("settings")));
    }
    QTemporaryDir tmp;
    TestDatabase db;
    LayoutFixture fx{db};
    ScriptedInteraction ui;
};

} // namespace

TEST_F(FolderTest, OneKeyPathKeepsTheValuesOfThisComputer)
{
    FolderSettings f;
    f.personalise = QStringLiteral("S");
    f.systemImport = QStringLiteral("/srv/ped");
    f.importFolder = QStringLiteral("/home/loja/ped");
    // An empty mask is saved; on reading it back it comes out as "*.*".
    f.importMask = QString();
    ASSERT_TRUE(f.save(ui));
    FolderSettings g;
    ASSERT_TRUE(g.read(ui));
    EXPECT_EQ(g.importFolder, QStringLiteral("/home/loja/ped"));
    // The backup folder was never set on `f`. It comes back as the system import folder plus /BKP,
    // not under the personal import folder.
    EXPECT_EQ(g.backupFolder, QStringLiteral("/srv/ped/BKP"));
    EXPECT_EQ(g.importMask, QStringLiteral("*.*"));
    // Opens the same settings path the program uses, to look at the raw keys.
    QSettings s(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Brannox"), QStringLiteral("Quiravelton"));
    EXPECT_EQ(s.value(QStringLiteral("ArqPersonaliza")).toString(), QStringLiteral("S"));
    // Export folders are stored only when personalised.
    EXPECT_FALSE(s.contains(QStringLiteral("ArqDirExp")));
}

TEST_F(FolderTest, InvoiceFolderGoesToBothInvoiceKindsAndMissingRowsAreMade)
{
    // An existing settings row for kind 6, holding /old/.
    fx.addKindSettings(QStringLiteral("6"), QStringLiteral("1"), QStringLiteral("/old/"));
    // Saving kind 3 writes /srv/notas/ with a slash added both to kind 3, in a row that did not
    // exist yet, and to kind 6, replacing /old/.
    ASSERT_TRUE(FolderStore::saveKindFolder(db.db(), ui, QStringLiteral("3"), QStringLiteral("/srv/notas"), 5));
    EXPECT_EQ(db.list(QStringLiteral("SELECT LCF_TIPARQ || '=' || LCF_DIRETO FROM TPD_LAYCON ORDER BY LCF_TIPARQ")),
              QStringLiteral("3=/srv/notas/,6=/srv/notas/"));
    ASSERT_TRUE(FolderStore::saveKindFolder(db.db(), ui, QStringLiteral("0"), QString(), 5));
    // An empty folder is stored as a single space.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT SIS_DIREXP FROM TPD_SISTEM")).toString(), QStringLiteral(" "));
    // A folder name is a value, never part of the statement.
    ASSERT_TRUE(FolderStore::saveSystemImportFolder(db.db(), ui, QStringLiteral("/x' , SIS_SEQPED = '9")));
    // The quoted text is stored literally, with the slash added.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT SIS_DIRIMP FROM TPD_SISTEM")).toString(), QStringLiteral("/x' , SIS_SEQPED = '9/"));

    const DatabaseFolders read = DatabaseFolders::read(db.db());
    // The invoice folder reads back without its trailing slash.
    EXPECT_EQ(read.invoice, QStringLiteral("/srv/notas"));
    FolderSettings f;
    f.personaliseExport = QStringLiteral("S");
    f.invoiceFolder = QStringLiteral("/mine");
    // With personaliseExport "S", the computer's /mine is kept over the database's folder.
    applyDatabaseFolders(f, read);
    EXPECT_EQ(f.invoiceFolder, QStringLiteral("/mine"));
    // Kind 6 uses the invoice folder, here /mine.
    EXPECT_EQ(f.exportFolderFor(QStringLiteral("6"), QStringLiteral("/prog")), QStringLiteral("/mine"));
    // Kind 4 has none of these folders and falls back to the program folder that was passed in.
    EXPECT_EQ(f.exportFolderFor(QStringLiteral("4"), QStringLiteral("/prog")), QStringLiteral("/prog"));
}

TEST_F(FolderTest, ReportFileNeedsTheConfigurationAndWritesItsHeading)
{
    const QString prog = tmp.filePath(QStringLiteral("prog"));
    QDir().mkpath(prog);
    // With no confdb.INI in `prog`, no path is returned and an error is reported.
    EXPECT_TRUE(InconsistencyReport::write(prog, {QStringLiteral("linha")}, ui).isEmpty());
    EXPECT_EQ(ui.errors.value(0), QStringLiteral("Arquivo de configurações não encontrado."));

    // The configuration names the server path and the machine CAIXA1 that the heading shows.
    writeFile(prog, QStringLiteral("confdb.INI"), QStringLiteral("[VESK]\r\nPathServer=%1\r\nMaquina=CAIXA1\r\n").arg(prog).toUtf8());
    const QDateTime when(QDate(2026, 3, 4), QTime(5, 6));
    const QString path = InconsistencyReport::write(prog, {QStringLiteral("Produto não disponível. 999")}, ui, when);
    // Worked case: 4 March 2026 at 05:06 gives REL plus 03 04 05 06, that is month, day, hour and
    // minute.
    EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("REL03040506.TXT"));
    EXPECT_EQ(QFileInfo(path).dir().dirName(), QStringLiteral("REL"));
    // A heading with a dd/MM/yy date and the machine, then a dated line and the given lines. ã and
    // í are written as single Latin-1 bytes.
    EXPECT_EQ(readFile(path), QByteArray("\r\nArquivo criado em.: 04/03/26 05:06\r\nRodando no........: CAIXA1\r\n\r\n"
                                         "04/03/2026 05:06 - CAIXA1 - Leiautex.\r\nProduto n\xE3o dispon\xEDvel. 999\r\n"));
}

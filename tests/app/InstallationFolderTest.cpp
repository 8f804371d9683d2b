#include "app/FirstStart.h"
#include "common/DataFolder.h"
#include "common/IniFile.h"
#include "common/VeskError.h"
#include "database/DatabaseSchema.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vesk;

namespace {

void touch(const QString &path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

} // namespace

// Which folder an installation writes to, by what its program folder holds
// and by the environment.
TEST(DataFolder, ChoiceFollowsEnvironmentThenProgramFolderThenPersonalFolder)
{
    QTemporaryDir tmp;
    const QString root = tmp.path();
    const QString withDb = root + "/comBanco", withConf = root + "/comConf", bare = root + "/vazia",
                  readOnly = root + "/somenteLeitura";
    for (const QString &d : {withDb, withConf, bare, readOnly})
        ASSERT_TRUE(QDir().mkpath(d));
    touch(withDb + "/VeskData.db");
    touch(withConf + "/ConfDb.ini");
    touch(readOnly + "/VeskData.db");
    QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ExeOwner);
    const bool readOnlyHolds = !QFileInfo(readOnly).isWritable(); // root writes anyway

    struct Case {
        const char *name;
        QString program, veskHome, xdg, home;
        QString folder;
        DataFolder::Source source;
    };
    const std::vector<Case> cases{
        {"VESK_HOME wins", withDb, root + "/casa/../outra", root + "/xdg", root + "/h", root + "/outra",
         DataFolder::Source::Environment},
        {"blank VESK_HOME is unset", withDb, "  ", "", root + "/h", withDb, DataFolder::Source::ProgramFolder},
        {"program folder with its database", withDb, "", root + "/xdg", root + "/h", withDb,
         DataFolder::Source::ProgramFolder},
        {"program folder with its configuration", withConf, "", "", root + "/h", withConf,
         DataFolder::Source::ProgramFolder},
        {"bare program folder: XDG data home", bare, "", root + "/xdg", root + "/h", root + "/xdg/Vesk",
         DataFolder::Source::PersonalFolder},
        {"relative XDG data home is ignored", bare, "", "rel/xdg", root + "/h", root + "/h/.local/share/Vesk",
         DataFolder::Source::PersonalFolder},
        {"installed under /usr/bin", "/usr/bin", "", "", root + "/h", root + "/h/.local/share/Vesk",
         DataFolder::Source::PersonalFolder},
    };
    for (const Case &c : cases) {
        const DataFolder::Place p = DataFolder::choose(c.program, c.veskHome, c.xdg, c.home);
        EXPECT_EQ(p.folder, c.folder) << c.name;
        EXPECT_EQ(p.source, c.source) << c.name;
    }
    if (readOnlyHolds) {
        const DataFolder::Place p = DataFolder::choose(readOnly, "", "", root + "/h");
        EXPECT_EQ(p.folder, root + "/h/.local/share/Vesk") << "read-only program folder";
    }
    QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Files installed with the program are found from its own folder: beside
// it (a build or a copied installation), or in the prefix's etc and lib.
TEST(DataFolder, ProgramFilesAreLookedUpFromTheProgramFolder)
{
    EXPECT_EQ(DataFolder::configurationCandidates("/usr/bin", "vesk.conf"),
              (QStringList{"/usr/bin/vesk.conf", "/usr/etc/vesk/vesk.conf", "/etc/vesk/vesk.conf"}));
    EXPECT_EQ(DataFolder::configurationCandidates("/tmp/raiz/usr/bin", "vesk.conf").mid(1, 2),
              (QStringList{"/tmp/raiz/usr/etc/vesk/vesk.conf", "/tmp/raiz/etc/vesk/vesk.conf"}));
    EXPECT_EQ(DataFolder::libraryCandidates("/tmp/raiz/usr/bin", "libleiautex.so"),
              (QStringList{"/tmp/raiz/usr/bin/libleiautex.so", "/tmp/raiz/usr/lib/vesk/libleiautex.so"}));
}

TEST(FirstStart, EmptyInstallationIsMadeOnceAndRemembered)
{
    QTemporaryDir tmp;
    const QString home = tmp.path() + "/Vesk"; // not there yet
    EXPECT_TRUE(FirstStart::needed(home));
    FirstStart::createEmpty(home);
    const QString db = home + "/VeskData.db";
    EXPECT_EQ(FirstStart::databaseFile(home), db);
    EXPECT_FALSE(FirstStart::needed(home));
    EXPECT_EQ(QDir(home).entryList(QDir::Files), QStringList{"VeskData.db"}); // no part left behind
    EXPECT_THROW(FirstStart::createEmpty(home), VeskError);
}

TEST(FirstStart, ExistingDatabaseIsCheckedBeforeTheConfigurationNamesIt)
{
    QTemporaryDir tmp;
    const QString home = tmp.path() + "/Vesk";
    const QString foreign = tmp.path() + "/outro.db";
    {
        QFile f(foreign);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("não é um banco de dados");
    }
    EXPECT_THROW(FirstStart::useExisting(home, foreign), VeskError);
    EXPECT_THROW(FirstStart::useExisting(home, tmp.path() + "/falta.db"), VeskError);
    EXPECT_FALSE(QFileInfo::exists(home + "/ConfDb.ini"));
    EXPECT_TRUE(FirstStart::needed(home));

    const QString shared = tmp.path() + "/servidor/VeskData.db";
    ASSERT_TRUE(QDir().mkpath(tmp.path() + "/servidor"));
    DatabaseSchema::createDatabase(shared);
    FirstStart::useExisting(home, shared);
    EXPECT_EQ(IniFile(home + "/ConfDb.ini").value("VESK", "DataSource"), shared);
    EXPECT_EQ(FirstStart::databaseFile(home), shared);
    EXPECT_FALSE(FirstStart::needed(home));
    // A configured file that went away is reported by the start, not asked
    // for again.
    QFile::remove(shared);
    EXPECT_FALSE(FirstStart::needed(home));
}

// A chain's installation pointed at its server: the address is checked
// against the server before the configuration names it, and the password
// never goes into the configuration.
TEST(FirstStart, ServerDatabaseIsCheckedBeforeTheConfigurationNamesIt)
{
    if (!test::TestDatabase::onServer())
        GTEST_SKIP() << "needs the test server";
    test::TestDatabase t;
    QTemporaryDir tmp;
    const QString home = tmp.path() + "/Vesk";
    const QString config = home + "/ConfDb.ini";
    // The server's own maintenance database is no database of this system.
    EXPECT_THROW(FirstStart::useServer(home, test::TestDatabase::serverAddress().toText()), VeskError);
    EXPECT_THROW(FirstStart::useServer(home, "postgresql://farmacia:segredo@servidor/vesk"), VeskError);
    EXPECT_THROW(FirstStart::useServer(home, tmp.path() + "/VeskData.db"), VeskError);
    EXPECT_FALSE(QFileInfo::exists(config));
    EXPECT_TRUE(FirstStart::needed(home));

    FirstStart::useServer(home, t.address().toText());
    const IniFile ini(config);
    EXPECT_EQ(ini.value("VESK", "Provider"), "QPSQL");
    const DatabaseAddress configured = DatabaseAddress::fromConfig(ini, "VESK", home + "/VeskData.db", QString());
    EXPECT_EQ(configured.toText(), t.address().toText());
    QFile written(config);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_FALSE(written.readAll().contains("Password"));
    EXPECT_FALSE(FirstStart::needed(home));
}

TEST(FirstStart, FailedDemonstrationLeavesNoDatabase)
{
    QTemporaryDir tmp;
    const QString home = tmp.path() + "/Vesk";
    int waited = 0;
    EXPECT_THROW(FirstStart::createDemonstration(home, "/bin/false", [&] { ++waited; }), VeskError);
    EXPECT_THROW(FirstStart::createDemonstration(home, tmp.path() + "/nao-existe", {}), VeskError);
    EXPECT_TRUE(FirstStart::needed(home));
    EXPECT_TRUE(QDir(home).entryList(QDir::Files).isEmpty());
}

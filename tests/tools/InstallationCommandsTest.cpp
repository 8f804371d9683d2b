// create-db and set-support-password run as a program: the support user's
// password comes from standard input or is generated and printed once,
// never from the command line, and bad input writes nothing.
#include "app/UserPassword.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

#include "BatchRunner.h"

#include <gtest/gtest.h>

using vesk::UserPassword::matches;

namespace {

using vesk::test::BatchRun;

// Every run inherits the system environment; `input` defaults to empty, which is what the no-input
// cases below rely on.
BatchRun batch(const QStringList &args, const QByteArray &input = {})
{
    return vesk::test::runVeskBatch(args, QProcessEnvironment::systemEnvironment(), input);
}

// The support user's stored password, or "-" when there is no such user.
QString supportDigest(const QString &path)
{
    // A fresh connection name per call keeps this connection apart from any other, so
    // removeDatabase below drops only this one.
    const QString name = QUuid::createUuid().toString();
    QString value = QStringLiteral("-");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        // Read-only, so checking the digest cannot change the file, and a path that does not exist
        // fails to open instead of being created, leaving the result "-".
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery q(db);
            // User 1 is the support user; a failed query, as on a file that is not a database,
            // also leaves "-".
            if (q.exec(QStringLiteral("SELECT USU_SENACE FROM TPD_USUARI WHERE USU_IDENTI = 1")) && q.next())
                value = q.value(0).toString();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return value;
}

QString printedPassword(const QString &out)
{
    // Takes what follows the first "(TESSALO): " marker, trimmed; with no marker the result is
    // empty, so the length check below fails instead of passing by chance.
    return out.section(QStringLiteral("(TESSALO): "), 1).trimmed();
}

} // namespace

TEST(InstallationCommands, CreateDbTakesTheSupportPasswordFromStandardInputOrGeneratesIt)
{
    QTemporaryDir dir;
    const QString plain = dir.filePath(QStringLiteral("a.db"));
    ASSERT_EQ(batch({QStringLiteral("create-db"), plain}).exitCode, 0);
    // Without either password option, create-db writes no support user at all.
    EXPECT_EQ(supportDigest(plain), QStringLiteral("-")); // generated at the program's first start

    const QString typed = dir.filePath(QStringLiteral("b.db"));
    const BatchRun b = batch({QStringLiteral("create-db"), typed, QStringLiteral("--support-password")}, "minha1\n");
    ASSERT_EQ(b.exitCode, 0) << b.err.toStdString();
    // Typed as "minha1" but stored as "MINHA1", and the password must not appear in the output in
    // any case.
    EXPECT_TRUE(matches(supportDigest(typed), QStringLiteral("MINHA1"))); // as the dialog types it
    EXPECT_FALSE(b.out.contains(QStringLiteral("MINHA1"), Qt::CaseInsensitive));

    const QString generated = dir.filePath(QStringLiteral("c.db"));
    const BatchRun c = batch({QStringLiteral("create-db"), generated, QStringLiteral("--generate-support-password")});
    ASSERT_EQ(c.exitCode, 0) << c.err.toStdString();
    const QString password = printedPassword(c.out);
    // A generated password is printed once and is 10 characters long; the stored digest must match
    // that printed text.
    EXPECT_EQ(password.size(), 10) << c.out.toStdString();
    EXPECT_TRUE(matches(supportDigest(generated), password));
}

TEST(InstallationCommands, BadInputIsRefusedBeforeAnythingIsWritten)
{
    QTemporaryDir dir;
    const QString existing = dir.filePath(QStringLiteral("base.db"));
    ASSERT_EQ(batch({QStringLiteral("create-db"), existing, QStringLiteral("--support-password")}, "ANTIGA\n").exitCode, 0);
    const QString before = supportDigest(existing);
    QFile foreign(dir.filePath(QStringLiteral("outro.db")));
    ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
    // Plain text, so this file exists but cannot be read as a database of this system.
    foreign.write("não é um banco");
    foreign.close();

    const QString fresh = dir.filePath(QStringLiteral("novo.db"));
    // Each case must exit with 1, write only a "vesk-batch: " error, print nothing, create no file
    // at `fresh` and leave the existing support password as it was.
    const struct {
        const char *name;
        QStringList args;
        QByteArray input;
    } cases[] = {
        {"blank password", {"create-db", fresh, "--support-password"}, "   \n"},
        {"no input", {"create-db", fresh, "--support-password"}, ""},
        {"longer than the dialog takes", {"create-db", fresh, "--support-password"}, "SENHA-LONGA-DEMAIS\n"},
        {"both sources", {"create-db", fresh, "--support-password", "--generate-support-password"}, "NOVA\n"},
        {"blank new password", {"set-support-password", existing}, "\n"},
        {"accented letter", {"set-support-password", existing}, "SENHAÇ\n"},
        {"missing database", {"set-support-password", fresh}, "NOVA\n"},
        {"missing database, generated", {"set-support-password", fresh, "--generate"}, ""},
        {"not a database of this system", {"set-support-password", foreign.fileName()}, "NOVA\n"},
        {"password on the command line", {"set-support-password", existing, "NOVA"}, ""},
    };
    for (const auto &c : cases) {
        const BatchRun r = batch(c.args, c.input);
        EXPECT_EQ(r.exitCode, 1) << c.name;
        EXPECT_TRUE(r.err.startsWith(QStringLiteral("vesk-batch: "))) << c.name << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << c.name << r.out.toStdString();
        // Checked after every case, because several of them target `fresh`, and the first one that
        // created it would make the later cases run against an existing file.
        EXPECT_FALSE(QFile::exists(fresh)) << c.name;
        EXPECT_EQ(supportDigest(existing), before) << c.name;
    }
}

TEST(InstallationCommands, SetSupportPasswordReplacesTheOneThereWas)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("base.db"));
    ASSERT_EQ(batch({QStringLiteral("create-db"), path}).exitCode, 0);
    // The "\r\n" ending is dropped and the text is uppercased, so "Primeira" is stored as
    // "PRIMEIRA".
    const BatchRun typed = batch({QStringLiteral("set-support-password"), path}, "Primeira\r\n");
    ASSERT_EQ(typed.exitCode, 0) << typed.err.toStdString();
    EXPECT_TRUE(matches(supportDigest(path), QStringLiteral("PRIMEIRA")));

    const BatchRun generated = batch({QStringLiteral("set-support-password"), path, QStringLiteral("--generate")});
    ASSERT_EQ(generated.exitCode, 0) << generated.err.toStdString();
    EXPECT_TRUE(matches(supportDigest(path), printedPassword(generated.out)));
    // The second set replaces the first digest rather than adding a second password beside it.
    EXPECT_FALSE(matches(supportDigest(path), QStringLiteral("PRIMEIRA")));
}

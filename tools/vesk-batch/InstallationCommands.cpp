// vesk-batch create-db and set-support-password: a new database, and the
// password of an installation's support user. A password is never taken
// from the command line (other users of the machine see it there): it is
// read from standard input, or generated and printed once.
#include "BatchCommands.h"

#include "common/Clock.h"
#include "common/VeskError.h"
#include "database/DatabaseSchema.h"
#include "app/SupportAccount.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QTextStream>
#include <QUuid>

#include <cstdio>

using namespace vesk;
using namespace vesk::batch;

namespace {

const char *CreateUsage = "create-db [CAMINHO] [--support-password | --generate-support-password]";
const char *SetUsage = "set-support-password [BANCO] [--generate]";

enum class Source { None, StandardInput, Generated };

// The password as the logon will take it; checked before anything is
// written.
QString readPassword(Source source)
{
    if (source == Source::Generated)
        return SupportAccount::generatePassword();
    QTextStream in(stdin);
    QString line = in.readLine();
    if (line.endsWith(u'\r'))
        line.chop(1);
    return SupportAccount::typedForm(line);
}

void printGenerated(const QString &password)
{
    std::printf("Senha do usuário de suporte (%s): %s\n", SupportAccount::AccessCode.toUtf8().constData(),
                password.toUtf8().constData());
    std::fflush(stdout);
}

// Opens a database of this system and of this program's version, and gives
// its support user the password.
void storeSupportPassword(const QString &path, const QString &password)
{
    const QString name = QStringLiteral("support-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QString error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(lockWaitOption());
        try {
            if (!db.open() || !DatabaseSchema::hasApplicationId(db))
                throw VeskError(QStringLiteral("não é um banco de dados do Vesk: %1").arg(path));
            DatabaseSchema::checkVersion(db);
            SupportAccount::setPassword(db, password, Clock::now());
        } catch (const VeskError &e) {
            error = e.message();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    if (!error.isEmpty())
        throw VeskError(error);
}

const BatchCommand createDb("create-db", CreateUsage, [](const QStringList &args) {
    const Options o(args, {}, {QStringLiteral("support-password"), QStringLiteral("generate-support-password")});
    if (!o.ok())
        return fail(o.error());
    const bool typed = o.has(QStringLiteral("support-password"));
    const bool generated = o.has(QStringLiteral("generate-support-password"));
    if (o.positional().size() > 1 || (typed && generated))
        return fail(QStringLiteral("uso: vesk-batch %1").arg(QString::fromUtf8(CreateUsage)));
    const QString path = databaseArgument(o);
    const Source source = generated ? Source::Generated : typed ? Source::StandardInput : Source::None;
    try {
        const QString password = source == Source::None ? QString() : readPassword(source);
        DatabaseSchema::createDatabase(path);
        if (source == Source::None)
            return 0; // the program generates one at its first start
        try {
            storeSupportPassword(path, password);
        } catch (const VeskError &) {
            QFile::remove(path); // no half-made installation
            throw;
        }
        if (source == Source::Generated)
            printGenerated(password);
    } catch (const VeskError &e) {
        return fail(e.message());
    }
    return 0;
});

const BatchCommand setSupportPassword("set-support-password", SetUsage, [](const QStringList &args) {
    const Options o(args, {}, {QStringLiteral("generate")});
    if (!o.ok())
        return fail(o.error());
    if (o.positional().size() > 1)
        return fail(QStringLiteral("uso: vesk-batch %1").arg(QString::fromUtf8(SetUsage)));
    const QString path = databaseArgument(o);
    const Source source = o.has(QStringLiteral("generate")) ? Source::Generated : Source::StandardInput;
    try {
        const QString password = readPassword(source);
        if (!QFileInfo::exists(path))
            throw VeskError(QStringLiteral("banco de dados não encontrado: %1").arg(path));
        storeSupportPassword(path, password);
        if (source == Source::Generated)
            printGenerated(password);
    } catch (const VeskError &e) {
        return fail(e.message());
    }
    return 0;
});

} // namespace

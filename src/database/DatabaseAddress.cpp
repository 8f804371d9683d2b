/*
 * Turns configuration values or an address string into a DatabaseAddress, writes it back as text
 * without the password, and opens named Qt SQL connections for it. fromConfig and parse both start
 * from the default SQLite address and switch the provider to the server only on their server
 * branch, so onServer() follows from which branch ran. open() either returns a live connection or
 * removes its name again and throws.
 */
#include "DatabaseAddress.h"

#include "common/IniFile.h"
#include "common/VeskError.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QUrlQuery>

namespace vesk {

DatabaseAddress DatabaseAddress::fromConfig(const IniFile &config, const QString &section, const QString &defaultFile,
                                            const QString &shippedPassword, const QProcessEnvironment &env)
{
    DatabaseAddress a;
    // Compared in upper case, so "qpsql" also selects the server; any other value, empty or
    // misspelled included, falls to the SQLite file branch.
    const QString provider = config.value(section, QStringLiteral("Provider"), a.provider).trimmed().toUpper();
    const QString fromEnv = env.value(QString::fromLatin1(PasswordVariable));
    // An environment variable that is set but empty counts as unset, and the shipped password is
    // kept.
    a.password = fromEnv.isEmpty() ? shippedPassword : fromEnv;
    if (provider != QLatin1String(ServerProvider)) {
        a.file = config.value(section, QStringLiteral("DataSource"), defaultFile);
        return a;
    }
    a.provider = QString::fromLatin1(ServerProvider);
    a.host = config.value(section, QStringLiteral("Host"), QStringLiteral("localhost")).trimmed();
    bool ok = false;
    const int port = config.value(section, QStringLiteral("Port")).trimmed().toInt(&ok);
    // A missing, non-numeric or non-positive port, say "abc" or "0", becomes 5432.
    a.port = ok && port > 0 ? port : 5432;
    a.database = config.value(section, QStringLiteral("Database"), QStringLiteral("vesk")).trimmed();
    a.user = config.value(section, QStringLiteral("User")).trimmed();
    return a;
}

DatabaseAddress DatabaseAddress::parse(const QString &text)
{
    DatabaseAddress a;
    const QString t = text.trimmed();
    // Text without either scheme, an empty string included, is taken as a file path as it stands.
    if (!t.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive)
        && !t.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive)) {
        a.file = t;
        return a;
    }
    const QUrl url(t, QUrl::StrictMode);
    // The path "/vesk" gives "vesk"; "/" gives an empty name and "/a/b" a name with a slash, and
    // both are refused below with the address shown without its password.
    const QString database = url.path().mid(1);
    if (!url.isValid() || database.isEmpty() || database.contains(u'/'))
        throw VeskError(QStringLiteral("Endereço de banco de dados inválido: %1").arg(url.toString(QUrl::RemovePassword)));
    a.provider = QString::fromLatin1(ServerProvider);
    a.host = url.host();
    const QUrlQuery query(url);
    // A "host" query item wins over the authority's host, because a socket folder is a path and
    // cannot sit in a URL's host.
    if (query.hasQueryItem(QStringLiteral("host")))
        a.host = query.queryItemValue(QStringLiteral("host"), QUrl::FullyDecoded);
    if (a.host.isEmpty())
        a.host = QStringLiteral("localhost");
    a.port = url.port(5432);
    a.database = database;
    a.user = url.userName(QUrl::FullyDecoded);
    a.password = url.password(QUrl::FullyDecoded);
    return a;
}

QString DatabaseAddress::toText() const
{
    if (!onServer())
        return file;
    QUrl url;
    url.setScheme(QStringLiteral("postgresql"));
    if (!user.isEmpty())
        url.setUserName(user);
    QUrlQuery query;
    // A host beginning with '/' is a socket folder, so it goes into the query, the form parse()
    // reads back.
    if (host.startsWith(u'/'))
        query.addQueryItem(QStringLiteral("host"), host);
    else
        url.setHost(host);
    url.setPort(port);
    url.setPath(u'/' + database);
    url.setQuery(query);
    return url.toString(QUrl::RemovePassword);
}

QString DatabaseAddress::engineName() const
{
    return onServer() ? QStringLiteral("PostgreSQL") : QStringLiteral("SQLite");
}

QString DatabaseAddress::describe() const
{
    if (!onServer())
        return QStringLiteral("SQLite: %1").arg(QDir::toNativeSeparators(file));
    return QStringLiteral("PostgreSQL: %1 em %2:%3%4")
        .arg(database, host)
        .arg(port)
        .arg(user.isEmpty() ? QString() : QStringLiteral(" (usuário %1)").arg(user));
}

QSqlDatabase DatabaseAddress::open(const QString &name, int busyTimeoutMs, const QStringList &sqliteOptions) const
{
    QString failure;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(provider, name);
        if (!db.isValid()) {
            failure = QStringLiteral("O acesso ao banco de dados %1 não está instalado (%2).").arg(engineName(), provider);
        } else if (onServer()) {
            db.setHostName(host);
            db.setPort(port);
            db.setDatabaseName(database);
            db.setUserName(user);
            db.setPassword(password);
            db.setConnectOptions(QStringLiteral("connect_timeout=10"));
            if (!db.open()) {
                failure = db.lastError().text();
            } else {
                // Date-times read back in the stored form whatever the
                // server's own settings; a writer waits for another as long
                // as it would for a file.
                QSqlQuery q(db);
                for (const QString &set : {QStringLiteral("SET DateStyle = ISO"),
                                           QStringLiteral("SET client_min_messages = warning"),
                                           QStringLiteral("SET lock_timeout = %1").arg(busyTimeoutMs)}) {
                    if (!q.exec(set)) {
                        failure = q.lastError().text();
                        break;
                    }
                }
                // Runs only when all three SET statements succeeded; a failure in any of them
                // closes the connection and reaches the throw below.
                if (failure.isEmpty())
                    switchOffCompiling(db);
                if (!failure.isEmpty())
                    db.close();
                else
                    return db;
            }
        } else {
            db.setDatabaseName(file);
            // The busy time-out comes first and the caller's options follow, joined with ';' as
            // the SQLite driver reads them.
            QStringList options{QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMs)};
            options << sqliteOptions;
            db.setConnectOptions(options.join(u';'));
            if (!db.open())
                failure = db.lastError().text();
            else
                return db;
        }
    }
    QSqlDatabase::removeDatabase(name);
    throw VeskError(failure);
}

void DatabaseAddress::switchOffCompiling(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    // The result is not checked, so a refused setting leaves the connection open and usable.
    q.exec(QStringLiteral("SET jit = off"));
}

} // namespace vesk

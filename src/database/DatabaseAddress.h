#pragma once

#include <QSqlDatabase>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace vesk {

class IniFile;

/// Where an installation's database lives: a SQLite file, or a database on
/// a PostgreSQL server.
struct DatabaseAddress {
    static constexpr const char *SqliteProvider = "QSQLITE";
    static constexpr const char *ServerProvider = "QPSQL";
    /// The environment variable that gives the server's password when the
    /// shipped configuration does not.
    static constexpr const char *PasswordVariable = "VESK_DB_PASSWORD";

    QString provider = QString::fromLatin1(SqliteProvider);
    QString file;      // the database file (SQLite)
    QString host;      // server name, address, or the folder of its unix socket
    int port = 5432;
    QString database;
    QString user;
    QString password;  // never logged, never shown

    bool onServer() const { return provider == QLatin1String(ServerProvider); }

    /// The installation's database from "ConfDb.ini" (section `section`):
    /// "Provider" "QSQLITE" (the default) with the file "DataSource"
    /// (default `defaultFile`), or "QPSQL" with "Host", "Port", "Database"
    /// and "User". The password is `shippedPassword` (from the shipped
    /// configuration) unless the environment gives `PasswordVariable`.
    static DatabaseAddress fromConfig(const IniFile &config, const QString &section, const QString &defaultFile,
                                      const QString &shippedPassword,
                                      const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment());

    /// A file path, or an address "postgresql://[user[:password]@][host][:port]/database"
    /// (a socket folder as "?host=/folder"). Throws VeskError for an address
    /// it cannot read.
    static DatabaseAddress parse(const QString &text);
    /// The address in the form parse() reads, without the password.
    QString toText() const;
    /// What "Sobre" and the information panel show: the engine and where
    /// the database is, never the password.
    QString describe() const;
    /// The engine's name as people read it.
    QString engineName() const;

    /// Opens a connection named `name` (removed again on failure). On the
    /// server it sets the session the way every statement expects it (ISO
    /// dates, a lock time-out of `busyTimeoutMs`). `sqliteOptions` are the
    /// file's connection options beside its busy time-out. Throws VeskError.
    QSqlDatabase open(const QString &name, int busyTimeoutMs = 5000, const QStringList &sqliteOptions = {}) const;

    /// On a server connection, turns off compiling statements to machine
    /// code, which the server starts on a large cost estimate: none of this
    /// program's statements runs long enough to repay it (it took two
    /// thirds of the time of reading 60,000 returned items). A server
    /// without the setting is left as it is.
    static void switchOffCompiling(const QSqlDatabase &db);
};

} // namespace vesk

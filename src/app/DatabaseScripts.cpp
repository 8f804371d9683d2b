#include "DatabaseScripts.h"

#include "common/CodePage.h"
#include "common/IniFile.h"
#include "common/Sql.h"
#include "common/VeskError.h"
#include "database/DatabaseSchema.h"
#include "common/ULogFile.h"
#include "UDmVesk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>
#include <QStringDecoder>

#include <sqlite3.h>
#include <zip.h>

#include <memory>
#include <utility>
#include <vector>

namespace vesk::DatabaseScripts {

namespace {

const QString kVersionKey = QStringLiteral("Versao");

void writeLog(const TLogFile &log, const QString &message)
{
    try {
        log.WriteLog(message);
    } catch (const VeskError &) {
        // A log that cannot be written must not stop an upgrade.
    }
}

// Script files come from the distributor's updater: UTF-8 when they are
// valid UTF-8, otherwise Windows-1252.
QString decodeScript(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text.startsWith(QChar(0xFEFF)) ? text.mid(1) : text;
    return CodePage::decode(bytes, CodePage::Windows1252);
}

QStringList readLines(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw VeskError(QStringLiteral("Não foi possível ler o arquivo %1").arg(path));
    QString text = decodeScript(f.readAll());
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

qlonglong wholeNumber(const QString &v)
{
    bool ok = false;
    const qlonglong n = v.trimmed().toLongLong(&ok);
    return ok ? n : 0;
}

bool transactionOpen(const QSqlDatabase &db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return false;
    sqlite3 *connection = *static_cast<sqlite3 *const *>(handle.constData());
    return connection && sqlite3_get_autocommit(connection) == 0;
}

// The archive's last path element, whatever folders the updater stored it
// under.
QString entryFileName(QString entry)
{
    entry.replace(u'\\', u'/');
    return entry.section(u'/', -1);
}

// Writes the archive's copy of the data file to `staged`. Nothing else of
// the archive is taken: the program, its library and its configuration
// stay as installed. Entries are matched by file name, without regard to
// case; none, or more than one, is an error.
void extractDataFile(const QString &archive, const QString &dataName, const QString &staged, const TLogFile &log)
{
    int error = 0;
    std::unique_ptr<zip_t, decltype(&zip_discard)> zip(zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &error),
                                                      &zip_discard);
    if (!zip)
        throw VeskError(QStringLiteral("arquivo de backup ilegível (%1)").arg(error));
    zip_int64_t found = -1;
    const zip_int64_t count = zip_get_num_entries(zip.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const QString entry = QString::fromUtf8(zip_get_name(zip.get(), zip_uint64_t(i), ZIP_FL_ENC_GUESS));
        if (entry.endsWith(u'/') || entry.endsWith(u'\\'))
            continue;
        if (entryFileName(entry).compare(dataName, Qt::CaseInsensitive) != 0) {
            writeLog(log, QStringLiteral("Backup: entrada não restaurada: %1").arg(entry));
            continue;
        }
        if (found >= 0)
            throw VeskError(QStringLiteral("o backup tem mais de uma cópia de %1").arg(dataName));
        found = i;
    }
    if (found < 0)
        throw VeskError(QStringLiteral("o backup não tem o banco de dados %1").arg(dataName));
    std::unique_ptr<zip_file_t, decltype(&zip_fclose)> file(zip_fopen_index(zip.get(), zip_uint64_t(found), 0), &zip_fclose);
    if (!file)
        throw VeskError(QStringLiteral("entrada ilegível: %1").arg(dataName));
    // Committed to the disk before it can take the database's place.
    QSaveFile out(staged);
    if (!out.open(QIODevice::WriteOnly))
        throw VeskError(QStringLiteral("não foi possível gravar %1").arg(staged));
    char buffer[65536];
    zip_int64_t n = 0;
    while ((n = zip_fread(file.get(), buffer, sizeof buffer)) > 0) {
        if (out.write(buffer, n) != n)
            throw VeskError(QStringLiteral("não foi possível gravar %1: %2").arg(staged, out.errorString()));
    }
    if (n < 0)
        throw VeskError(QStringLiteral("entrada ilegível: %1").arg(dataName));
    if (!out.commit())
        throw VeskError(QStringLiteral("não foi possível gravar %1: %2").arg(staged, out.errorString()));
}

// The restored file must be a sound database of this system before it may
// take the place of the current one.
void checkRestoredDatabase(const QString &path)
{
    const QString name = QStringLiteral("vesk-restore-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QString problem;
    {
        QSqlDatabase check = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        check.setDatabaseName(path);
        check.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!check.open()) {
            problem = check.lastError().text();
        } else {
            problem = DatabaseSchema::damage(check);
            if (problem.isEmpty() && !DatabaseSchema::hasApplicationId(check))
                problem = QStringLiteral("o arquivo não é um banco de dados do Vesk");
        }
        check.close();
    }
    QSqlDatabase::removeDatabase(name);
    if (!problem.isEmpty())
        throw VeskError(QStringLiteral("banco de dados do backup recusado: %1").arg(problem));
}

// Closes the connection, moves the current file and its journals aside
// (kept as "*.anterior" for support), renames the restored file into place
// and opens the connection again with the locking it had. A rename that
// fails puts the current file back.
void replaceDatabase(const QSqlDatabase &db, const QString &staged, const QString &target)
{
    QSqlDatabase connection = db;
    const QString lockingMode = Sql::scalar(connection, QStringLiteral("PRAGMA locking_mode")).toString();
    const QVariant foreignKeys = Sql::scalar(connection, QStringLiteral("PRAGMA foreign_keys"));
    connection.close();
    auto reopen = [&] {
        if (!connection.open())
            throw VeskError(QStringLiteral("não foi possível reabrir o banco de dados: %1").arg(connection.lastError().text()));
        if (lockingMode.compare(QLatin1String("exclusive"), Qt::CaseInsensitive) == 0)
            Sql::exec(connection, QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"));
        Sql::exec(connection, foreignKeys.toInt() ? QStringLiteral("PRAGMA foreign_keys = ON")
                                                  : QStringLiteral("PRAGMA foreign_keys = OFF"));
    };
    // A journal left by the current file must never meet the restored one.
    const QString previous = target + QStringLiteral(".anterior");
    const QStringList suffixes{QString(), QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")};
    for (const QString &suffix : suffixes)
        QFile::remove(previous + suffix);
    for (const QString &suffix : suffixes) {
        if (QFileInfo::exists(target + suffix) && !QFile::rename(target + suffix, previous + suffix)) {
            for (const QString &back : suffixes)
                if (QFileInfo::exists(previous + back) && !QFileInfo::exists(target + back))
                    QFile::rename(previous + back, target + back);
            reopen();
            throw VeskError(QStringLiteral("não foi possível afastar %1").arg(target + suffix));
        }
    }
    if (!QFile::rename(staged, target)) {
        for (const QString &back : suffixes)
            if (QFileInfo::exists(previous + back))
                QFile::rename(previous + back, target + back);
        reopen();
        throw VeskError(QStringLiteral("não foi possível colocar o backup no lugar de %1").arg(target));
    }
    reopen();
}

} // namespace

bool controlsTransaction(const QString &statement)
{
    static const QStringList words{QStringLiteral("BEGIN"), QStringLiteral("COMMIT"), QStringLiteral("END"),
                                   QStringLiteral("ROLLBACK"), QStringLiteral("SAVEPOINT"), QStringLiteral("RELEASE"),
                                   QStringLiteral("VACUUM"), QStringLiteral("ATTACH"), QStringLiteral("DETACH")};
    const QString first = statement.trimmed().section(QRegularExpression(QStringLiteral("[^A-Za-z]")), 0, 0).toUpper();
    return words.contains(first);
}

QString versionOf(const QString &firstLine)
{
    const int eq = firstLine.indexOf(u'=');
    if (eq < 0 || firstLine.left(eq).trimmed().toUpper() != QLatin1String("VERSAO"))
        return QString();
    const QString value = firstLine.mid(eq + 1).trimmed().toUpper();
    if (value == QLatin1String("LAYOUT"))
        return value;
    bool ok = false;
    value.toLongLong(&ok);
    return ok ? value : QString();
}

std::vector<ScriptStatement> parseStatements(const QStringList &lines)
{
    std::vector<ScriptStatement> out;
    QString statement;
    bool inQuote = false;
    for (int i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        if (line.trimmed().isEmpty()) {
            statement += u' ';
            continue;
        }
        bool completed = false;
        for (int c = 0; c < line.size(); ++c) {
            const QChar ch = line.at(c);
            // Inside a quoted text "--", "#" and ";" are part of the value
            // ('' inside it closes and reopens the quote: still inside).
            if (ch == u'\'')
                inQuote = !inQuote;
            if (!inQuote) {
                if (ch == u'-' && c + 1 < line.size() && line.at(c + 1) == u'-')
                    break;
                if (ch == u'#')
                    return out; // the rest of the script is ignored
                if (ch == u';' && !(c + 1 < line.size() && line.at(c + 1) == u'"')) {
                    completed = true;
                    break;
                }
            }
            statement += ch;
        }
        if (completed) {
            out.push_back({statement.trimmed(), i});
            statement.clear();
        } else {
            statement += u' ';
        }
    }
    if (!statement.trimmed().isEmpty())
        out.push_back({statement.trimmed(), int(lines.size()) - 1, false});
    return out;
}

bool shouldRun(const QSqlDatabase &db, const QString &statement)
{
    if (!statement.toUpper().contains(QLatin1String("DROP TABLE")))
        return true;
    const int at = statement.indexOf(QLatin1String("TPD_"));
    if (at < 0)
        return false;
    const QString table = statement.mid(at, 10);
    const QStringList tables = db.tables(QSql::Tables);
    for (const QString &t : tables) {
        if (t.compare(table, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString SyncVersionKey(IniFile &config, const QString &databaseVersion)
{
    config.reload();
    const QString previous = config.value(QString::fromLatin1(TdmVesk::ConfigSection), kVersionKey, QStringLiteral("0"));
    if (previous != databaseVersion)
        config.setValue(QString::fromLatin1(TdmVesk::ConfigSection), kVersionKey, databaseVersion);
    return previous;
}

QStringList pendingScriptFiles(const QString &programDir)
{
    QStringList files;
    const QDir tmp(QDir(programDir).filePath(QStringLiteral("TMP")));
    // The file system's order is no order on every system: by name.
    for (const QString &name : tmp.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name))
        files << name;
    for (const QString &name : QDir(programDir).entryList({QStringLiteral("*.lay")}, QDir::Files, QDir::Name))
        files << name;
    return files;
}

QString ApplyScriptFiles(const QSqlDatabase &db, const QString &programDir, IniFile &config, const TLogFile &log,
                         const QString &version)
{
    const QString base = version.trimmed().isEmpty() ? QStringLiteral("0") : version.trimmed();
    QString recorded = base;
    for (const QString &name : pendingScriptFiles(programDir)) {
        QString path = QDir(programDir).filePath(name);
        if (!QFileInfo::exists(path))
            path = QDir(programDir).filePath(QStringLiteral("TMP/") + name);
        QStringList lines = readLines(path);
        const QString fileVersion = lines.isEmpty() ? QString() : versionOf(lines.first());
        if (fileVersion.isEmpty()) {
            QFile::remove(path);
            throw VeskError(QStringLiteral("Arquivo inválido"));
        }
        // Layout scripts always run and record the version they were given.
        const QString effective = fileVersion == QLatin1String("LAYOUT") ? base : fileVersion;
        if (wholeNumber(effective) >= wholeNumber(base)) {
            lines.removeFirst();
            writeLog(log, QStringLiteral("Executando script %1.").arg(path));
            QStringList errors;
            bool applied = false;
            try {
                Sql::Transaction tx(db);
                for (const ScriptStatement &s : parseStatements(lines)) {
                    if (!s.complete) {
                        errors << QStringLiteral("Erro na linha %1: comando incompleto no fim do script").arg(s.line + 2);
                        continue;
                    }
                    if (!shouldRun(db, s.sql))
                        continue;
                    // One failing statement is skipped, not the whole file.
                    try {
                        // The file is one transaction: a statement of its own
                        // that ends it would commit half the file.
                        if (controlsTransaction(s.sql))
                            throw VeskError(QStringLiteral("comando de transação não permitido"));
                        Sql::Transaction step(db);
                        Sql::exec(db, s.sql);
                        step.commit();
                    } catch (const VeskError &e) {
                        errors << QStringLiteral("Erro na linha %1: %2").arg(s.line + 2).arg(e.message());
                    }
                }
                Sql::exec(db, QStringLiteral("UPDATE TPD_SISTEM SET SIS_VERSBD = ?"), {wholeNumber(effective)});
                tx.commit();
                applied = true;
                for (const QString &e : errors)
                    writeLog(log, e);
                writeLog(log, QStringLiteral("Script %1 executado com êxito.").arg(path));
            } catch (const VeskError &e) {
                writeLog(log, QStringLiteral("Falha ao executar script %1. Erro: %2.").arg(path, e.message()));
                // The file's transaction rolled back: the database is as it
                // was before the file, and every order written since the
                // backup was made is still in it. The backup is only for a
                // database the failure left unusable.
                if (RestoreNeeded(db))
                    RestoreBackup(db, programDir, log);
                else
                    writeLog(log, QStringLiteral("Script %1 desfeito; a base está como antes dele.").arg(path));
            }
            if (!applied) {
                // A failed file still counts as done: it is not run again.
                try {
                    Sql::exec(db, QStringLiteral("UPDATE TPD_SISTEM SET SIS_VERSBD = ?"), {wholeNumber(effective)});
                } catch (const VeskError &e) {
                    writeLog(log, QStringLiteral("Falha ao executar script %1. Erro: %2.").arg(path, e.message()));
                }
            }
            recorded = effective;
            try {
                config.reload();
                config.setValue(QString::fromLatin1(TdmVesk::ConfigSection), kVersionKey, effective);
            } catch (const VeskError &) {
                // The database holds the version; the key follows at the next start.
            }
        }
        QFile::remove(path);
    }
    return recorded;
}

namespace {

// What the engine said of a failing queued statement, without the statement:
// the log leaves the installation ("Enviar LOG"), and a statement of the
// send-and-receive module may carry passwords. SQLite quotes the text near a
// syntax error; that part is dropped too.
QString statementError(const QSqlQuery &q)
{
    static const QRegularExpression near(QStringLiteral("near \"[^\"]*\""));
    QString text = q.lastError().databaseText().trimmed();
    if (text.isEmpty())
        text = q.lastError().driverText().trimmed();
    text.replace(near, QStringLiteral("near (trecho omitido)"));
    return text.isEmpty() ? QStringLiteral("erro desconhecido") : text;
}

} // namespace

void ApplyQueuedStatements(const QSqlDatabase &db, const TLogFile &log)
{
    // The queue is run and emptied in one transaction: a crash runs none of
    // it twice. Only the rows read here are deleted; a row queued by one of
    // the statements stays for the next start.
    QStringList messages;
    try {
        Sql::Transaction tx(db);
        std::vector<std::pair<QVariant, QString>> queued;
        QSqlQuery q = Sql::exec(db, QStringLiteral("select SCR_IDENTI, SCR_SCRIPT from TPD_SCRIPT order by SCR_IDENTI"));
        while (q.next())
            queued.emplace_back(q.value(0), q.value(1).toString());
        q.finish();
        for (const auto &[id, statement] : queued) {
            // The log names the statement by its id, never by its text.
            QString failure;
            if (controlsTransaction(statement)) {
                failure = QStringLiteral("comando de transação não permitido");
            } else {
                Sql::Transaction step(db);
                QSqlQuery run(db);
                if (run.exec(statement))
                    step.commit();
                else
                    failure = statementError(run);
            }
            if (!failure.isEmpty())
                messages << QStringLiteral("ERRO (AplicaScript) - Script %1. ## ERRO: %2.").arg(id.toString(), failure);
        }
        for (const auto &entry : queued)
            Sql::exec(db, QStringLiteral("delete from TPD_SCRIPT where SCR_IDENTI = ?"), {entry.first});
        tx.commit();
    } catch (const VeskError &e) {
        messages << QStringLiteral("ERRO (AplicaScript) ao limpar script: %1.").arg(e.message());
    }
    for (const QString &m : messages)
        writeLog(log, m);
}

bool RestoreNeeded(const QSqlDatabase &db)
{
    // A transaction still open means the rollback did not happen: try it
    // once more before judging.
    if (transactionOpen(db)) {
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        if (transactionOpen(db))
            return true;
    }
    return !DatabaseSchema::damage(db).isEmpty();
}

bool RestoreBackup(const QSqlDatabase &db, const QString &programDir, const TLogFile &log)
{
    const QString archive = QDir(programDir).filePath(QStringLiteral("BKP/BACKUP.ZIP"));
    if (!QFileInfo::exists(archive)) {
        writeLog(log, QStringLiteral("Não foi possível localizar o arquivo de backup."));
        return false;
    }
    writeLog(log, QStringLiteral("Restaurando backup..."));
    // The archive holds a database file: a database on a server is restored
    // by the server's own tools, never by replacing a file.
    if (Sql::onServer(db)) {
        writeLog(log, QStringLiteral("Erro restaurando backup: o banco de dados está num servidor; "
                                     "a cópia de segurança do servidor deve ser restaurada pelo responsável por ele."));
        return false;
    }
    const QString target = QFileInfo(db.databaseName()).absoluteFilePath();
    try {
        // Unpacked beside the database (same file system, so the final
        // rename is one step), checked, and only then put in its place.
        QTemporaryDir staging(QFileInfo(target).absoluteDir().filePath(QStringLiteral("restauracao-XXXXXX")));
        if (!staging.isValid())
            throw VeskError(QStringLiteral("não foi possível criar a pasta de restauração"));
        const QString staged = staging.filePath(QFileInfo(target).fileName());
        extractDataFile(archive, QFileInfo(target).fileName(), staged, log);
        checkRestoredDatabase(staged);
        replaceDatabase(db, staged, target);
    } catch (const VeskError &e) {
        writeLog(log, QStringLiteral("Erro restaurando backup: ") + e.message());
        return false;
    }
    writeLog(log, QStringLiteral("Backup restaurado com êxito."));
    return true;
}

} // namespace vesk::DatabaseScripts

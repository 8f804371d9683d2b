/*
 * Applies database upgrade scripts and queued statements, and restores the installation from its
 * backup archive. ApplyScriptFiles takes the .sql files in TMP and the .lay files in the program
 * folder. It reads each one through readLines and versionOf, splits the body with parseStatements
 * and filters DROP TABLE statements with shouldRun. The rest run in one transaction that also
 * writes the new version to TPD_SISTEM, after which the configuration key is updated, and a
 * failing file triggers RestoreBackup. ApplyQueuedStatements runs and then empties the TPD_SCRIPT
 * queue, and every log write goes through writeLog, so a log failure never interrupts either path.
 */
#include "DatabaseScripts.h"

#include "common/CodePage.h"
#include "common/IniFile.h"
#include "common/Sql.h"
#include "common/VeskError.h"
#include "shell/ULogFile.h"
#include "shell/UDmVesk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringDecoder>

#include <zip.h>

#include <memory>
#include <utility>
#include <vector>

namespace vesk::DatabaseScripts {

namespace {

// The configuration key that mirrors the database version; SyncVersionKey and ApplyScriptFiles
// read and write it under the program's configuration section.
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
    // A byte order mark decodes to U+FEFF and is dropped, so versionOf sees the key at the very
    // start of the first line.
    if (!utf8.hasError())
        return text.startsWith(QChar(0xFEFF)) ? text.mid(1) : text;
    // Any invalid UTF-8 sequence sends the whole file through the single-byte code page; the two
    // decodings are never mixed.
    return CodePage::decode(bytes, CodePage::Windows1252);
}

QStringList readLines(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw VeskError(QStringLiteral("Não foi possível ler o arquivo %1").arg(path));
    QString text = decodeScript(f.readAll());
    // CRLF is replaced first and a lone CR second, so a Windows line end becomes one break and not
    // two.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    QStringList lines = text.split(u'\n');
    // A trailing line end leaves an empty last element, which is dropped: "a\nb\n" splits to a, b,
    // "" and returns a, b.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Text that is not a whole number, empty text included, counts as 0.
qlonglong wholeNumber(const QString &v)
{
    bool ok = false;
    const qlonglong n = v.trimmed().toLongLong(&ok);
    return ok ? n : 0;
}

// A path inside the installation, or empty when the entry would leave it.
QString safeTarget(const QString &baseDir, QString entry)
{
    entry.replace(u'\\', u'/');
    // Refuses absolute and drive-letter entries: "/etc/x", "\\srv\x" (after the slash swap) and
    // "C:/x" all give an empty result.
    if (entry.isEmpty() || entry.startsWith(u'/') || (entry.size() > 1 && entry.at(1) == u':'))
        return QString();
    // Empty segments are skipped, so "a//b/" becomes "a/b"; a single ".." segment refuses the
    // whole entry.
    const QStringList parts = entry.split(u'/', Qt::SkipEmptyParts);
    for (const QString &p : parts) {
        if (p == QLatin1String(".."))
            return QString();
    }
    return QDir(baseDir).filePath(parts.join(u'/'));
}

} // namespace

// Accepts a first line of the form "Versao = value", with the key in any case, and returns
// "LAYOUT" or the numeric value upper-cased, otherwise empty. For example, "versao= 42 " gives
// "42", while "Versao=4a" and a line without "=" give empty.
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

// Splits the lines into statements that end at an unquoted ';', each recording the index of the
// line where it ended. Blank lines and line ends add a space, so a statement spanning lines is
// joined with spaces. Text left without a closing ';' is returned with complete false and the last
// line's index.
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
                // An unquoted "--" ends the line as a comment; the statement being collected goes
                // on with the next line.
                if (ch == u'-' && c + 1 < line.size() && line.at(c + 1) == u'-')
                    break;
                // Stopping here also drops a statement still being collected; it is not returned
                // as incomplete.
                if (ch == u'#')
                    return out; // the rest of the script is ignored
                // A ';' followed by a double quote is kept as text and does not end the statement.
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

// Statements without "DROP TABLE" (in any case) always run. A drop runs only when its text holds
// "TPD_" and the 10 characters from there name an existing table, compared without case; for "DROP
// TABLE TPD_PEDIDO" the name taken is "TPD_PEDIDO". A drop without "TPD_" in upper case never
// runs.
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
    // The reload comes first so that a value written by another writer is seen. The key is written
    // only when it differs, and the previous value is returned, or "0" when the key is absent.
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
    // The .lay files come after all .sql files, each group sorted by name, so layout scripts run
    // last.
    for (const QString &name : QDir(programDir).entryList({QStringLiteral("*.lay")}, QDir::Files, QDir::Name))
        files << name;
    return files;
}

QString ApplyScriptFiles(const QSqlDatabase &db, const QString &programDir, IniFile &config, const TLogFile &log,
                         const QString &version)
{
    // An empty or blank version counts as "0".
    const QString base = version.trimmed().isEmpty() ? QStringLiteral("0") : version.trimmed();
    QString recorded = base;
    for (const QString &name : pendingScriptFiles(programDir)) {
        QString path = QDir(programDir).filePath(name);
        // A name is looked up first in the program folder and only then in TMP, so a .sql name
        // that also exists in the program folder is read from there.
        if (!QFileInfo::exists(path))
            path = QDir(programDir).filePath(QStringLiteral("TMP/") + name);
        QStringList lines = readLines(path);
        const QString fileVersion = lines.isEmpty() ? QString() : versionOf(lines.first());
        if (fileVersion.isEmpty()) {
            // The file is deleted before the error is thrown, so it does not fail again at the
            // next start; the files after it in the list are not processed in this call.
            QFile::remove(path);
            throw VeskError(QStringLiteral("Arquivo inválido"));
        }
        // Layout scripts always run and record the version they were given.
        const QString effective = fileVersion == QLatin1String("LAYOUT") ? base : fileVersion;
        // Only files whose version is at least base run; older ones are just deleted at the end.
        // For example, with base 120 a file at 118 is skipped while 120 and 121 run. The test is
        // always against base, not against the version just recorded.
        if (wholeNumber(effective) >= wholeNumber(base)) {
            // Without the version line, parseStatements counts from the file's second line, hence
            // s.line + 2 for the file's 1-based line number.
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
                        Sql::Transaction step(db);
                        Sql::exec(db, s.sql);
                        step.commit();
                    } catch (const VeskError &e) {
                        errors << QStringLiteral("Erro na linha %1: %2").arg(s.line + 2).arg(e.message());
                    }
                }
                // The version is written inside the outer transaction, so the statements kept and
                // the new version commit together.
                Sql::exec(db, QStringLiteral("UPDATE TPD_SISTEM SET SIS_VERSBD = ?"), {wholeNumber(effective)});
                tx.commit();
                applied = true;
                // Statement errors reach the log only after the commit.
                for (const QString &e : errors)
                    writeLog(log, e);
                writeLog(log, QStringLiteral("Script %1 executado com êxito.").arg(path));
            } catch (const VeskError &e) {
                writeLog(log, QStringLiteral("Falha ao executar script %1. Erro: %2.").arg(path, e.message()));
                // A VeskError from the outer transaction, the version update or the commit
                // restores the backup archive.
                RestoreBackup(programDir, log);
            }
            if (!applied) {
                // A failed file still counts as done: it is not run again.
                try {
                    Sql::exec(db, QStringLiteral("UPDATE TPD_SISTEM SET SIS_VERSBD = ?"), {wholeNumber(effective)});
                } catch (const VeskError &e) {
                    writeLog(log, QStringLiteral("Falha ao executar script %1. Erro: %2.").arg(path, e.message()));
                }
            }
            // recorded becomes the effective version of the last file that ran, whether it was
            // applied or not.
            recorded = effective;
            try {
                config.reload();
                config.setValue(QString::fromLatin1(TdmVesk::ConfigSection), kVersionKey, effective);
            } catch (const VeskError &) {
                // The database holds the version; the key follows at the next start.
            }
        }
        // Every file in the list is deleted at this point, whether it ran, was skipped or failed.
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
    // Static, so the pattern is compiled once and reused.
    static const QRegularExpression near(QStringLiteral("near \"[^\"]*\""));
    QString text = q.lastError().databaseText().trimmed();
    if (text.isEmpty())
        text = q.lastError().driverText().trimmed();
    // For example, near "SET X": syntax error becomes near (trecho omitido): syntax error.
    text.replace(near, QStringLiteral("near (trecho omitido)"));
    return text.isEmpty() ? QStringLiteral("erro desconhecido") : text;
}

} // namespace

void ApplyQueuedStatements(const QSqlDatabase &db, const TLogFile &log)
{
    std::vector<std::pair<qlonglong, QString>> statements;
    try {
        // All rows are read before any of them runs, so the queued statements run after the
        // reading query has finished.
        QSqlQuery q = Sql::exec(db, QStringLiteral("select SCR_IDENTI, SCR_SCRIPT from TPD_SCRIPT order by SCR_IDENTI"));
        while (q.next())
            statements.emplace_back(q.value(0).toLongLong(), q.value(1).toString());
    } catch (const VeskError &e) {
        writeLog(log, QStringLiteral("ERRO (AplicaScript) ao limpar script: %1.").arg(e.message()));
        return;
    }
    for (const auto &[id, text] : statements) {
        // Each statement runs on its own QSqlQuery rather than through Sql::exec; a failure is
        // logged with its id and the loop goes on.
        QSqlQuery q(db);
        if (!q.exec(text))
            writeLog(log, QStringLiteral("ERRO (AplicaScript) - Script %1. ## ERRO: %2.").arg(id).arg(statementError(q)));
    }
    try {
        // The queue is emptied after the run, failed statements included, so none of them is run
        // again.
        Sql::exec(db, QStringLiteral("delete from TPD_SCRIPT"));
    } catch (const VeskError &e) {
        writeLog(log, QStringLiteral("ERRO (AplicaScript) ao limpar script: %1.").arg(e.message()));
    }
}

bool RestoreBackup(const QString &programDir, const TLogFile &log)
{
    const QString archive = QDir(programDir).filePath(QStringLiteral("BKP/BACKUP.ZIP"));
    if (!QFileInfo::exists(archive)) {
        writeLog(log, QStringLiteral("Não foi possível localizar o arquivo de backup."));
        return false;
    }
    writeLog(log, QStringLiteral("Restaurando backup..."));
    int error = 0;
    // zip_discard closes the read-only archive on every exit from the function, the throws
    // included.
    std::unique_ptr<zip_t, decltype(&zip_discard)> zip(zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &error),
                                                      &zip_discard);
    try {
        if (!zip)
            throw VeskError(QStringLiteral("arquivo de backup ilegível (%1)").arg(error));
        const zip_int64_t count = zip_get_num_entries(zip.get(), 0);
        for (zip_int64_t i = 0; i < count; ++i) {
            // ZIP_FL_ENC_GUESS has libzip return the stored name as UTF-8, which is how it is read
            // here.
            const QString entry = QString::fromUtf8(zip_get_name(zip.get(), zip_uint64_t(i), ZIP_FL_ENC_GUESS));
            const QString target = safeTarget(programDir, entry);
            if (target.isEmpty()) {
                writeLog(log, QStringLiteral("Backup: entrada recusada fora da instalação: %1").arg(entry));
                continue;
            }
            // A name ending in a separator is a directory entry: it is only created, and nothing
            // is extracted for it.
            if (entry.endsWith(u'/') || entry.endsWith(u'\\')) {
                QDir().mkpath(target);
                continue;
            }
            // Parent folders are created here, for archives whose folders have no entries of their
            // own.
            QDir().mkpath(QFileInfo(target).absolutePath());
            zip_stat_t st;
            zip_stat_init(&st);
            if (zip_stat_index(zip.get(), zip_uint64_t(i), 0, &st) != 0)
                throw VeskError(QStringLiteral("entrada ilegível: %1").arg(entry));
            std::unique_ptr<zip_file_t, decltype(&zip_fclose)> file(zip_fopen_index(zip.get(), zip_uint64_t(i), 0),
                                                                    &zip_fclose);
            if (!file)
                throw VeskError(QStringLiteral("entrada ilegível: %1").arg(entry));
            // Written under a temporary name and put in place at commit.
            QSaveFile out(target);
            if (!out.open(QIODevice::WriteOnly))
                throw VeskError(QStringLiteral("não foi possível gravar %1").arg(target));
            char buffer[65536];
            zip_int64_t n = 0;
            // Reads in 64 KiB chunks until zip_fread returns 0 at the end, or a negative value on
            // error.
            while ((n = zip_fread(file.get(), buffer, sizeof buffer)) > 0)
                out.write(buffer, n);
            if (n < 0)
                throw VeskError(QStringLiteral("entrada ilegível: %1").arg(entry));
            // Only commit replaces the target; after a throw before it, the QSaveFile destructor
            // drops the temporary and the old file stays.
            if (!out.commit())
                throw VeskError(QStringLiteral("não foi possível gravar %1").arg(target));
        }
    } catch (const VeskError &e) {
        // The restore stops at the failing entry; the files already committed stay replaced, so
        // false can follow a partial restore.
        writeLog(log, QStringLiteral("Erro restaurando backup: ") + e.message());
        return false;
    }
    writeLog(log, QStringLiteral("Backup restaurado com êxito."));
    return true;
}

} // namespace vesk::DatabaseScripts

#include "BatchStatement.h"

#include "common/VeskError.h"

#include <QDateTime>
#include <cmath>
#include <QSqlDriver>
#include <QSqlError>

#include <sqlite3.h>
#include <libpq-fe.h>


#include <algorithm>
#include <atomic>
#include <charconv>
#include <mutex>
#include <unordered_map>
#include <functional>
#include <vector>

namespace vesk {

namespace {

enum LibraryCheck { Unknown, Same, Different };

std::atomic<int> g_libraryCheck{Unknown};
std::atomic<bool> g_forceQuery{false};

sqlite3 *rawHandle(const QSqlDatabase &db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

// What Qt's driver binds as NULL: besides an empty variant, a null text or
// byte array and an invalid date or time.
bool isNullValue(const QVariant &v)
{
    if (v.isNull())
        return true;
    switch (v.typeId()) {
    case QMetaType::QString:
        return static_cast<const QString *>(v.constData())->isNull();
    case QMetaType::QByteArray:
        return static_cast<const QByteArray *>(v.constData())->isNull();
    case QMetaType::QDateTime:
        return !static_cast<const QDateTime *>(v.constData())->isValid();
    case QMetaType::QDate:
        return !static_cast<const QDate *>(v.constData())->isValid();
    case QMetaType::QTime:
        return !static_cast<const QTime *>(v.constData())->isValid();
    default:
        return false;
    }
}

// The client library's connection behind a PostgreSQL connection of Qt's
// driver, which hands it out as "pg_conn*" (the type behind PGconn).
PGconn *serverHandle(const QSqlDatabase &db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid()
        || (qstrcmp(handle.typeName(), "pg_conn*") != 0 && qstrcmp(handle.typeName(), "PGconn*") != 0))
        return nullptr;
    PGconn *conn = *static_cast<PGconn *const *>(handle.constData());
    return conn && PQstatus(conn) == CONNECTION_OK ? conn : nullptr;
}

std::atomic<unsigned> g_serverStatements{0};

// The server's error as Qt's driver words it, with its SQLSTATE code.
QString serverError(PGconn *conn, const PGresult *res)
{
    QString text = QString::fromUtf8(res ? PQresultErrorMessage(res) : PQerrorMessage(conn)).trimmed();
    if (res) {
        if (const char *state = PQresultErrorField(res, PG_DIAG_SQLSTATE))
            text += QStringLiteral(" (%1)").arg(QString::fromLatin1(state));
    }
    return text;
}

// A parameter as the server reads it in text form: numbers in the C
// locale (a real number in the fewest digits that give it back exactly),
// dates and times in ISO form, texts in UTF-8.
QByteArray serverText(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? QByteArrayLiteral("1") : QByteArrayLiteral("0");
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return QByteArray::number(v.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return QByteArray::number(v.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        if (std::isnan(d))
            return QByteArrayLiteral("NaN");
        if (std::isinf(d))
            return d > 0 ? QByteArrayLiteral("Infinity") : QByteArrayLiteral("-Infinity");
        // The shortest text that reads back as the same number.
        char buffer[32];
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, d).ptr;
        return QByteArray(buffer, qsizetype(end - buffer));
    }
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toLatin1();
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd")).toLatin1();
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("HH:mm:ss.zzz")).toLatin1();
    default:
        return v.toString().toUtf8();
    }
}

} // namespace

QByteArray BatchStatement::numberedParameters(const QString &sql)
{
    const QByteArray in = sql.toUtf8();
    QByteArray out;
    out.reserve(in.size() + in.size() / 4);
    int n = 0;
    char quote = 0;
    for (const char c : in) {
        if (quote) {
            if (c == quote)
                quote = 0;
            out += c;
        } else if (c == '\'' || c == '"') {
            quote = c;
            out += c;
        } else if (c == '?') {
            out += '$';
            out += QByteArray::number(++n);
        } else {
            out += c;
        }
    }
    return out;
}

bool BatchStatement::sameSqliteLibrary(const QSqlDatabase &db)
{
    const int known = g_libraryCheck.load();
    if (known != Unknown)
        return known == Same;
    if (!rawHandle(db))
        return false;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT sqlite_source_id()")) || !q.next())
        return false; // asked again on the next connection
    const bool same = q.value(0).toString() == QString::fromLatin1(sqlite3_sourceid());
    g_libraryCheck.store(same ? Same : Different);
    return same;
}

sqlite3 *BatchStatement::directHandle(const QSqlDatabase &db)
{
    return sameSqliteLibrary(db) ? rawHandle(db) : nullptr;
}

void BatchStatement::forceQueryPath(bool force)
{
    g_forceQuery.store(force);
}

BatchStatement::BatchStatement(const QSqlDatabase &db, const QString &sql) : m_query(db), m_connection(db)
{
    if (!g_forceQuery.load() && sameSqliteLibrary(db))
        m_db = rawHandle(db);
    else if (!g_forceQuery.load())
        m_pg = serverHandle(db);
    if (m_db) {
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &m_stmt, nullptr) != SQLITE_OK)
            throw DbError(QString::fromUtf8(sqlite3_errmsg(m_db)));
    } else if (m_pg) {
        m_pgName = QByteArrayLiteral("vesk_batch_") + QByteArray::number(++g_serverStatements);
        const QByteArray numbered = numberedParameters(sql);
        // "INSERT INTO t (…) VALUES (?, …)" with nothing after the values,
        // or only a conflict clause that keeps the row in the table: rows
        // of a series go out many to a statement. (A clause that updates
        // the row in the table refuses a key twice in one statement.)
        const QByteArray text = sql.toUtf8().trimmed();
        const qsizetype values = text.indexOf(" VALUES (");
        const qsizetype groupEnd = values < 0 ? -1 : text.indexOf(')', values);
        if (text.startsWith("INSERT INTO ") && groupEnd > 0) {
            const QByteArray group = text.mid(values + 8, groupEnd - values - 7);
            const QByteArray tail = text.mid(groupEnd + 1);
            m_pgParams = int(group.count('?'));
            if (m_pgParams > 0 && m_pgParams == int(text.count('?')) && !tail.toUpper().contains("DO UPDATE")
                && group.count('(') == 1) {
                m_pgManyHead = text.left(values + 8);
                m_pgManyGroup = group;
                m_pgManyTail = tail;
                m_pgRowsPerStatement = std::clamp(16000 / m_pgParams, 1, 100);
                // Nothing but values, and no conflict clause: the bulk load
                // writes the same rows.
                QByteArray marks = group;
                marks.replace(' ', "");
                if (tail.trimmed().isEmpty() && marks == "(" + QByteArray("?,").repeated(m_pgParams).chopped(1) + ")") {
                    m_pgCopy = true;
                    m_pgCopySql = "COPY " + text.mid(12, values - 12) + " FROM STDIN";
                }
            }
        }
        m_pgNumbered = numbered;
        // A bulk load needs no statement of its own: it is made on the
        // first row run otherwise.
        if (!m_pgCopy) {
            try {
                prepareOnServer();
            } catch (const DbError &) {
                m_pg = nullptr;
                throw;
            }
        }
    } else if (!m_query.prepare(sql)) {
        throw DbError(m_query.lastError().text());
    }
}

BatchStatement::~BatchStatement()
{
    if (m_stmt)
        sqlite3_finalize(m_stmt);
    // Rows sent and not answered (a failure on the way): their answers are
    // read so that the connection is usable again; the failure was thrown.
    // Rows held and not sent go with the statement.
    if (m_pgPipeline && serverConnectionAlive())
        drainQueue();
    // Rows kept for a bulk load and not sent go with the statement.
    if (m_pg)
        claimSeries(false);
    // The server keeps a prepared statement for the session; an aborted
    // transaction refuses even this, and the statement then goes with the
    // session.
    if (!serverConnectionAlive())
        return;
    if (PQtransactionStatus(m_pg) != PQTRANS_INERROR && PQtransactionStatus(m_pg) != PQTRANS_ACTIVE) {
        if (m_pgSinglePrepared)
            PQclear(PQexec(m_pg, (QByteArrayLiteral("DEALLOCATE ") + m_pgName).constData()));
        if (m_pgManyPrepared == Prepared::Yes)
            PQclear(PQexec(m_pg, (QByteArrayLiteral("DEALLOCATE ") + m_pgName + "_n").constData()));
    }
}

void BatchStatement::prepareOnServer()
{
    if (m_pgSinglePrepared)
        return;
    PGresult *res = PQprepare(m_pg, m_pgName.constData(), m_pgNumbered.constData(), 0, nullptr);
    const bool ok = res && PQresultStatus(res) == PGRES_COMMAND_OK;
    const QString error = ok ? QString() : serverError(m_pg, res);
    PQclear(res);
    if (!ok)
        throw DbError(error);
    m_pgSinglePrepared = true;
}

// One row's values as the client library takes them.
struct BatchStatement::ServerParameters {
    std::vector<QByteArray> texts;
    std::vector<const char *> params;
    std::vector<int> lengths;
    std::vector<int> formats;

    explicit ServerParameters(const QVariantList &values)
        : texts(std::size_t(values.size())), params(std::size_t(values.size()), nullptr),
          lengths(std::size_t(values.size()), 0), formats(std::size_t(values.size()), 0)
    {
        for (int i = 0; i < values.size(); ++i) {
            const QVariant &v = values.at(i);
            if (isNullValue(v))
                continue;
            const auto k = std::size_t(i);
            if (v.typeId() == QMetaType::QByteArray) {
                texts[k] = v.toByteArray();
                formats[k] = 1; // bytes as they are
            } else {
                texts[k] = serverText(v);
            }
            params[k] = texts[k].constData();
            lengths[k] = int(texts[k].size());
        }
    }
    int count() const { return int(params.size()); }
};

void BatchStatement::queue(const QVariantList &values)
{
    if (!m_pg) {
        run(values);
        return;
    }
    if (!serverConnectionAlive())
        throw DbError(QStringLiteral("A conexão com o banco de dados foi fechada."));
    if (m_pgCopy) {
        if (m_pgCopyRows == 0) {
            if (seriesOpenElsewhere())
                throw DbError(QStringLiteral("Outra série de linhas ainda está aberta nesta conexão."));
            claimSeries(true);
        }
        appendCopyRow(values);
        if (m_pgCopyData.size() >= CopyBytes)
            copyOut();
        return;
    }
    if (m_pgRowsPerStatement > 1) {
        // The connection is in the series from its first row, held or
        // sent: nothing else runs on it until the series is flushed.
        enterPipeline();
        m_pgHeld.push_back(values);
        if (int(m_pgHeld.size()) >= m_pgRowsPerStatement)
            sendHeld();
        return;
    }
    send(m_pgName.constData(), ServerParameters(values), 1);
}

void BatchStatement::enterPipeline()
{
    if (m_pgPipeline)
        return;
    if (seriesOpenElsewhere())
        throw DbError(QStringLiteral("Outra série de linhas ainda está aberta nesta conexão."));
    // Only an idle connection can send rows ahead of their answers.
    if (PQenterPipelineMode(m_pg) != 1)
        throw DbError(serverError(m_pg, nullptr));
    m_pgPipeline = true;
}

void BatchStatement::send(const char *name, const ServerParameters &p, int rows)
{
    enterPipeline();
    if (PQsendQueryPrepared(m_pg, name, p.count(), p.params.data(), p.lengths.data(), p.formats.data(), 0) != 1) {
        const QString sendError = serverError(m_pg, nullptr);
        m_pgHeld.clear();
        const QString error = drainQueue();
        throw DbError(error.isEmpty() ? sendError : error);
    }
    m_pgTags.push_back('r');
    m_pgQueued += rows;
    if (m_pgQueued >= QueueLimit) {
        const QString error = drainQueue();
        if (!error.isEmpty()) {
            m_pgHeld.clear();
            throw DbError(error);
        }
    }
}

QByteArray BatchStatement::manyRows(int rows) const
{
    QByteArray text = m_pgManyHead;
    for (int r = 0; r < rows; ++r) {
        if (r > 0)
            text += ", ";
        text += m_pgManyGroup;
    }
    return numberedParameters(QString::fromUtf8(text + m_pgManyTail));
}

void BatchStatement::sendHeld()
{
    const std::vector<QVariantList> rows = std::move(m_pgHeld);
    m_pgHeld.clear();
    const int n = int(rows.size());
    if (n == 0)
        return;
    if (n == 1) {
        send(m_pgName.constData(), ServerParameters(rows.front()), 1);
        return;
    }
    QVariantList all;
    all.reserve(qsizetype(n) * m_pgParams);
    for (const QVariantList &row : rows)
        all += row;
    enterPipeline();
    if (!sendRows(all, n)) {
        const QString sendError = serverError(m_pg, nullptr);
        const QString error = drainQueue();
        throw DbError(error.isEmpty() ? sendError : error);
    }
    m_pgQueued += n;
    if (m_pgQueued >= QueueLimit) {
        const QString error = drainQueue();
        if (!error.isEmpty())
            throw DbError(error);
    }
}

bool BatchStatement::sendRows(const QVariantList &all, int n)
{
    if (n == 1 || m_pgRowsPerStatement == 1) {
        const ServerParameters p(all);
        if (PQsendQueryPrepared(m_pg, m_pgName.constData(), p.count(), p.params.data(), p.lengths.data(),
                                p.formats.data(), 0) != 1)
            return false;
        m_pgTags.push_back('r');
        return true;
    }
    // A whole block takes the statement kept for it; the last, shorter one
    // a statement made for it just before (the unnamed one, replaced by the
    // next statement made). The kept one counts as made only once the
    // server has said so: a series undone before it was made leaves it to
    // be made again.
    const bool whole = n == m_pgRowsPerStatement;
    const QByteArray name = whole ? m_pgName + "_n" : QByteArray();
    if (!whole || m_pgManyPrepared == Prepared::No) {
        if (PQsendPrepare(m_pg, name.constData(), manyRows(n).constData(), 0, nullptr) != 1)
            return false;
        m_pgTags.push_back(whole ? 'p' : 'u');
        if (whole)
            m_pgManyPrepared = Prepared::Sent;
    }
    const ServerParameters p(all);
    if (PQsendQueryPrepared(m_pg, name.constData(), p.count(), p.params.data(), p.lengths.data(), p.formats.data(), 0)
        != 1)
        return false;
    m_pgTags.push_back('r');
    return true;
}

bool BatchStatement::sendPlain(const char *sql, char tag)
{
    if (PQsendQueryParams(m_pg, sql, 0, nullptr, nullptr, nullptr, nullptr, 0) != 1)
        return false;
    m_pgTags.push_back(tag);
    return true;
}

namespace {
std::mutex g_seriesMutex;
std::unordered_map<const PGconn *, const BatchStatement *> g_series; // connection -> statement with rows kept
} // namespace

bool BatchStatement::seriesOpenElsewhere() const
{
    if (PQpipelineStatus(m_pg) != PQ_PIPELINE_OFF && !m_pgPipeline)
        return true;
    std::lock_guard lock(g_seriesMutex);
    const auto it = g_series.find(m_pg);
    return it != g_series.end() && it->second != this;
}

void BatchStatement::claimSeries(bool open)
{
    std::lock_guard lock(g_seriesMutex);
    if (open) {
        g_series[m_pg] = this;
        return;
    }
    const auto it = g_series.find(m_pg);
    if (it != g_series.end() && it->second == this)
        g_series.erase(it);
}

namespace {

// `text` into a bulk load's text: its own tabs, line ends and backslashes
// escaped.
void appendEscaped(QByteArray &out, const QByteArray &text)
{
    const auto plain = [](char c) { return c != '\\' && c != '\n' && c != '\r' && c != '\t'; };
    if (std::all_of(text.cbegin(), text.cend(), plain)) {
        out += text;
        return;
    }
    for (const char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            out += c;
        }
    }
}

} // namespace

void BatchStatement::appendCopyRow(const QVariantList &values)
{
    for (int i = 0; i < values.size(); ++i) {
        if (i > 0)
            m_pgCopyData += '\t';
        const QVariant &v = values.at(i);
        if (isNullValue(v)) {
            m_pgCopyData += "\\N";
            continue;
        }
        switch (v.typeId()) {
        case QMetaType::Double: {
            // Numbers need no escaping: written straight in, as serverText
            // writes them.
            const double d = *static_cast<const double *>(v.constData());
            if (std::isfinite(d)) {
                char buffer[32];
                const auto end = std::to_chars(buffer, buffer + sizeof buffer, d).ptr;
                m_pgCopyData.append(buffer, qsizetype(end - buffer));
                continue;
            }
            break;
        }
        case QMetaType::Int: {
            char buffer[16];
            const auto end = std::to_chars(buffer, buffer + sizeof buffer, *static_cast<const int *>(v.constData())).ptr;
            m_pgCopyData.append(buffer, qsizetype(end - buffer));
            continue;
        }
        case QMetaType::QString:
            appendEscaped(m_pgCopyData, static_cast<const QString *>(v.constData())->toUtf8());
            continue;
        case QMetaType::QByteArray: {
            // Bytes go into a bytes column as the server writes them in text
            // (\x and hex digits), into any other as the text they hold.
            if (m_pgParamTypes.empty()) {
                prepareOnServer();
                PGresult *res = PQdescribePrepared(m_pg, m_pgName.constData());
                const bool ok = res && PQresultStatus(res) == PGRES_COMMAND_OK;
                const QString error = ok ? QString() : serverError(m_pg, res);
                for (int p = 0; ok && p < PQnparams(res); ++p)
                    m_pgParamTypes.push_back(PQparamtype(res, p));
                PQclear(res);
                if (!ok)
                    throw DbError(error);
            }
            constexpr unsigned ByteaType = 17;
            const bool bytes = std::size_t(i) < m_pgParamTypes.size() && m_pgParamTypes[std::size_t(i)] == ByteaType;
            appendEscaped(m_pgCopyData, bytes ? "\\x" + v.toByteArray().toHex() : v.toByteArray());
            continue;
        }
        default:
            break;
        }
        appendEscaped(m_pgCopyData, serverText(v));
    }
    m_pgCopyData += '\n';
    ++m_pgCopyRows;
}

void BatchStatement::copyOut()
{
    const QByteArray data = std::move(m_pgCopyData);
    m_pgCopyData.clear();
    m_pgCopyRows = 0;
    claimSeries(false);
    if (!serverConnectionAlive())
        throw DbError(QStringLiteral("A conexão com o banco de dados foi fechada."));
    PGresult *res = PQexec(m_pg, m_pgCopySql.constData());
    QString error;
    if (!res || PQresultStatus(res) != PGRES_COPY_IN) {
        error = serverError(m_pg, res);
        PQclear(res);
        throw DbError(error);
    }
    PQclear(res);
    const bool sent = PQputCopyData(m_pg, data.constData(), int(data.size())) == 1;
    if (!sent)
        error = serverError(m_pg, nullptr);
    // Ended either way: a load that could not be sent whole is refused.
    if (PQputCopyEnd(m_pg, sent ? nullptr : "envio interrompido") != 1 && error.isEmpty())
        error = serverError(m_pg, nullptr);
    while (PGresult *r = PQgetResult(m_pg)) {
        const ExecStatusType st = PQresultStatus(r);
        if (st == PGRES_COMMAND_OK)
            m_pgChanges = QByteArray(PQcmdTuples(r)).toInt();
        else if (error.isEmpty())
            error = serverError(m_pg, r);
        PQclear(r);
        if (st == PGRES_COPY_IN || st == PGRES_COPY_OUT || st == PGRES_COPY_BOTH)
            break; // a broken link: nothing more will come
    }
    if (!error.isEmpty())
        throw DbError(error);
}

void BatchStatement::flush()
{
    if (m_pgCopyRows > 0)
        copyOut();
    if (!m_pgHeld.empty())
        sendHeld();
    if (!m_pgPipeline)
        return;
    const QString error = drainQueue();
    if (!error.isEmpty())
        throw DbError(error);
}

bool BatchStatement::syncPipeline(const std::function<void(PGresult *, char)> &answer)
{
    const bool synced = PQpipelineSync(m_pg) == 1;
    std::size_t next = 0;
    // Every statement's answer (a result, then a null) up to the sync's.
    for (int nulls = 0; synced && nulls < 2;) {
        PGresult *res = PQgetResult(m_pg);
        if (!res) {
            // Two nulls in a row: nothing more will come (a broken link).
            ++nulls;
            continue;
        }
        nulls = 0;
        if (PQresultStatus(res) == PGRES_PIPELINE_SYNC) {
            PQclear(res);
            break;
        }
        const char tag = next < m_pgTags.size() ? m_pgTags[next] : 0;
        ++next;
        if (tag == 'p')
            m_pgManyPrepared = PQresultStatus(res) == PGRES_COMMAND_OK ? Prepared::Yes : Prepared::No;
        answer(res, tag);
        PQclear(res);
    }
    if (m_pgManyPrepared == Prepared::Sent)
        m_pgManyPrepared = Prepared::No; // its answer never came
    m_pgTags.clear();
    PQexitPipelineMode(m_pg);
    m_pgPipeline = false;
    m_pgQueued = 0;
    return synced;
}

QString BatchStatement::drainQueue()
{
    QString error;
    const bool synced = syncPipeline([&](PGresult *res, char) {
        const ExecStatusType status = PQresultStatus(res);
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
            m_pgChanges = QByteArray(PQcmdTuples(res)).toInt();
        else if (status != PGRES_PIPELINE_ABORTED && error.isEmpty())
            error = serverError(m_pg, res);
    });
    if (!synced && error.isEmpty())
        error = serverError(m_pg, nullptr);
    return error;
}

// The client library's connection this statement was prepared on, still
// open under the same name: a connection closed (or closed and opened
// again) is another session, without this statement.
bool BatchStatement::serverConnectionAlive() const
{
    return m_pg && m_connection.isOpen() && serverHandle(m_connection) == m_pg;
}

BatchStatement::Step BatchStatement::runAsStep(const QVariantList &values)
{
    Step step;
    if (!m_pg) {
        step.outcome = Step::Lost;
        step.error = QStringLiteral("runAsStep needs a server connection");
        return step;
    }
    if (!serverConnectionAlive()) {
        step.outcome = Step::Lost;
        step.error = QStringLiteral("A conexão com o banco de dados foi fechada.");
        return step;
    }
    try {
        flush();
        prepareOnServer();
    } catch (const DbError &e) {
        step.outcome = Step::Lost;
        step.error = e.message();
        return step;
    }
    if (seriesOpenElsewhere()) {
        step.outcome = Step::Lost;
        step.error = QStringLiteral("Outra série de linhas ainda está aberta nesta conexão.");
        return step;
    }
    static const char *const Open = "SAVEPOINT vesk_row_step";
    static const char *const Release = "RELEASE SAVEPOINT vesk_row_step";
    if (PQenterPipelineMode(m_pg) != 1) {
        step.outcome = Step::Lost;
        step.error = serverError(m_pg, nullptr);
        return step;
    }
    m_pgPipeline = true;
    const bool sent = sendPlain(Open, 's') && sendRows(values, 1) && sendPlain(Release, 's');
    const QString sendError = sent ? QString() : serverError(m_pg, nullptr);
    // The three answers in order: the savepoint's, the row's, the release's.
    ExecStatusType status[3] = {PGRES_FATAL_ERROR, PGRES_FATAL_ERROR, PGRES_FATAL_ERROR};
    QString errors[3];
    int answered = 0;
    syncPipeline([&](PGresult *res, char) {
        if (answered < 3) {
            const ExecStatusType st = PQresultStatus(res);
            status[answered] = st;
            if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK)
                errors[answered] = serverError(m_pg, res);
            else if (answered == 1)
                step.changes = QByteArray(PQcmdTuples(res)).toInt();
        }
        ++answered;
    });
    m_pgChanges = step.changes;

    auto ok = [&](int i) { return status[i] == PGRES_COMMAND_OK || status[i] == PGRES_TUPLES_OK; };
    if (!sent || answered < 3 || !ok(0)) {
        step.outcome = Step::Lost;
        step.error = !errors[0].isEmpty() ? errors[0] : !sendError.isEmpty() ? sendError : serverError(m_pg, nullptr);
        return step;
    }
    if (ok(1) && ok(2))
        return step;
    if (!ok(1)) {
        // The row failed, its release was skipped: back to the savepoint,
        // and the transaction goes on as before the row.
        step.error = errors[1];
        step.rowFailed = true;
        for (const char *undo : {"ROLLBACK TO SAVEPOINT vesk_row_step", Release}) {
            const QString undoError = execPlain(undo);
            if (!undoError.isEmpty()) {
                step.outcome = Step::Lost;
                step.error += QStringLiteral("; ") + undoError;
                return step;
            }
        }
        step.outcome = Step::Undone;
        step.changes = 0;
        return step;
    }
    step.outcome = Step::Lost;
    step.error = errors[2];
    return step;
}

namespace {
const char *const BlockOpen = "SAVEPOINT vesk_row_block";
const char *const BlockRelease = "RELEASE SAVEPOINT vesk_row_block";
} // namespace

std::vector<BatchStatement::Step> BatchStatement::runAsSteps(const std::vector<QVariantList> &rows)
{
    std::vector<Step> out(rows.size());
    if (rows.empty())
        return out;
    if (!m_pg || !serverConnectionAlive()) {
        for (Step &step : out) {
            step.outcome = Step::Lost;
            step.error = m_pg ? QStringLiteral("A conexão com o banco de dados foi fechada.")
                              : QStringLiteral("runAsSteps needs a server connection");
        }
        return out;
    }
    m_blockPending = -1;
    if (runStepBlock(rows, 0, int(rows.size()), out))
        releaseBlock(out);
    m_blockPending = -1;
    return out;
}

QString BatchStatement::execPlain(const char *sql)
{
    PGresult *res = PQexec(m_pg, sql);
    const bool ok = res && PQresultStatus(res) == PGRES_COMMAND_OK;
    const QString error = ok ? QString() : serverError(m_pg, res);
    PQclear(res);
    return error;
}

bool BatchStatement::loseSteps(std::vector<Step> &out, int from, const QString &error)
{
    if (m_blockPending >= 0 && m_blockPending < from)
        from = m_blockPending; // its rows were not yet made part of the transaction
    for (std::size_t r = std::size_t(from); r < out.size(); ++r) {
        out[r] = Step();
        out[r].outcome = Step::Lost;
        out[r].error = error;
    }
    return false;
}

bool BatchStatement::releaseBlock(std::vector<Step> &out)
{
    if (m_blockPending < 0)
        return true;
    const QString error = execPlain(BlockRelease);
    if (!error.isEmpty())
        return loseSteps(out, m_blockPending, error);
    m_blockPending = -1;
    return true;
}

bool BatchStatement::runOneStep(const std::vector<QVariantList> &rows, int at, std::vector<Step> &out)
{
    if (!releaseBlock(out))
        return false;
    out[std::size_t(at)] = runAsStep(rows[std::size_t(at)]);
    if (out[std::size_t(at)].outcome != Step::Lost)
        return true;
    return loseSteps(out, at + 1, out[std::size_t(at)].error);
}

// The block's savepoint stays open after its rows are written (a statement
// that kept a row out of many is no failure: only before the release can
// the block still be undone), and is released with the next block's rows
// or at the end.
bool BatchStatement::runStepBlock(const std::vector<QVariantList> &rows, int lo, int hi, std::vector<Step> &out)
{
    if (lo >= hi)
        return true;
    if (hi - lo == 1)
        return runOneStep(rows, lo, out);
    try {
        flush();
        prepareOnServer();
        enterPipeline();
    } catch (const DbError &e) {
        return loseSteps(out, lo, e.message());
    }
    const int per = m_pgRowsPerStatement;
    struct Chunk {
        int first, count;
        bool ok = false;
        int changes = 0;
    };
    std::vector<Chunk> chunks;
    const bool releasing = m_blockPending >= 0;
    bool sent = (!releasing || sendPlain(BlockRelease, 's')) && sendPlain(BlockOpen, 's');
    for (int a = lo; sent && a < hi; a += per) {
        const int n = std::min(per, hi - a);
        QVariantList all;
        all.reserve(qsizetype(n) * rows[std::size_t(a)].size());
        for (int r = a; r < a + n; ++r)
            all += rows[std::size_t(r)];
        sent = sendRows(all, n);
        chunks.push_back({a, n});
    }
    const QString sendError = sent ? QString() : serverError(m_pg, nullptr);

    // The answers in the order sent: the last block's release, the
    // savepoint's, the statements' (with the makings of statements among
    // them).
    int plain = releasing ? 0 : 1;
    std::size_t chunk = 0;
    bool released = !releasing, opened = false;
    QString error;
    syncPipeline([&](PGresult *res, char tag) {
        const ExecStatusType st = PQresultStatus(res);
        const bool ok = st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK;
        if (!ok && st != PGRES_PIPELINE_ABORTED && error.isEmpty())
            error = serverError(m_pg, res);
        if (tag == 's')
            (plain++ == 0 ? released : opened) = ok;
        else if (tag == 'r' && chunk < chunks.size()) {
            chunks[chunk].ok = ok;
            chunks[chunk].changes = ok ? QByteArray(PQcmdTuples(res)).toInt() : 0;
            ++chunk;
        }
    });
    const auto failure = [&] {
        return !error.isEmpty() ? error : !sendError.isEmpty() ? sendError : serverError(m_pg, nullptr);
    };
    if (!released || !opened)
        return loseSteps(out, lo, failure());
    m_blockPending = -1;
    // The first statement that failed, was never run, or kept a row out.
    std::size_t bad = 0;
    while (bad < chunks.size() && chunks[bad].ok && chunks[bad].changes == chunks[bad].count)
        ++bad;
    if (bad == chunks.size() && sent) {
        for (int r = lo; r < hi; ++r) {
            out[std::size_t(r)] = Step();
            out[std::size_t(r)].changes = 1;
        }
        m_pgChanges = 1;
        m_blockPending = lo;
        return true;
    }
    // Back to before the block: the rows before that statement go out
    // again, its rows one step each, and then the rest.
    for (const char *undo : {"ROLLBACK TO SAVEPOINT vesk_row_block", BlockRelease}) {
        const QString undoError = execPlain(undo);
        if (!undoError.isEmpty())
            return loseSteps(out, lo, error.isEmpty() ? undoError : error + QStringLiteral("; ") + undoError);
    }
    const int first = bad < chunks.size() ? chunks[bad].first : chunks.back().first;
    const int count = bad < chunks.size() ? chunks[bad].count : hi - first;
    if (!runStepBlock(rows, lo, first, out))
        return false;
    for (int r = first; r < first + count; ++r)
        if (!runOneStep(rows, r, out))
            return false;
    return runStepBlock(rows, first + count, hi, out);
}

void BatchStatement::runOnServer(const QVariantList &values)
{
    if (!serverConnectionAlive())
        throw DbError(QStringLiteral("A conexão com o banco de dados foi fechada."));
    flush();
    if (seriesOpenElsewhere())
        throw DbError(QStringLiteral("Outra série de linhas ainda está aberta nesta conexão."));
    prepareOnServer();
    const ServerParameters p(values);
    PGresult *res = PQexecPrepared(m_pg, m_pgName.constData(), p.count(), p.params.data(), p.lengths.data(),
                                   p.formats.data(), 0);
    const ExecStatusType status = res ? PQresultStatus(res) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        const QString error = serverError(m_pg, res);
        PQclear(res);
        throw DbError(error);
    }
    m_pgChanges = QByteArray(PQcmdTuples(res)).toInt();
    PQclear(res);
}

void BatchStatement::run(const QVariantList &values)
{
    if (m_pg) {
        runOnServer(values);
        return;
    }
    if (!m_stmt) {
        for (int i = 0; i < values.size(); ++i)
            m_query.bindValue(i, values.at(i));
        if (!m_query.exec())
            throw DbError(m_query.lastError().text());
        return;
    }
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
    for (int i = 0; i < values.size(); ++i)
        bind(i + 1, values.at(i));
    if (sqlite3_step(m_stmt) != SQLITE_DONE) {
        const QString error = QString::fromUtf8(sqlite3_errmsg(m_db));
        sqlite3_reset(m_stmt);
        throw DbError(error);
    }
}

int BatchStatement::changes() const
{
    if (m_pg)
        return m_pgChanges;
    return m_stmt ? sqlite3_changes(m_db) : m_query.numRowsAffected();
}

void BatchStatement::bind(int index, const QVariant &v)
{
    int rc = SQLITE_OK;
    if (isNullValue(v)) {
        rc = sqlite3_bind_null(m_stmt, index);
    } else {
        switch (v.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::Short:
            rc = sqlite3_bind_int(m_stmt, index, v.toInt());
            break;
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            rc = sqlite3_bind_int64(m_stmt, index, v.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(m_stmt, index, v.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray b = v.toByteArray();
            rc = sqlite3_bind_blob(m_stmt, index, b.constData(), int(b.size()), SQLITE_TRANSIENT);
            break;
        }
        default: {
            const QString t = v.toString();
            rc = sqlite3_bind_text16(m_stmt, index, t.utf16(), int(t.size() * sizeof(QChar)), SQLITE_TRANSIENT);
            break;
        }
        }
    }
    if (rc != SQLITE_OK)
        throw DbError(QString::fromUtf8(sqlite3_errmsg(m_db)));
}

} // namespace vesk

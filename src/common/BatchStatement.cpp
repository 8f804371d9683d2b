#include "BatchStatement.h"

#include "common/VeskError.h"

#include <QDateTime>
#include <QSqlDriver>
#include <QSqlError>

#include <sqlite3.h>

#include <atomic>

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

} // namespace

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

BatchStatement::BatchStatement(const QSqlDatabase &db, const QString &sql) : m_query(db)
{
    if (!g_forceQuery.load() && sameSqliteLibrary(db))
        m_db = rawHandle(db);
    if (m_db) {
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &m_stmt, nullptr) != SQLITE_OK)
            throw DbError(QString::fromUtf8(sqlite3_errmsg(m_db)));
    } else if (!m_query.prepare(sql)) {
        throw DbError(m_query.lastError().text());
    }
}

BatchStatement::~BatchStatement()
{
    if (m_stmt)
        sqlite3_finalize(m_stmt);
}

void BatchStatement::run(const QVariantList &values)
{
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

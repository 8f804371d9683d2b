#include "Sql.h"

#include "VeskError.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>

namespace vesk::Sql {

namespace {

QString describe(const QSqlQuery &q, const QString &sql)
{
    QString msg = q.lastError().text().trimmed();
    if (msg.isEmpty())
        msg = QStringLiteral("erro desconhecido");
    return msg + QStringLiteral(" [") + sql.simplified().left(200) + u']';
}

// Connections opened by the application track their own transaction depth,
// since QSqlDatabase does not say whether one is open.
int &depth(const QSqlDatabase &db)
{
    static thread_local QHash<QString, int> depths;
    return depths[db.connectionName()];
}

} // namespace

QSqlQuery exec(const QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw DbError(describe(q, sql));
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec())
        throw DbError(describe(q, sql));
    return q;
}

int execCount(const QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    QSqlQuery q = exec(db, sql, values);
    return q.numRowsAffected();
}

QVariant scalar(const QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    QSqlQuery q = exec(db, sql, values);
    if (!q.next())
        return {};
    return q.value(0);
}

Transaction::Transaction(QSqlDatabase db, bool immediate) : m_db(std::move(db))
{
    int &d = depth(m_db);
    if (d == 0) {
        if (m_db.driverName() == QLatin1String("QSQLITE")) {
            // IMMEDIATE takes the write lock at once: a read-then-write step
            // (a counter, say) cannot interleave with another installation.
            QSqlQuery q(m_db);
            if (!q.exec(immediate ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN")))
                throw DbError(q.lastError().text());
        } else if (!m_db.transaction()) {
            throw DbError(m_db.lastError().text());
        }
        m_owns = true;
    } else {
        // A step inside a larger transaction gets a savepoint, so that its
        // failure undoes only its own writes.
        m_savepoint = QStringLiteral("vesk_sp%1").arg(d);
        QSqlQuery q(m_db);
        if (!q.exec(QStringLiteral("SAVEPOINT ") + m_savepoint))
            throw DbError(q.lastError().text());
    }
    ++d;
}

Transaction::~Transaction()
{
    --depth(m_db);
    if (m_done)
        return;
    QSqlQuery q(m_db);
    if (m_owns) {
        if (m_db.driverName() == QLatin1String("QSQLITE"))
            q.exec(QStringLiteral("ROLLBACK"));
        else
            m_db.rollback();
    } else if (!m_savepoint.isEmpty()) {
        q.exec(QStringLiteral("ROLLBACK TO SAVEPOINT ") + m_savepoint);
        q.exec(QStringLiteral("RELEASE SAVEPOINT ") + m_savepoint);
    }
}

void Transaction::commit()
{
    if (m_done)
        return;
    m_done = true;
    if (!m_owns) {
        if (!m_savepoint.isEmpty()) {
            QSqlQuery q(m_db);
            if (!q.exec(QStringLiteral("RELEASE SAVEPOINT ") + m_savepoint))
                throw DbError(q.lastError().text());
        }
        return;
    }
    if (m_db.driverName() == QLatin1String("QSQLITE")) {
        QSqlQuery q(m_db);
        if (!q.exec(QStringLiteral("COMMIT"))) {
            const QString msg = q.lastError().text();
            q.exec(QStringLiteral("ROLLBACK"));
            throw DbError(msg);
        }
    } else if (!m_db.commit()) {
        const QString msg = m_db.lastError().text();
        m_db.rollback();
        throw DbError(msg);
    }
}

bool isBusy(const QString &message)
{
    return message.contains(QLatin1String("database is locked"), Qt::CaseInsensitive)
        || message.contains(QLatin1String("database is busy"), Qt::CaseInsensitive)
        || message.contains(QLatin1String("database table is locked"), Qt::CaseInsensitive);
}

bool objectExists(const QSqlDatabase &db, const QString &name)
{
    const QStringList tables = db.tables(QSql::AllTables);
    for (const QString &t : tables)
        if (t.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool columnExists(const QSqlDatabase &db, const QString &table, const QString &column)
{
    if (!objectExists(db, table))
        return false;
    const QSqlRecord rec = db.record(table);
    for (int i = 0; i < rec.count(); ++i)
        if (rec.fieldName(i).compare(column, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace vesk::Sql

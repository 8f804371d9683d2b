/*
 * Copies and verifies an installation's tables between a SQLite file and a PostgreSQL database.
 * Tables are matched by upper-case name and columns by case-insensitive name, each column given a
 * Kind that decides how its values are converted (portable) and fingerprinted (canonical).
 * countTable reduces a table to a row count and an order-independent checksum. copy() counts the
 * source, streams its rows into the emptied destination through a batch statement, counts the
 * destination inside the same transaction, and commits only when every pair agrees.
 */
#include "DatabaseCopy.h"

#include "common/BatchStatement.h"

#include "DatabaseSchema.h"
#include "common/DbDateTime.h"
#include "common/Sql.h"
#include "common/VeskError.h"

#include <QMap>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include <xxhash.h>

namespace vesk::DatabaseCopy {

namespace {

// How a column's values are compared across engines.
enum class Kind { Text, Number, DateTime };

struct Column {
    QString name;
    Kind kind = Kind::Text;
};

// The tables that hold the installation's data, by upper-case name, with
// the name the engine gives them. The server's identity table is the
// engine's own bookkeeping, made with the schema.
QMap<QString, QString> tablesOf(const QSqlDatabase &db)
{
    QMap<QString, QString> tables;
    for (const QString &t : db.tables(QSql::Tables)) {
        const QString upper = t.toUpper();
        // SQLite's own tables and the server's identity table are skipped, so neither is counted
        // or copied.
        if (upper.startsWith(QLatin1String("SQLITE_")) || upper == QLatin1String("TPD_ESQUEM"))
            continue;
        tables.insert(upper, t);
    }
    return tables;
}

Kind kindOfDeclared(const QString &declared)
{
    const QString t = declared.toUpper();
    // Dates are tested before the number words, so a declared "DATETIME" is a date-time; a type
    // matching none of the words, an empty declared type included, is text.
    if (t.contains(QLatin1String("TIMESTAMP")) || t.contains(QLatin1String("DATE")))
        return Kind::DateTime;
    for (const char *n : {"INT", "DOUBLE", "REAL", "NUMERIC", "DECIMAL", "FLOAT"})
        if (t.contains(QLatin1String(n)))
            return Kind::Number;
    return Kind::Text;
}

// A file keeps the declared types in its catalogue; the server gives each
// column's own type.
std::vector<Column> columnsOf(const QSqlDatabase &db, const QString &table)
{
    std::vector<Column> columns;
    if (!Sql::onServer(db)) {
        QSqlQuery q = Sql::exec(db, QStringLiteral("SELECT name, type FROM pragma_table_info(?)"), {table});
        while (q.next())
            columns.push_back({q.value(0).toString(), kindOfDeclared(q.value(1).toString())});
        return columns;
    }
    const QSqlRecord rec = Sql::record(db, table);
    for (int i = 0; i < rec.count(); ++i) {
        const int type = rec.field(i).metaType().id();
        Kind kind = Kind::Text;
        // Any other field type, a boolean or a byte array included, counts as text.
        if (type == QMetaType::QDateTime || type == QMetaType::QDate)
            kind = Kind::DateTime;
        else if (type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::Double
                 || type == QMetaType::UInt || type == QMetaType::ULongLong)
            kind = Kind::Number;
        columns.push_back({rec.fieldName(i), kind});
    }
    return columns;
}

// The value as it is written to the other engine: date-times in the stored
// text form, the rest as read.
QVariant portable(const QVariant &v, Kind kind)
{
    if (v.isNull())
        return QVariant();
    if (kind == Kind::DateTime) {
        // A value that reads as a date-time is rewritten in the stored text form whatever its
        // engine returned; one that does not is kept as trimmed text, and blank text becomes NULL.
        const QDateTime dt = DbDateTime::fromValue(v);
        if (dt.isValid())
            return DbDateTime::toText(dt);
        const QString text = v.toString().trimmed();
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
    return v;
}

QByteArray canonical(const QVariant &v, Kind kind)
{
    const QVariant p = portable(v, kind);
    // NULL gets a single byte of its own, so it never hashes like an empty text, which is "T" with
    // nothing after it.
    if (p.isNull())
        return QByteArrayLiteral("\x01");
    if (kind == Kind::Number) {
        bool ok = false;
        const double d = p.toDouble(&ok);
        // Numbers are written with 17 significant digits, so an integer 3 from one engine and a
        // double 3.0 from the other both give "N3".
        if (ok)
            return "N" + QByteArray::number(d, 'g', 17);
    }
    return "T" + p.toString().toUtf8();
}

QString columnList(const std::vector<Column> &columns)
{
    QStringList names;
    for (const Column &c : columns)
        names << c.name;
    return names.join(QStringLiteral(", "));
}

TableCount countTable(const QSqlDatabase &db, const QString &upper, const QString &table,
                      const std::vector<Column> &columns)
{
    TableCount count{upper, 0, 0};
    QSqlQuery q = Sql::exec(db, QStringLiteral("SELECT %1 FROM %2").arg(columnList(columns), table));
    QByteArray row;
    while (q.next()) {
        row.clear();
        for (int i = 0; i < int(columns.size()); ++i) {
            row += canonical(q.value(i), columns[std::size_t(i)].kind);
            // A separator byte after each value keeps neighbouring values from merging, so the
            // values "ab","c" and "a","bc" give different rows.
            row += '\x1f';
        }
        // Adding the row hashes, wrapping around on overflow, makes the checksum the same in any
        // row order.
        count.checksum += XXH3_64bits(row.constData(), std::size_t(row.size()));
        ++count.rows;
    }
    return count;
}

// The columns both sides have, in the destination's order, each with the
// stronger of the two kinds (a server's timestamp over a file's text).
std::vector<Column> sharedColumns(const std::vector<Column> &from, const std::vector<Column> &to)
{
    std::vector<Column> shared;
    for (const Column &d : to) {
        for (const Column &s : from) {
            if (s.name.compare(d.name, Qt::CaseInsensitive) != 0)
                continue;
            Column c{d.name, d.kind};
            // Date-time outranks number, which outranks text, so a file's text column facing a
            // server timestamp is compared as a date-time on both sides.
            if (s.kind == Kind::DateTime || d.kind == Kind::DateTime)
                c.kind = Kind::DateTime;
            else if (s.kind == Kind::Number || d.kind == Kind::Number)
                c.kind = Kind::Number;
            shared.push_back(c);
            break;
        }
    }
    return shared;
}

void checkOurs(const QSqlDatabase &db, const QString &role)
{
    // The version is checked only once the id matched, so a foreign database is reported as
    // foreign rather than by its version.
    if (!DatabaseSchema::hasApplicationId(db))
        throw VeskError(QStringLiteral("O banco de dados de %1 não é um banco de dados do Vesk.").arg(role));
    DatabaseSchema::checkVersion(db);
}

} // namespace

std::vector<TableCount> tableCounts(const QSqlDatabase &db)
{
    std::vector<TableCount> counts;
    const QMap<QString, QString> tables = tablesOf(db);
    for (auto it = tables.cbegin(); it != tables.cend(); ++it)
        counts.push_back(countTable(db, it.key(), it.value(), columnsOf(db, it.value())));
    return counts;
}

std::vector<TableCount> copy(const QSqlDatabase &source, const QSqlDatabase &destination,
                             const std::function<void(const QString &)> &progress)
{
    checkOurs(source, QStringLiteral("origem"));
    // Nothing changes on the source while it is read: its writers wait.
    Sql::Transaction reading(source);
    // The destination is prepared inside its transaction, so a schema applied here is left
    // uncommitted with the rest when the copy fails.
    Sql::Transaction tx(destination);
    if (DatabaseSchema::hasApplicationId(destination)) {
        DatabaseSchema::checkVersion(destination);
        if (Sql::scalar(destination, QStringLiteral("SELECT COUNT(*) FROM TPD_PEDIDO")).toLongLong() > 0)
            throw VeskError(QStringLiteral("O banco de dados de destino já tem pedidos; nada foi copiado."));
    } else if (Sql::onServer(destination)) {
        // Only a server database without the id gets the schema; a file without it is refused by
        // checkOurs, so a file destination must already be one of this system's databases.
        DatabaseSchema::applyTo(destination);
    } else {
        checkOurs(destination, QStringLiteral("destino"));
    }

    const QMap<QString, QString> from = tablesOf(source);
    const QMap<QString, QString> to = tablesOf(destination);
    std::vector<TableCount> expected;
    // The loop follows the destination's tables: a source table the destination lacks is not
    // copied, and a destination table the source lacks is emptied and expected to stay empty.
    for (auto it = to.cbegin(); it != to.cend(); ++it) {
        const QString &upper = it.key();
        const QString &target = it.value();
        if (progress)
            progress(upper);
        Sql::exec(destination, QStringLiteral("DELETE FROM %1").arg(target));
        if (!from.contains(upper)) {
            expected.push_back({upper, 0, 0});
            continue;
        }
        const QString origin = from.value(upper);
        const std::vector<Column> columns = sharedColumns(columnsOf(source, origin), columnsOf(destination, target));
        // A table with no shared column is emptied but left out of the expected counts, so the
        // check below does not read it.
        if (columns.empty())
            continue;
        // The source is counted over the shared columns with the merged kinds, the same columns
        // and kinds used for the destination below.
        expected.push_back(countTable(source, upper, origin, columns));

        QStringList marks;
        for (std::size_t i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        const QString insertSql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                      .arg(target, columnList(columns), marks.join(QStringLiteral(", ")));
        // The rows are a series: on a server they go out without waiting
        // for each answer (a failure stops the copy at the table's end).
        QSqlQuery rows = Sql::exec(source, QStringLiteral("SELECT %1 FROM %2").arg(columnList(columns), origin));
        try {
            BatchStatement insert(destination, insertSql);
            QVariantList values;
            while (rows.next()) {
                values.clear();
                for (int i = 0; i < int(columns.size()); ++i)
                    values << portable(rows.value(i), columns[std::size_t(i)].kind);
                insert.queue(values);
            }
            insert.flush();
        } catch (const DbError &e) {
            // The user sees the translated message; the technical text keeps the failing INSERT
            // statement.
            throw DbError(Sql::userMessage(e.message()), e.message() + QStringLiteral(" [") + insertSql + u']');
        }
    }

    // What arrived, read back inside the same transaction.
    for (const TableCount &want : expected) {
        const QString target = to.value(want.table);
        // For a table the source lacks, the destination's name is used for the source lookup; that
        // table is not counted and must match zero rows.
        const std::vector<Column> columns = sharedColumns(columnsOf(source, from.value(want.table, target)),
                                                          columnsOf(destination, target));
        const TableCount got = from.contains(want.table) ? countTable(destination, want.table, target, columns)
                                                         : TableCount{want.table, 0, 0};
        if (got.rows != want.rows || got.checksum != want.checksum)
            throw VeskError(QStringLiteral("A cópia da tabela %1 não confere (origem: %2 linhas, destino: %3 linhas); "
                                           "nada foi copiado.")
                                .arg(want.table)
                                .arg(want.rows)
                                .arg(got.rows));
    }
    // The destination commits before the source's read transaction ends, and only after every
    // table matched.
    tx.commit();
    reading.commit();
    return expected;
}

} // namespace vesk::DatabaseCopy

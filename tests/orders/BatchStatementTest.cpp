// The batch writer: the direct path into SQLite and the QSqlQuery path it
// falls back to write the same rows, value types included.
#include "common/BatchStatement.h"
#include "common/Sql.h"
#include "common/VeskError.h"
#include "model/OrderRows.h"
#include "support/TestDatabase.h"

#include <QDateTime>
#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace vesk;

namespace {

struct ForcedQueryPath {
    explicit ForcedQueryPath(bool on) { BatchStatement::forceQueryPath(on); }
    ~ForcedQueryPath() { BatchStatement::forceQueryPath(false); }
};

// Writes the same rows through one path and returns what the table holds,
// each value with the type SQLite stored it as.
QStringList writeAndRead(bool forceQuery, bool *direct)
{
    test::TestDatabase t;
    t.exec(QStringLiteral("CREATE TABLE T (K INTEGER PRIMARY KEY, A, B, C, D, E)"));
    ForcedQueryPath force(forceQuery);
    {
        BatchStatement st(t.db(), QStringLiteral("INSERT INTO T (K, A, B, C, D, E) VALUES (?, ?, ?, ?, ?, ?) "
                                                 "ON CONFLICT (K) DO UPDATE SET A = excluded.A, E = excluded.E"));
        *direct = st.direct();
        st.run({1, QStringLiteral("AÇÚCAR ÇÃO"), 2.5, qlonglong(1) << 40, QByteArray("\x00\x01z", 3), QVariant()});
        // A null text is NULL, an empty one is ''; an invalid date-time is NULL.
        st.run({2, QVariant(QMetaType(QMetaType::QString)), true, 0.1 + 0.2, QString(), QStringLiteral("")});
        st.run({5, QDateTime(), QByteArray(), QDate(), QTime(), QByteArray("")});
        st.run({3, QDateTime(QDate(2026, 3, 10), QTime(9, 5)).toString(Qt::ISODate), -7, 1e300, QStringLiteral("x"), 3u});
        st.run({1, QStringLiteral("DE NOVO"), 0, 0, QVariant(), QStringLiteral("ATUALIZADO")}); // the upsert's update
        // A failing row raises and leaves the statement usable.
        EXPECT_THROW(st.run({QStringLiteral("não é número"), 1, 1, 1, 1, 1}), DbError);
        st.run({4, 1, 1, 1, 1, 1});
    }
    QStringList rows;
    QSqlQuery q(t.db());
    q.exec(QStringLiteral("SELECT K, typeof(A), A, typeof(B), B, typeof(C), quote(C), typeof(D), hex(D), typeof(E), E "
                          "FROM T ORDER BY K"));
    while (q.next()) {
        QStringList row;
        for (int i = 0; i < 11; ++i)
            row << q.value(i).toString();
        rows << row.join(u'|');
    }
    return rows;
}

} // namespace

TEST(BatchStatement, QueryPathWritesTheSameRowsAsTheDirectPath)
{
    VESK_SKIP_ON_SERVER("untyped columns and storage classes are SQLite's own");
    bool direct = false;
    const QStringList fast = writeAndRead(false, &direct);
    // The direct path is taken exactly when the driver's SQLite is ours.
    test::TestDatabase probe;
    EXPECT_EQ(direct, BatchStatement::sameSqliteLibrary(probe.db()));

    bool forcedDirect = true;
    const QStringList fallback = writeAndRead(true, &forcedDirect);
    EXPECT_FALSE(forcedDirect);
    ASSERT_EQ(fast.size(), 5);
    EXPECT_EQ(fallback.join(u'\n').toStdString(), fast.join(u'\n').toStdString());
    EXPECT_EQ(fast.first(), QStringLiteral("1|text|DE NOVO|real|2.5|integer|1099511627776|blob|00017A|text|ATUALIZADO"));
    EXPECT_TRUE(fast[1].startsWith(QStringLiteral("2|null||integer|1|real|"))) << fast[1].toStdString();
    EXPECT_TRUE(fast[1].endsWith(QStringLiteral("|null||text|"))) << fast[1].toStdString();
}

// The row writers the engine and the order file reader share: a second row
// of the same key is kept out (a product read twice for one order) or
// replaces the first (the engine saving an item), on both paths; a column
// left out keeps the table's default and an empty text is NULL.
TEST(OrderRows, KeepOrReplaceARowOfTheSameKeyOnBothPaths)
{
    for (const bool forceQuery : {false, true}) {
        SCOPED_TRACE(forceQuery ? "query path" : "direct path");
        test::TestDatabase t;
        ForcedQueryPath force(forceQuery);
        OrderItem item;
        item.ITP_PED_PEDPAL = QStringLiteral("00000000001");
        item.ITP_PRO_IDENTI = 7;
        item.ITP_QTDPED = 2;
        item.ITP_STATUS = QStringLiteral("1");
        item.ITP_VLRLIQ = 5;
        RowWriter<OrderItem> imported = OrderRows::items(
            t.db(), OnKey::Keep,
            OrderRows::only(OrderItem::columns(), {QStringLiteral("ITP_PED_PEDPAL"), QStringLiteral("ITP_PRO_IDENTI"),
                                                   QStringLiteral("ITP_QTDPED"), QStringLiteral("ITP_STATUS"),
                                                   QStringLiteral("ITP_PRO_DESCRI")}));
        EXPECT_TRUE(imported.write(item));
        item.ITP_QTDPED = 9;
        EXPECT_FALSE(imported.write(item));
        auto row = [&t] {
            QSqlQuery q = Sql::exec(t.db(), QStringLiteral(
                "SELECT ITP_QTDPED, ITP_VLRLIQ, ITP_PRO_DESCRI, ITP_STATUS FROM TPD_ITEPED"));
            QStringList values;
            while (q.next())
                for (int i = 0; i < 4; ++i)
                    values << (q.value(i).isNull() ? QStringLiteral("null") : q.value(i).toString());
            return values.join(u'|');
        };
        EXPECT_EQ(row(), QStringLiteral("2|null|null|1"));

        EXPECT_TRUE(OrderRows::items(t.db(), OnKey::Replace).writeOnce(item));
        EXPECT_EQ(row(), QStringLiteral("9|5|null|1"));
        EXPECT_THROW(OrderRows::items(t.db(), OnKey::Fail).writeOnce(item), DbError);
    }
}

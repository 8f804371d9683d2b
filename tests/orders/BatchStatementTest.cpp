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

// On a server the batch writer prepares its statement through the client
// library and sends the rows as parameters: the rows stored are those Qt's
// driver stores, value by value (texts with quotes and question marks, the
// exact real number, nulls and empty texts, bytes, date-times written as
// text).
TEST(BatchStatement, ServerPathWritesWhatTheDriverWrites)
{
    if (!test::TestDatabase::onServer())
        GTEST_SKIP() << "the server's own path";
    auto writeAndRead = [](bool forceQuery, bool *prepared) {
        test::TestDatabase t;
        t.exec(QStringLiteral("CREATE TABLE T (K INTEGER PRIMARY KEY, A VARCHAR(40), B DOUBLE PRECISION, C BIGINT, "
                              "D BYTEA, E VARCHAR(30))"));
        ForcedQueryPath force(forceQuery);
        {
            BatchStatement st(t.db(), QStringLiteral("INSERT INTO T (K, A, B, C, D, E) VALUES (?, ?, ?, ?, ?, ?) "
                                                     "ON CONFLICT (K) DO UPDATE SET A = excluded.A, E = excluded.E"));
            *prepared = st.preparedOnServer();
            st.run({1, QStringLiteral("D'ÁGUA ? 'x'"), 2.5, qlonglong(1) << 40, QByteArray("\x00\x01z", 3), QVariant()});
            st.run({2, QVariant(QMetaType(QMetaType::QString)), 0.1 + 0.2, -7, QByteArray(), QStringLiteral("")});
            st.run({3, QDateTime(), 1e300, 0, QVariant(), QDateTime(QDate(2026, 3, 10), QTime(9, 5)).toString(Qt::ISODate)});
            st.run({1, QStringLiteral("DE NOVO"), 0, 0, QVariant(), QStringLiteral("ATUALIZADO")});
            EXPECT_EQ(st.changes(), 1);
            EXPECT_THROW(st.run({QStringLiteral("não é número"), 1, 1, 1, QVariant(), 1}), DbError);
        }
        // A plain insert queued as a series: on the server a bulk load,
        // whose text carries tabs, line ends and backslashes of its own.
        t.exec(QStringLiteral("CREATE TABLE L (K INTEGER, A VARCHAR(40), B DOUBLE PRECISION, D BYTEA, E TIMESTAMP)"));
        {
            Sql::Transaction tx(t.db());
            BatchStatement load(t.db(), QStringLiteral("INSERT INTO L (K, A, B, D, E) VALUES (?, ?, ?, ?, ?)"));
            load.queue({1, QStringLiteral("a\tb\nc\\d\re \\N"), 0.1, QByteArray("\x00\t\\", 3),
                        QDateTime(QDate(2026, 3, 10), QTime(9, 5, 1, 250))});
            load.queue({2, QVariant(), -1e-300, QVariant(), QVariant()});
            load.queue({3, QStringLiteral("Ç'?\"\\N"), 1e300, QByteArray(""), QDateTime()});
            load.flush();
            tx.commit();
        }
        return t.list(QStringLiteral("SELECT CONCAT_WS('|', K, COALESCE(A, 'null'), B::text, C, "
                                     "COALESCE(encode(D, 'hex'), 'null'), COALESCE(E, 'null')) FROM T ORDER BY K"))
            + u'/'
            + t.list(QStringLiteral("SELECT CONCAT_WS('|', K, COALESCE(A, 'null'), B::text, "
                                    "COALESCE(encode(D, 'hex'), 'null'), COALESCE(E::text, 'null')) FROM L ORDER BY K"));
    };
    bool prepared = false;
    const QString fast = writeAndRead(false, &prepared);
    EXPECT_TRUE(prepared);
    bool viaDriver = true;
    const QString driver = writeAndRead(true, &viaDriver);
    EXPECT_FALSE(viaDriver);
    EXPECT_EQ(fast.toStdString(), driver.toStdString());
    EXPECT_EQ(fast, QStringLiteral("1|DE NOVO|2.5|1099511627776|00017a|ATUALIZADO,"
                                   "2|null|0.30000000000000004|-7|null|,"
                                   "3|null|1e+300|0|null|2026-03-10T09:05:00/"
                                   "1|a\tb\nc\\d\re \\N|0.1|00095c|2026-03-10 09:05:01.25,"
                                   "2|null|-1e-300|null|null,"
                                   "3|Ç'?\"\\N|1e+300||null"));
}

// Rows queued as a series (the whole order's items and discounts) go out
// without waiting for each answer on a server and are run at once
// elsewhere; either way a failed row throws by the end of the series, the
// transaction around it is undone whole, and the connection works on, also
// when the writer goes away with rows still unanswered.
TEST(BatchStatement, AQueuedSeriesThatFailsIsUndoneAndTheConnectionWorksOn)
{
    test::TestDatabase t;
    t.exec(QStringLiteral("CREATE TABLE T (K INTEGER PRIMARY KEY, A VARCHAR(10))"));
    const QString insert = QStringLiteral("INSERT INTO T (K, A) VALUES (?, ?)");
    {
        Sql::Transaction tx(t.db());
        BatchStatement st(t.db(), insert);
        for (int k = 1; k <= BatchStatement::QueueLimit + 10; ++k)
            st.queue({k, QStringLiteral("R%1").arg(k)});
        st.flush();
        tx.commit();
    }
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), BatchStatement::QueueLimit + 10);
    // Each row's values with its row, in the blocks and in the rest after them.
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT COUNT(*) FROM T WHERE A = 'R' || CAST(K AS TEXT)")).toInt(),
              BatchStatement::QueueLimit + 10);

    for (const bool flushed : {true, false}) {
        SCOPED_TRACE(flushed ? "flushed" : "left unanswered");
        bool thrown = false;
        try {
            Sql::Transaction tx(t.db());
            BatchStatement st(t.db(), insert);
            st.queue({5000, QStringLiteral("NOVO")});
            st.queue({7, QStringLiteral("REPETIDO")}); // the key is taken
            st.queue({5001, QStringLiteral("DEPOIS")});
            if (flushed)
                st.flush();
            else
                throw DbError(QStringLiteral("falha no meio da série"));
            tx.commit();
        } catch (const DbError &) {
            thrown = true;
        }
        EXPECT_TRUE(thrown);
        EXPECT_EQ(t.scalar(QStringLiteral("SELECT COUNT(*) FROM T WHERE K >= 5000")).toInt(), 0);
        t.exec(QStringLiteral("INSERT INTO T (K, A) VALUES (9000, 'OK')"));
        EXPECT_EQ(t.scalar(QStringLiteral("SELECT A FROM T WHERE K = 9000")).toString(), QStringLiteral("OK"));
        t.exec(QStringLiteral("DELETE FROM T WHERE K = 9000"));
    }

    // One series at a time on a connection: another statement's row waits
    // for the open series to be flushed, refused meanwhile on a server.
    BatchStatement first(t.db(), insert);
    BatchStatement second(t.db(), insert);
    first.queue({6000, QStringLiteral("A")});
    if (test::TestDatabase::onServer()) {
        EXPECT_THROW(second.queue({6001, QStringLiteral("B")}), DbError);
    }
    first.flush();
    second.queue({6002, QStringLiteral("C")});
    second.flush();
    EXPECT_EQ(t.list(QStringLiteral("SELECT A FROM T WHERE K >= 6000 ORDER BY K")),
              QStringLiteral("A,C"));
}

// A statement kept after its connection was closed: the session and its
// prepared statement are gone, so a row fails as an error and the statement
// goes away without touching the closed connection.
TEST(BatchStatement, AStatementOutlivingItsServerConnectionFailsCleanly)
{
    if (!test::TestDatabase::onServer())
        GTEST_SKIP() << "the server's own path";
    test::TestDatabase t;
    t.exec(QStringLiteral("CREATE TABLE T (K INTEGER PRIMARY KEY)"));
    BatchStatement st(t.db(), QStringLiteral("INSERT INTO T (K) VALUES (?)"));
    st.queue({1});
    t.close();
    EXPECT_THROW(st.run({2}), DbError);
    EXPECT_THROW(st.queue({3}), DbError);
    EXPECT_EQ(st.runAsStep({4}).outcome, BatchStatement::Step::Lost);
}

// Rows run as steps of their own, sent together: each row's outcome is the
// one it has sent alone (written, kept out by its key, or failed and undone
// alone), across statements of many rows and after a block was undone; a
// step that cannot be opened loses the rest.
TEST(BatchStatement, RowsSentTogetherAsStepsEachKeepTheirOwnOutcome)
{
    if (!test::TestDatabase::onServer())
        GTEST_SKIP() << "the server's own path";
    test::TestDatabase t;
    t.exec(QStringLiteral("CREATE TABLE T (K INTEGER PRIMARY KEY, A VARCHAR(4))"));
    const QString insert = QStringLiteral("INSERT INTO T (K, A) VALUES (?, ?) ON CONFLICT (K) DO NOTHING");
    BatchStatement st(t.db(), insert);
    std::vector<QVariantList> rows;
    for (int k = 1; k <= 350; ++k)
        rows.push_back({k, QStringLiteral("R")});
    rows[120] = {120, QStringLiteral("DUP")};     // the key of the row before it
    rows[250] = {251, QStringLiteral("LONGO")};   // too long for the column
    rows[340] = {10, QStringLiteral("DUP")};      // a key of the first block
    {
        Sql::Transaction tx(t.db());
        const auto steps = st.runAsSteps(rows);
        ASSERT_EQ(steps.size(), rows.size());
        for (std::size_t i = 0; i < steps.size(); ++i) {
            SCOPED_TRACE(i);
            if (i == 250) {
                EXPECT_EQ(steps[i].outcome, BatchStatement::Step::Undone);
                EXPECT_TRUE(steps[i].rowFailed);
                EXPECT_FALSE(steps[i].error.isEmpty());
                continue;
            }
            EXPECT_EQ(steps[i].outcome, BatchStatement::Step::Done) << steps[i].error.toStdString();
            EXPECT_EQ(steps[i].changes, (i == 120 || i == 340) ? 0 : 1);
        }
        tx.commit();
    }
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), 347);
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT COUNT(*) FROM T WHERE A <> 'R'")).toInt(), 0);
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT COUNT(*) FROM T WHERE K IN (121, 251, 341)")).toInt(), 0);

    // Outside a transaction no step can be opened: every row is lost.
    const auto lost = st.runAsSteps({{1000, QStringLiteral("X")}, {1001, QStringLiteral("Y")}});
    for (const auto &step : lost)
        EXPECT_EQ(step.outcome, BatchStatement::Step::Lost);
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT COUNT(*) FROM T WHERE K >= 1000")).toInt(), 0);
    // The statement and its connection work on.
    Sql::Transaction tx(t.db());
    st.queue({2000, QStringLiteral("OK")});
    st.flush();
    tx.commit();
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT A FROM T WHERE K = 2000")).toString(), QStringLiteral("OK"));
}

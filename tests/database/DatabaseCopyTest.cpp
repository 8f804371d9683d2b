#include "common/DbDateTime.h"
#include "common/Sql.h"
#include "common/VeskError.h"
#include "database/DatabaseCopy.h"
#include "database/DatabaseSchema.h"
#include "support/TestDatabase.h"

#include <QSqlDatabase>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vesk;

namespace {

void fill(test::TestDatabase &t)
{
    t.exec("INSERT INTO TPD_PEDIDO (PED_PEDPAL, PED_STATUS, PED_DATINI, PED_DATFIM, PED_TOTLIQ, PED_QTDITE, PED_OBSNOT) "
           "VALUES ('00000000007', '2', ?, NULL, 1234.5678, 3, '')",
           {"2026-05-04 10:11:12"});
    t.exec("INSERT INTO TPD_ITEPED (ITP_PED_PEDPAL, ITP_PRO_IDENTI, ITP_QTDPED, ITP_VLRLIQ, ITP_PRO_DESCRI) "
           "VALUES ('00000000007', 42, 2, 0.1, 'DIPIRONA 500MG ção')");
    t.exec("INSERT INTO TPD_CLIENT (CLI_IDENTI, CLI_CODEXT, CLI_RAZSOC, CLI_DATCAD) VALUES (1, '001', 'LOJA', ?)",
           {"2025-01-02 00:00:00"});
}

} // namespace

// A file to this run's engine and back (on the test server: file -> server
// -> file; otherwise file -> file): every table arrives with the same rows,
// and a destination that holds orders is refused without a write.
TEST(DatabaseCopy, AnInstallationMovesAndComesBackWithTheSameRows)
{
    test::TestDatabase origin;
    fill(origin);
    const auto before = DatabaseCopy::tableCounts(origin.db());

    QTemporaryDir dir;
    const QString file = dir.filePath("copia.db");
    DatabaseSchema::createDatabase(file);
    const QString name = QStringLiteral("copy-test-file");
    {
        QSqlDatabase copy = DatabaseAddress::parse(file).open(name);
        const auto copied = DatabaseCopy::copy(origin.db(), copy);
        EXPECT_TRUE(copied == before);
        EXPECT_TRUE(DatabaseCopy::tableCounts(copy) == before);
        EXPECT_EQ(DbDateTime::toText(DbDateTime::fromValue(
                      Sql::scalar(copy, "SELECT PED_DATINI FROM TPD_PEDIDO WHERE PED_PEDPAL = '00000000007'"))),
                  "2026-05-04 10:11:12");
        EXPECT_DOUBLE_EQ(Sql::scalar(copy, "SELECT PED_TOTLIQ FROM TPD_PEDIDO").toDouble(), 1234.5678);
        EXPECT_TRUE(Sql::scalar(copy, "SELECT PED_DATFIM FROM TPD_PEDIDO").isNull());

        test::TestDatabase back;
        DatabaseCopy::copy(copy, back.db());
        EXPECT_TRUE(DatabaseCopy::tableCounts(back.db()) == before);
        EXPECT_EQ(Sql::scalar(back.db(), "SELECT ITP_PRO_DESCRI FROM TPD_ITEPED").toString(), "DIPIRONA 500MG ção");

        // Orders there already: nothing is touched.
        Sql::exec(copy, "UPDATE TPD_CLIENT SET CLI_RAZSOC = 'MUDOU'");
        const auto held = DatabaseCopy::tableCounts(copy);
        try {
            DatabaseCopy::copy(origin.db(), copy);
            ADD_FAILURE() << "copied over a database with orders";
        } catch (const VeskError &e) {
            EXPECT_TRUE(e.message().contains("já tem pedidos")) << e.message().toStdString();
        }
        EXPECT_TRUE(DatabaseCopy::tableCounts(copy) == held);
        copy.close();
    }
    QSqlDatabase::removeDatabase(name);
}

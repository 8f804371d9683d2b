#include "OrderFixture.h"

#include "common/Sql.h"
#include "database/DatabaseSchema.h"
#include "orders/ProductList.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

using namespace vesk;
using vesk::test::OrderFixture;

namespace {

std::set<int> visibleProducts(TdmPedido &e)
{
    std::set<int> ids;
    const ProductList *list = e.qryItePedCache();
    if (!list)
        return ids;
    for (int index : list->visibleRows())
        ids.insert(list->record(index).ITP_PRO_IDENTI);
    return ids;
}

int rowOf(TdmPedido &e, int productId)
{
    return e.qryItePedCache()->indexOfProduct(productId);
}

// Products beside the fixture's: 400 deleted from the catalogue, 500 of
// the automatic filter "X", 600 of supplier 3.
void addCatalogue(OrderFixture &f)
{
    f.data.exec("INSERT INTO TPD_PRODUT (PRO_IDENTI, PRO_CODEXT, PRO_DESCRI, PRO_EMBVEN, PRO_SITPRO, PRO_SITREG, PRO_FILAUT, "
                "PRO_FOR_IDENTI) VALUES "
                "(400, 'P400', 'Apagado', 'UN', 'A;A;A', 'D', NULL, 1), "
                "(500, 'P500', 'Filtrado', 'UN', 'A;A;A', NULL, 'X', 1), "
                "(600, 'P600', 'Outro fornecedor', 'UN', 'A;A;A', NULL, NULL, 3)");
}

} // namespace

TEST(ProductList, BuildingKeepsTheSellableCatalogueAndFiltersByUnitStoreAndOperator)
{
    struct Case {
        const char *why;
        bool showInactive;
        const char *storeFilter;
        const char *installType;
        std::set<int> expected;
    };
    const Case cases[] = {
        // Deleted products are never listed; 300 is "S" in the logistic
        // unit's column (2) and hidden.
        {"plain", false, nullptr, "1", {100, 200, 500, 600}},
        {"inactive shown", true, nullptr, "1", {100, 200, 300, 500, 600}},
        // A store with an automatic filter sees only its products.
        {"store filter", false, "X", "1", {500}},
        // An operator lists only the suppliers it represents (1).
        {"operator", false, nullptr, "3", {100, 500}},
    };
    for (const Case &c : cases) {
        OrderFixture f;
        addCatalogue(f);
        f.data.exec("INSERT INTO TPD_OPLFOR (OFO_FOR_IDENTI, OFO_OPL_IDENTI) VALUES (1, 9)");
        if (c.storeFilter)
            f.data.exec("UPDATE TPD_CLIENT SET CLI_FILAUT = ?", {c.storeFilter});
        f.global.ShowInactive = c.showInactive;
        f.global.InstallType = c.installType;
        f.engine().CreateOrder(1);
        EXPECT_EQ(visibleProducts(f.engine()), c.expected) << c.why;
        EXPECT_EQ(f.engine().UnitFilter(), c.showInactive ? "" : "PRO_SITP2 <> 'S' ") << c.why;
    }
}

TEST(ProductList, RowsAreInDescriptionOrderAndPricedWhenShown)
{
    OrderFixture f;
    TdmPedido &e = f.engine();
    e.CreateOrder(1);
    const ProductList *list = e.qryItePedCache();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->rowCount(), 3);
    EXPECT_EQ(list->text(list->record(0).ITP_PRO_DESCRI), "Produto 100");
    EXPECT_EQ(list->record(0).INDEX, 0);
    EXPECT_EQ(list->record(2).PRO_SITP[1], 'S');

    const int row = rowOf(e, 100);
    EXPECT_EQ(list->cachedPrices(row), nullptr);
    const OrderItem shown = e.ShowListRow(row);
    EXPECT_DOUBLE_EQ(shown.ITP_VLRTAB, 10.0);
    EXPECT_EQ(shown.ITP_PRO_CODEXT, "P100");
    EXPECT_NE(list->cachedPrices(row), nullptr);
}

TEST(ProductList, QuantitiesFollowTheItemsBothWays)
{
    OrderFixture f;
    TdmPedido &e = f.engine();
    e.CreateOrder(1);
    // Typed beside the row: the item appears.
    ASSERT_TRUE(e.SetListQuantity(rowOf(e, 100), 3));
    ASSERT_NE(e.findItem(100), nullptr);
    EXPECT_DOUBLE_EQ(e.findItem(100)->ITP_QTDPED, 3);
    EXPECT_DOUBLE_EQ(e.ShowListRow(rowOf(e, 100)).ITP_QTDPED, 3);
    // Typed in the item grid: the row follows.
    ASSERT_TRUE(f.addItem(200, 2));
    EXPECT_DOUBLE_EQ(e.qryItePedCache()->state(rowOf(e, 200)).ITP_QTDPED, 2);
    EXPECT_EQ(e.qryItePedCache()->cachedPrices(rowOf(e, 200)), nullptr);
    ASSERT_TRUE(e.DeleteItem(200));
    EXPECT_DOUBLE_EQ(e.qryItePedCache()->state(rowOf(e, 200)).ITP_QTDPED, 0);
    // 0 beside the row deletes the item.
    ASSERT_TRUE(e.SetListQuantity(rowOf(e, 100), 0));
    EXPECT_EQ(e.findItem(100), nullptr);
    EXPECT_DOUBLE_EQ(e.qryItePedCache()->state(rowOf(e, 100)).ITP_QTDPED, 0);

    // Opening a stored order copies its quantities into a fresh list.
    ASSERT_TRUE(f.addItem(100, 4));
    const QString number = e.qryPedido.PED_PEDPAL;
    e.OpenOrder(number, false);
    EXPECT_DOUBLE_EQ(e.qryItePedCache()->state(rowOf(e, 100)).ITP_QTDPED, 4);
    EXPECT_DOUBLE_EQ(e.qryItePedCache()->state(rowOf(e, 200)).ITP_QTDPED, 0);
}

TEST(ProductList, CacheFileIsReusedForTheSameCatalogueAndRebuiltWhenStaleDamagedOrForeign)
{
    OrderFixture f;
    QTemporaryDir cache;
    f.global.CacheDir = cache.path() + "/";
    f.data.exec("UPDATE TPD_SISTEM SET SIS_DATATU = '2026-12-01 08:00:00'");
    const QString file = f.global.CacheDir + "CACHE.DAT";
    auto descriptionShown = [&f]() {
        TdmPedido engine(f.data.db(), f.global, f.ui);
        engine.CreateOrder(1);
        const ProductList *list = engine.qryItePedCache();
        return list->text(list->record(list->indexOfProduct(100)).ITP_PRO_DESCRI);
    };
    EXPECT_EQ(descriptionShown(), "Produto 100");
    ASSERT_TRUE(QFile::exists(file));

    // Same catalogue date: the file stands for the catalogue (the changed
    // description proves the list came from the file).
    f.data.exec("UPDATE TPD_PRODUT SET PRO_DESCRI = 'Produto cem' WHERE PRO_IDENTI = 100");
    EXPECT_EQ(descriptionShown(), "Produto 100");

    // A damaged file: one byte changed in the middle.
    {
        QFile damaged(file);
        ASSERT_TRUE(damaged.open(QIODevice::ReadWrite));
        damaged.seek(damaged.size() / 2);
        char c = 0;
        damaged.getChar(&c);
        damaged.seek(damaged.size() / 2);
        damaged.putChar(char(c ^ 0x20));
    }
    EXPECT_EQ(descriptionShown(), "Produto cem");
    QString why;
    ProductListStamp stamp;
    EXPECT_EQ(ProductList::load(file, stamp, &why), nullptr);
    EXPECT_EQ(why, "stale"); // written again, for the catalogue of that date

    // A foreign file, and a file cut short.
    f.data.exec("UPDATE TPD_PRODUT SET PRO_DESCRI = 'Produto C' WHERE PRO_IDENTI = 100");
    {
        QFile foreign(file);
        ASSERT_TRUE(foreign.open(QIODevice::WriteOnly | QIODevice::Truncate));
        foreign.write("not a product list at all, but long enough to hold a header of sixty-four bytes");
    }
    EXPECT_EQ(descriptionShown(), "Produto C");
    {
        QFile cut(file);
        ASSERT_TRUE(cut.resize(cut.size() - 3));
    }
    f.data.exec("UPDATE TPD_PRODUT SET PRO_DESCRI = 'Produto D' WHERE PRO_IDENTI = 100");
    EXPECT_EQ(descriptionShown(), "Produto D");

    // A file of the previous format (version 3, at byte 12 of the header)
    // is built again once, in the current format, and then used.
    {
        QFile older(file);
        ASSERT_TRUE(older.open(QIODevice::ReadWrite));
        older.seek(12);
        const quint32 three = 3;
        older.write(reinterpret_cast<const char *>(&three), 4);
    }
    f.data.exec("UPDATE TPD_PRODUT SET PRO_DESCRI = 'Produto D2' WHERE PRO_IDENTI = 100");
    EXPECT_EQ(descriptionShown(), "Produto D2");
    {
        QFile rebuilt(file);
        ASSERT_TRUE(rebuilt.open(QIODevice::ReadOnly));
        rebuilt.seek(12);
        quint32 version = 0;
        rebuilt.read(reinterpret_cast<char *>(&version), 4);
        EXPECT_EQ(version, 4u);
    }
    f.data.exec("UPDATE TPD_PRODUT SET PRO_DESCRI = 'Produto D' WHERE PRO_IDENTI = 100");
    EXPECT_EQ(descriptionShown(), "Produto D2");

    // A data update moves the catalogue date: the file is stale.
    f.data.exec("UPDATE TPD_PRODUT SET PRO_DESCRI = 'Produto E' WHERE PRO_IDENTI = 100");
    EXPECT_EQ(descriptionShown(), "Produto D2");
    f.data.exec("UPDATE TPD_SISTEM SET SIS_DATATU = '2026-12-02 08:00:00'");
    EXPECT_EQ(descriptionShown(), "Produto E");
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(cache.path()).entryList(QDir::Files), QStringList{"CACHE.DAT"});

    // One engine that reloads again and again sees the date move as well.
    TdmPedido engine(f.data.db(), f.global, f.ui);
    engine.CreateOrder(1);
    auto shown = [&engine]() {
        engine.ReloadProductList();
        const ProductList *list = engine.qryItePedCache();
        return list->text(list->record(list->indexOfProduct(100)).ITP_PRO_DESCRI);
    };
    EXPECT_EQ(shown(), "Produto E");
    f.data.exec("UPDATE TPD_PRODUT SET PRO_DESCRI = 'Produto F' WHERE PRO_IDENTI = 100");
    EXPECT_EQ(shown(), "Produto E");
    f.data.exec("UPDATE TPD_SISTEM SET SIS_DATATU = '2026-12-03 08:00:00'");
    EXPECT_EQ(shown(), "Produto F");
    f.data.exec("UPDATE TPD_PRODUT SET PRO_DESCRI = 'Produto G' WHERE PRO_IDENTI = 100");
    f.data.exec("UPDATE TPD_SISTEM SET SIS_DATATU = NULL");
    EXPECT_EQ(shown(), "Produto G");
}

TEST(ProductList, CacheFileOfAnotherDatabaseSharingTheFolderIsRebuilt)
{
    // Two databases with the same catalogue date, installation type and
    // options, and one cache folder; the same product has another name in each.
    QTemporaryDir cache;
    OrderFixture a, b;
    for (OrderFixture *f : {&a, &b}) {
        f->global.CacheDir = cache.path() + "/";
        f->data.exec("UPDATE TPD_SISTEM SET SIS_DATATU = '2026-12-01 08:00:00'");
    }
    b.data.exec("UPDATE TPD_PRODUT SET PRO_DESCRI = 'Produto cem' WHERE PRO_IDENTI = 100");
    auto descriptionShown = [](OrderFixture &f) {
        TdmPedido engine(f.data.db(), f.global, f.ui);
        engine.CreateOrder(1);
        const ProductList *list = engine.qryItePedCache();
        return list->text(list->record(list->indexOfProduct(100)).ITP_PRO_DESCRI);
    };
    EXPECT_EQ(descriptionShown(a), "Produto 100");
    EXPECT_EQ(descriptionShown(b), "Produto cem");
    EXPECT_EQ(descriptionShown(a), "Produto 100");

    // Each database has its own id, made once; its own file is still reused.
    const QString idA = DatabaseSchema::identity(a.data.db());
    EXPECT_FALSE(idA.isEmpty());
    EXPECT_NE(idA, DatabaseSchema::identity(b.data.db()));
    EXPECT_EQ(DatabaseSchema::identity(a.data.db()), idA);
    a.data.exec("UPDATE TPD_PRODUT SET PRO_DESCRI = 'Produto C' WHERE PRO_IDENTI = 100");
    EXPECT_EQ(descriptionShown(a), "Produto 100");

    // A database of before the id (none kept) gets one at its first list,
    // and a file made without it is not taken for its own.
    a.data.exec("DELETE FROM TPD_DETPAR WHERE CPA_CPA_IDENTI = ?", {QString::fromLatin1(DatabaseSchema::IdentityGroup)});
    EXPECT_EQ(descriptionShown(a), "Produto C");
    const QString newA = DatabaseSchema::identity(a.data.db());
    EXPECT_FALSE(newA.isEmpty());
    EXPECT_NE(newA, idA);

    // A read-only station of a database without an id cannot make one: it
    // neither takes the folder's file nor replaces it.
    b.data.exec("DELETE FROM TPD_DETPAR WHERE CPA_CPA_IDENTI = ?", {QString::fromLatin1(DatabaseSchema::IdentityGroup)});
    {
        QSqlDatabase reader;
        if (test::TestDatabase::onServer()) {
            reader = b.data.openAnother("read-only-station");
            Sql::exec(reader, "SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY");
        } else {
            reader = QSqlDatabase::addDatabase("QSQLITE", "read-only-station");
            reader.setDatabaseName(b.data.path());
            reader.setConnectOptions("QSQLITE_OPEN_READONLY");
        }
        ASSERT_TRUE(reader.isOpen() || reader.open());
        EXPECT_TRUE(DatabaseSchema::identity(reader).isEmpty());
        TdmPedido engine(reader, b.global, b.ui);
        engine.BuildProductList();
        const ProductList *list = engine.qryItePedCache();
        EXPECT_EQ(list->text(list->record(list->indexOfProduct(100)).ITP_PRO_DESCRI), "Produto cem");
    }
    QSqlDatabase::removeDatabase("read-only-station");
    EXPECT_EQ(descriptionShown(a), "Produto C"); // its own file, untouched
}

TEST(ProductList, SearchFindsByBarcodeDescriptionOrCodeWithTheTextTakenLiterally)
{
    OrderFixture f;
    QTemporaryDir cache;
    f.global.CacheDir = cache.path() + "/";
    f.data.exec("INSERT INTO TPD_CODBAR (BAR_CODBAR, BAR_PRO_IDENTI) VALUES ('7890001', 100), ('7890002', 200), "
                "('7890003', 200)");
    TdmPedido &e = f.engine();
    e.CreateOrder(1);
    ASSERT_TRUE(f.addItem(200, 5));
    struct Case {
        const char *text;
        std::set<int> expected;
    };
    const Case cases[] = {
        {"0001", {100}},             // only through a barcode
        {"produto", {100, 200}},     // 300 has no barcode; 200 once for its two barcodes
        {"P200", {200}},             // the code, whole
        {"%", {}},                   // a wildcard typed is a plain character
        {"' OR 1=1 --", {}},         // and so is a quote
    };
    for (const Case &c : cases) {
        e.SearchProductList(c.text);
        EXPECT_EQ(visibleProducts(e), c.expected) << c.text;
        EXPECT_EQ(e.qryItePedCache()->rowCount(), int(c.expected.size())) << c.text;
    }
    e.SearchProductList("produto");
    EXPECT_DOUBLE_EQ(e.qryItePedCache()->state(rowOf(e, 200)).ITP_QTDPED, 5);
    EXPECT_TRUE(QFile::exists(f.global.CacheDir + "CACHEFILTER.DAT"));
    EXPECT_TRUE(QFile::exists(f.global.CacheDir + "CACHEORDER.DAT"));
    e.ReloadProductList();
    EXPECT_EQ(e.qryItePedCache()->rowCount(), 3);
    e.DiscardSearchCaches();
    EXPECT_FALSE(QFile::exists(f.global.CacheDir + "CACHEFILTER.DAT"));
    EXPECT_FALSE(QFile::exists(f.global.CacheDir + "CACHEORDER.DAT"));
}

TEST(ProductList, TheWholeListIsReadWithEveryFilterOffAndTheFiltersComeBack)
{
    // The store sees only its automatic filter's product (500); the unit
    // hides 300. The product file still gets every row, priced.
    OrderFixture f;
    addCatalogue(f);
    f.data.exec("UPDATE TPD_CLIENT SET CLI_FILAUT = 'X'");
    TdmPedido &e = f.engine();
    e.CreateOrder(1);
    ASSERT_EQ(visibleProducts(e), std::set<int>{500});
    std::vector<std::pair<int, int>> progress;
    const QList<OrderItem> rows = e.ShowWholeList([&](int done, int total) { progress.emplace_back(done, total); });
    std::set<int> read;
    for (const OrderItem &row : rows)
        read.insert(row.ITP_PRO_IDENTI);
    EXPECT_EQ(read, (std::set<int>{100, 200, 300, 500, 600}));
    for (const OrderItem &row : rows) {
        if (row.ITP_PRO_IDENTI == 100) {
            EXPECT_DOUBLE_EQ(row.ITP_VLRLIQ, 10.0);
        }
    }
    EXPECT_EQ(progress.back(), std::make_pair(5, 5));
    EXPECT_EQ(visibleProducts(e), std::set<int>{500});
}

TEST(ProductList, MethodsDecideThePromotionAndLaunchFilters)
{
    OrderFixture f;
    f.data.exec("INSERT INTO TPD_METDES (MDE_IDENTI, MDE_SEQUEN, MDE_TIPMET, MDE_SITREG, MDE_DATFIM) VALUES "
                "('M1', 1, 'P', NULL, NULL), ('M2', 2, 'P', 'D', NULL), ('M3', 3, 'L', NULL, NULL), "
                "('M4', 4, 'P', NULL, '2020-01-01 00:00:00')");
    f.data.exec("INSERT INTO TPD_METPRO (MPR_MDE_IDENTI, MPR_PROD01, MPR_PROD02, MPR_PROD03) VALUES "
                "('M1', 200, 0, 100), ('M3', 100, 0, 0)");
    TdmPedido &e = f.engine();
    e.CreateOrder(1);
    ASSERT_EQ(e.methodLog.size(), 4); // three methods and the time taken
    EXPECT_EQ(e.methodLog.at(0), "Método:     M1 Situação: VALIDO Motivo: ");
    EXPECT_EQ(e.methodLog.at(1), "Método:     M2 Situação: INVALIDO Motivo: DELETADO");
    EXPECT_TRUE(e.methodLog.at(2).startsWith("Método:     M3 Situação: VALIDO"));
    EXPECT_TRUE(e.PromotionFilterAvailable);
    EXPECT_TRUE(e.LaunchFilterAvailable);

    // 100 comes after the 0 that ends M1's row.
    e.SwitchPromotionFilter();
    EXPECT_TRUE(e.PromotionFilterOn);
    EXPECT_EQ(visibleProducts(e), std::set<int>{200});
    e.SwitchPromotionFilter();
    EXPECT_EQ(visibleProducts(e), (std::set<int>{100, 200}));
    e.SwitchLaunchFilter();
    EXPECT_EQ(visibleProducts(e), std::set<int>{100});
    e.SwitchLaunchFilter();

    // A method the restrictions refuse is logged with their reason.
    e.MethodRestriction = [](const DiscountMethodRow &m, const PricingContext &) {
        return m.MDE_IDENTI == "M3" ? RuleAnswer{false, "UNIDADE"} : RuleAnswer{};
    };
    e.LoadApplicableMethods();
    EXPECT_TRUE(e.methodLog.at(2).startsWith("Método:     M3 Situação: INVALIDO Motivo: UNIDADE"));
    EXPECT_TRUE(e.methodLog.last().startsWith("Tempo total: "));
    EXPECT_FALSE(e.LaunchFilterAvailable);

    // A restricted order type shows only what its filtering methods reach.
    f.data.exec("UPDATE TPD_DETPAR SET DPA_PARCH3 = 'RESTRITO' WHERE CPA_CPA_IDENTI = 'PED_TIPPED' AND DPA_IDENTI = 'NR'");
    e.LoadReferenceData(true);
    e.LoadApplicableMethods();
    EXPECT_TRUE(e.PromotionRequest);
    EXPECT_FALSE(e.PromotionFilterAvailable);
    e.BuildProductList();
    EXPECT_EQ(visibleProducts(e), std::set<int>{200});
}

TEST(ProductList, TheOrdersRestrictionsDecideWhichMethodsApply)
{
    // Without a hook of its own, the engine asks the rules about each
    // method at the order's level: a header key blocks M1 for order type
    // "NR"; the item key of M2 is not judged here.
    OrderFixture f;
    f.data.exec("INSERT INTO TPD_METDES (MDE_IDENTI, MDE_SEQUEN, MDE_TIPMET) VALUES ('M1', 1, 'N'), ('M2', 2, 'N')");
    f.data.exec("INSERT INTO TPD_CHVRES (CHV_IDENTI, CHV_CODEXT, CHV_TABELA, CHV_CAMPO, CHV_GRUPO, CHV_CABDET, CHV_CFGPAR) "
                "VALUES (1, 'TIPO', 'TPD_PEDIDO', 'PED_TIPPED', '', 'C', 0), (2, 'FORN', 'TPD_PRODUT', 'PRO_FOR_IDENTI', '', 'D', 0)");
    f.data.exec("INSERT INTO TPD_RESMET (RMT_MDE_IDENTI, RMT_CHAVE, RMT_RESBLQ, RMT_VLRCHV) VALUES "
                "('M1', 'TIPO', 'B', 'NR'), ('M2', 'FORN', 'R', '99')");
    TdmPedido &e = f.engine();
    e.CreateOrder(1);
    ASSERT_EQ(e.qryPedido.PED_TIPPED, "NR");
    ASSERT_EQ(e.methodLog.size(), 3);
    EXPECT_EQ(e.methodLog.at(0), "Método:     M1 Situação: INVALIDO Motivo: BLQTIPO");
    EXPECT_EQ(e.methodLog.at(1), "Método:     M2 Situação: VALIDO Motivo: ");
    ASSERT_EQ(e.methodList.size(), 1u);
    EXPECT_EQ(e.methodList.front().MDE_IDENTI, "M2");
}

TEST(ProductList, ForgedRowsNeitherMisplaceProductsNorReadOutsideTheTexts)
{
    // Enough rows that the file is read in several pieces: damage in the
    // last piece counts as much as in the first. Each file below has its
    // checksum written again for the changed bytes, as a forged one would.
    QTemporaryDir dir;
    const QString path = dir.path() + "/CACHE.DAT";
    ProductListStamp stamp;
    stamp.installType = "1";
    {
        OrderFixture f;
        f.data.exec("INSERT INTO TPD_PRODUT (PRO_IDENTI, PRO_CODEXT, PRO_DESCRI, PRO_EMBVEN, PRO_SITPRO, PRO_FILAUT) "
                    "WITH RECURSIVE n(i) AS (SELECT 10000 UNION ALL SELECT i + 1 FROM n WHERE i < 14999) "
                    "SELECT i, 'C' || i, 'Item ' || i, 'UN', 'A;A;A', 'F' FROM n");
        f.engine().CreateOrder(1);
        ASSERT_GT(f.engine().qryItePedCache()->rowCount(), 5000);
        ASSERT_TRUE(f.engine().qryItePedCache()->save(path, stamp));
    }
    ASSERT_NE(ProductList::load(path, stamp), nullptr);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray good = file.readAll();
    file.close();

    // The header: row count at 20, text size at 32, checksum at 56; the
    // records (136 bytes: ten text offsets and lengths from 24, the
    // description's at 32, the automatic filter's at 72, the similar
    // column's at 96) from 64, then the keys (product, row).
    quint32 rows = 0;
    quint64 textSize = 0;
    memcpy(&rows, good.constData() + 20, 4);
    memcpy(&textSize, good.constData() + 32, 8);
    const qsizetype records = 64;
    const qsizetype keys = records + qsizetype(rows) * 136;
    auto put32 = [](QByteArray &b, qsizetype at, quint32 v) { memcpy(b.data() + at, &v, 4); };
    auto forge = [&](QByteArray bytes) {
        const quint64 sum = ListChecksum(bytes.constData() + 64, bytes.size() - 64, 1);
        memcpy(bytes.data() + 56, &sum, 8);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
    };
    struct Case {
        const char *name;
        std::function<void(QByteArray &)> damage;
    };

    // Keys place products: one outside the rows or out of order refuses
    // the file, which is then built again from the catalogue.
    const Case keyCases[] = {
        {"a key pointing past the rows", [&](QByteArray &b) { put32(b, keys + (rows - 1) * 8 + 4, rows); }},
        {"a key pointing past the rows in a middle key", [&](QByteArray &b) { put32(b, keys + (rows / 2 + 1) * 8 + 4, rows + 7); }},
        {"a negative first key", [&](QByteArray &b) { put32(b, keys + 4, quint32(-1)); }},
        {"a negative middle key", [&](QByteArray &b) { put32(b, keys + (rows / 3) * 8 + 4, 0x80000000); }},
        {"keys out of order", [&](QByteArray &b) { put32(b, keys + (rows / 2) * 8, 0x7fffffff); }},
        {"the last two keys swapped", [&](QByteArray &b) {
             QByteArray last = b.mid(keys + (rows - 1) * 8, 8);
             memcpy(b.data() + keys + (rows - 1) * 8, b.constData() + keys + (rows - 2) * 8, 8);
             memcpy(b.data() + keys + (rows - 2) * 8, last.constData(), 8);
         }},
    };
    for (const Case &c : keyCases) {
        SCOPED_TRACE(c.name);
        QByteArray bytes = good;
        c.damage(bytes);
        forge(bytes);
        QString why;
        EXPECT_EQ(ProductList::load(path, stamp, &why), nullptr);
        EXPECT_EQ(why, "damaged");
    }

    // A text is checked where it is read: one outside the store reads as
    // empty and matches no filter, and no byte past the store is touched.
    QByteArray bytes = good;
    const qsizetype first = records, last = records + (rows - 1) * 136, middle = records + (rows / 3) * 136;
    put32(bytes, first + 24, 0x7fffff00); // the code, far outside
    put32(bytes, last + 32, quint32(textSize)); // the description, one byte past
    put32(bytes, last + 36, 1);
    put32(bytes, middle + 72, quint32(textSize) - 1); // the automatic filter, running past
    put32(bytes, middle + 76, 2);
    forge(bytes);
    const auto list = ProductList::load(path, stamp);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->text(list->record(0).ITP_PRO_CODEXT), "");
    EXPECT_EQ(list->text(list->record(int(rows) - 1).ITP_PRO_DESCRI), "");
    EXPECT_FALSE(list->text(list->record(1).ITP_PRO_DESCRI).isEmpty());
    ProductListFilter onlyF;
    onlyF.autoFilter = "F";
    EXPECT_TRUE(list->passes(0, onlyF));
    EXPECT_FALSE(list->passes(int(rows / 3), onlyF));

    // A file of another format version is refused as such (and rebuilt).
    QByteArray older = good;
    put32(older, 12, ProductList::FormatVersion - 1);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(older);
    file.close();
    QString why;
    EXPECT_EQ(ProductList::load(path, stamp, &why), nullptr);
    EXPECT_EQ(why, "format");
}

TEST(ProductList, QuantitiesGoIntoTheCacheFileOnlyWhenAsked)
{
    OrderFixture f;
    QTemporaryDir dir;
    const QString path = dir.path() + "/CACHEORDER.DAT";
    ProductListStamp stamp;
    f.engine().CreateOrder(1);
    ASSERT_GE(f.engine().qryItePedCache()->rowCount(), 2);
    // A list whose rows were never given a quantity: all zero in the file.
    ASSERT_TRUE(f.engine().qryItePedCache()->save(path, stamp, true));
    auto list = ProductList::load(path, stamp);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->state(1).ITP_QTDPED, 0);

    list->state(1).ITP_QTDPED = 5;
    list->state(1).promotionMark = 'S';
    ASSERT_TRUE(list->save(path, stamp, true));
    auto withQuantities = ProductList::load(path, stamp);
    ASSERT_NE(withQuantities, nullptr);
    EXPECT_TRUE(withQuantities->anyStateSet());
    EXPECT_EQ(withQuantities->state(1).ITP_QTDPED, 5);
    EXPECT_EQ(withQuantities->state(1).promotionMark, 'S');
    EXPECT_EQ(withQuantities->state(0).ITP_QTDPED, 0);

    ASSERT_TRUE(list->save(path, stamp));
    auto without = ProductList::load(path, stamp);
    ASSERT_NE(without, nullptr);
    EXPECT_FALSE(without->anyStateSet());
    EXPECT_EQ(without->state(1).ITP_QTDPED, 0);
}

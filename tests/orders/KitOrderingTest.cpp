// The kits a store is offered and a chosen kit put into a pre-order.
#include "OrderFixture.h"

#include "common/Clock.h"
#include "orders/Kits.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

using namespace vesk;
using namespace vesk::test;

namespace {

// Builds on OrderFixture with a clock fixed at noon of the current day and helpers that write kit
// headers, kit products and kit payment terms straight into the data. Each test then reads back
// the offer or drives the order engine.
struct KitFixture : OrderFixture {
    // Validity is judged on the engine's clock, held for the whole test: a
    // run across midnight sees one day only.
    Clock::Fixed clock{QDateTime(Clock::today(), QTime(12, 0))};
    // Kit start and end dates in the tests are built from this date. The offer query and validOn
    // compare against the same value, so a kit set to end "yesterday" is always one day before the
    // date being judged.
    const QDate today = clock.at().date();

    // Adds a second store, id 2, with no kit listed for it. This lets the offer test show that a
    // non-global kit reaches only the store it is listed for.
    KitFixture()
    {
        data.exec("INSERT INTO TPD_CLIENT (CLI_IDENTI, CLI_CODEXT, CLI_RAZSOC, CLI_LISPRE, CLI_GRPPRC) VALUES (2, 'L2', 'Loja Dois', 'L', 'G')");
    }

    // Inserts one TPD_KITCAB row. `global` goes to KCB_GLOBAL, `type` to KCB_TIPUSU, `from` and
    // `to` to KCB_DATINI and KCB_DATFIM (a null QVariant leaves the date open), `fatfal` to
    // KCB_FATFAL and `minimum` to KCB_VLRMIN. The remaining flag columns are fixed for every kit.
    void kit(int id, const QString &code, const QString &global, const QString &type, const QVariant &from,
             const QVariant &to, const QString &fatfal = "S", double minimum = 0)
    {
        // The ten bound values fill the ten placeholders in column order. The seven flag columns
        // written as literals stay the same for every kit.
        data.exec("INSERT INTO TPD_KITCAB (KCB_IDENTI, KCB_CODEXT, KCB_DESCRI, KCB_DATINI, KCB_DATFIM, KCB_VLRMIN, KCB_MAXDES, "
                  "KCB_SOMPRO, KCB_SOMCPG, KCB_DESFOR, KCB_DESDIS, KCB_DESPRO, KCB_DESCPG, KCB_FATFAL, KCB_GLOBAL, KCB_TIPUSU) "
                  "VALUES (?, ?, ?, ?, ?, ?, 'N', 'N', 'S', 'N', 'N', 'N', 'N', ?, ?, ?)",
                  {id, code, "Kit " + code, from, to, minimum, fatfal, global, type});
    }
    // Formats a date at midnight in the text form the kit date columns are given here, for example
    // a kit valid only today gets this string as both start and end.
    static QString day(const QDate &d) { return d.toString(Qt::ISODate) + " 00:00:00"; }
    // Every product is written with KPR_OBRIGA 'S', so its quantity is fixed unless a test changes
    // it. `supplier` lands in KPR_PERDES and `distributor` in KPR_DESPRO; the defaults 10 and 5
    // are what later yield 8.50 from a 10.00 price.
    void product(int kitId, int productId, double quantity, double supplier = 10, double distributor = 5)
    {
        data.exec("INSERT INTO TPD_KITPRO (KPR_KCB_IDENTI, KPR_PRO_IDENTI, KPR_QTDPED, KPR_OBRIGA, KPR_PERDES, KPR_DESPRO) "
                  "VALUES (?, ?, ?, 'S', ?, ?)", {kitId, productId, quantity, supplier, distributor});
    }
    // Links payment term `termId` to the kit under row id `row`. After ordering, the header
    // carries the first in PED_CPG_IDENTI and the second in PED_KCP_IDENTI.
    void term(int kitId, int termId, int row)
    {
        data.exec("INSERT INTO TPD_KITCPG (KCP_KCB_IDENTI, KCP_CPG_IDENTI, KCP_IDENTI) VALUES (?, ?, ?)", {kitId, termId, row});
    }
    // Returns only the external codes, in the order Kits::OfferedKits yields them. Tests can then
    // compare whole lists, order included.
    QStringList offered(int store, const QString &install)
    {
        QStringList codes;
        for (const KitOfferRow &k : Kits::OfferedKits(data.db(), store, install, today))
            codes << k.KCB_CODEXT;
        return codes;
    }
};

} // namespace

// Seven kits cover global versus listed, installation type 0, 1 and 2, and open, one-day, ended,
// not yet started and zero dates.
TEST(Kits, OfferFollowsStoreListsValidityAndInstallationType)
{
    KitFixture f;
    const QVariant open;
    f.kit(1, "A-GLOBAL", "S", "0", open, open);
    // Start and end are both today, so the range is inclusive at both ends; this kit must still be
    // offered.
    f.kit(2, "B-REP", "S", "2", KitFixture::day(f.today), KitFixture::day(f.today));
    f.kit(3, "C-STORE", "S", "1", open, open);
    f.kit(4, "D-LISTED", "N", "0", open, open);
    f.kit(5, "E-ENDED", "S", "0", open, KitFixture::day(f.today.addDays(-1)));
    f.kit(6, "F-LATER", "S", "0", KitFixture::day(f.today.addDays(1)), open);
    // 0 is an open date in a database file; a server's date column holds no 0.
    const QVariant zero = test::TestDatabase::onServer() ? QVariant() : QVariant("0");
    // Offered below like the open kits, so a zero date is read as no limit.
    f.kit(7, "G-ZERO", "S", "0", zero, zero);
    // Lists the non-global kit 4 for store 1 only.
    f.data.exec("INSERT INTO TPD_KITCLI (KCL_KCB_IDENTI, KCL_CLI_IDENTI) VALUES (4, 1)");

    // With installation "5" the type 0 and type 2 kits appear but not type 1; with "1" type 1
    // replaces type 2. Store 2 misses D-LISTED because it is not listed there. E-ENDED and F-LATER
    // appear in no list.
    EXPECT_EQ(f.offered(1, "5"), QStringList({"A-GLOBAL", "B-REP", "D-LISTED", "G-ZERO"}));
    EXPECT_EQ(f.offered(1, "1"), QStringList({"A-GLOBAL", "C-STORE", "D-LISTED", "G-ZERO"}));
    EXPECT_EQ(f.offered(2, "2"), QStringList({"A-GLOBAL", "B-REP", "G-ZERO"}));
    // validOn agrees with the offer: the kit that ended yesterday is invalid, the one-day kit is
    // valid.
    EXPECT_FALSE(Kits::Kit(f.data.db(), 5).validOn(f.today));
    EXPECT_TRUE(Kits::Kit(f.data.db(), 2).validOn(f.today));
}

TEST(Kits, OrderingAKitInsertsItsProductsWithTheKitQuantitiesPartsAndTerm)
{
    KitFixture f;
    f.kit(1, "K1", "S", "0", QVariant(), QVariant(), "S", 500);
    f.product(1, 100, 6);
    // Kit quantity 12.7 with no discounts; the item is expected with 12 units below.
    f.product(1, 200, 12.7, 0, 0);
    f.product(1, 300, 3); // unavailable, the kit may miss it
    f.term(1, 6, 41);
    TdmPedido &e = f.engine();
    e.OrderMode = "PREPEDIDO";
    e.CreateOrder(1);
    const KitOfferRow kit = Kits::Kit(f.data.db(), 1);
    const std::vector<KitTermRow> terms = Kits::Terms(f.data.db(), 1);
    ASSERT_EQ(terms.size(), 1u);
    // Passing the single term as the chosen one makes the header take that term.
    const KitOrderOutcome out = Kits::OrderKit(e, kit, Kits::Items(f.data.db(), 1), terms, &terms.front());
    EXPECT_FALSE(out.incomplete);
    // All three products are tried, but only two go in. With KCB_FATFAL 'S' the missing one gives
    // no message.
    EXPECT_EQ(out.tried, 3);
    EXPECT_EQ(out.inserted, 2);
    EXPECT_TRUE(out.messages.isEmpty()) << out.messages.join('|').toStdString();
    // The header records the kit's term 6, the kit id, the term's row 41 and the origin KIT.
    EXPECT_EQ(f.data.scalar("SELECT PED_CPG_IDENTI FROM TPD_PEDIDO").toInt(), 6);
    EXPECT_EQ(f.data.scalar("SELECT PED_KCB_IDENTI FROM TPD_PEDIDO").toInt(), 1);
    EXPECT_EQ(f.data.scalar("SELECT PED_KCP_IDENTI FROM TPD_PEDIDO").toInt(), 41);
    EXPECT_EQ(f.data.scalar("SELECT PED_ORIGEM FROM TPD_PEDIDO").toString(), "KIT");
    EXPECT_DOUBLE_EQ(f.data.scalar("SELECT ITP_QTDPED FROM TPD_ITEPED WHERE ITP_PRO_IDENTI = 100").toDouble(), 6);
    EXPECT_DOUBLE_EQ(f.data.scalar("SELECT ITP_QTDPED FROM TPD_ITEPED WHERE ITP_PRO_IDENTI = 200").toDouble(), 12);
    // 10.00 less supplier 10 % and distributor 5 %.
    EXPECT_NEAR(f.data.scalar("SELECT ITP_VLRFAT FROM TPD_ITEPED WHERE ITP_PRO_IDENTI = 100").toDouble(), 8.50, 1e-9);
    // The supplier percentage is kept on the item as given, separate from the resulting price.
    EXPECT_DOUBLE_EQ(f.data.scalar("SELECT ITP_KITDFO FROM TPD_ITEPED WHERE ITP_PRO_IDENTI = 100").toDouble(), 10);
    EXPECT_FALSE(e.kits().reapply());
    // Product 100 was written with KPR_OBRIGA 'S', so its kit quantity may not change.
    EXPECT_TRUE(Kits::QuantityFixed(f.data.db(), 1, 100));
}

TEST(Kits, AKitThatMayNotMissAProductLeavesNoOrder)
{
    KitFixture f;
    // KCB_FATFAL 'N': the kit may not miss any product.
    f.kit(1, "K1", "S", "0", QVariant(), QVariant(), "N");
    f.product(1, 100, 6);
    // The unavailable product sits between two available ones. Product 100 is already inserted
    // when the miss is found and has to be taken out again.
    f.product(1, 300, 3);
    f.product(1, 200, 2);
    TdmPedido &e = f.engine();
    e.OrderMode = "PREPEDIDO";
    e.CreateOrder(1);
    const KitOfferRow kit = Kits::Kit(f.data.db(), 1);
    const KitOrderOutcome out = Kits::OrderKit(e, kit, Kits::Items(f.data.db(), 1), {}, nullptr);
    EXPECT_TRUE(out.incomplete);
    EXPECT_EQ(out.messages, QStringList({"Atenção - Existem item(ns) do kit não disponível(is) - Este kit não pode ter faltas !"}));
    // Nothing of the kit stays in the engine's items, and the incomplete mark is cleared. Saving
    // then discards the order, leaving neither header nor items in the file.
    EXPECT_TRUE(e.qryItePed.empty());
    EXPECT_FALSE(e.kits().incomplete());
    e.SaveOrDiscardOrder();
    EXPECT_EQ(f.data.scalar("SELECT COUNT(*) FROM TPD_PEDIDO").toInt(), 0);
    EXPECT_EQ(f.data.scalar("SELECT COUNT(*) FROM TPD_ITEPED").toInt(), 0);
}

TEST(Kits, ReapplyingAKitKeepsTheTermChosenInTheHeader)
{
    KitFixture f;
    f.kit(1, "K1", "S", "0", QVariant(), QVariant());
    f.product(1, 100, 2);
    f.term(1, 6, 41);
    f.kit(2, "K2", "S", "0", QVariant(), QVariant());
    f.product(2, 300, 2);
    TdmPedido &e = f.engine();
    e.OrderMode = "PREPEDIDO";
    e.CreateOrder(1);
    const std::vector<KitTermRow> terms = Kits::Terms(f.data.db(), 1);
    // With reapply set, OrderKit reports term 5 rather than the kit's term 6, and clears the flag
    // afterwards.
    e.kits().setReapply(true);
    const KitOrderOutcome out = Kits::OrderKit(e, Kits::Kit(f.data.db(), 1), Kits::Items(f.data.db(), 1), terms, &terms.front());
    EXPECT_EQ(out.paymentTerm, 5);
    EXPECT_FALSE(e.kits().reapply());
    // A kit whose products cannot be bought says so.
    const KitOrderOutcome none = Kits::OrderKit(e, Kits::Kit(f.data.db(), 2), Kits::Items(f.data.db(), 2), {}, nullptr);
    EXPECT_EQ(none.messages, QStringList({"Atenção - Ítens do kit não disponíveis !"}));
}

TEST(Kits, AKitIsWrittenWholeOrNotAtAll)
{
    // `event` and `condition` choose which TPD_ITEPED writes fail; an empty condition means every
    // write of that event fails.
    struct Case {
        const char *why;
        const char *fatfal;
        const char *event;
        const char *condition;
    };
    // First case: the insert of the second product fails mid-kit. Second case: the kit is
    // incomplete and may not miss products, so the inserted items must be deleted, and that
    // deletion fails.
    const Case cases[] = {
        {"the second product cannot be written", "S", "INSERT", "NEW.ITP_PRO_IDENTI = 200"},
        {"an incomplete kit whose items cannot be deleted", "N", "DELETE", ""},
    };
    for (const Case &c : cases) {
        KitFixture f;
        f.kit(1, "K1", "S", "0", QVariant(), QVariant(), c.fatfal);
        f.product(1, 100, 6);
        f.product(1, 200, 2);
        f.product(1, 300, 3); // unavailable
        f.term(1, 6, 41);
        test::refuseWrites(f.data.db(), "refuse_items", "TPD_ITEPED", c.event, c.condition, "disco cheio");
        TdmPedido &e = f.engine();
        e.OrderMode = "PREPEDIDO";
        e.CreateOrder(1);
        const std::vector<KitTermRow> terms = Kits::Terms(f.data.db(), 1);
        // Both cases must throw VeskError and leave nothing behind. That means no item or discount
        // rows in the file, no items or count in the engine, no kit id on the header and no
        // incomplete mark.
        EXPECT_THROW(Kits::OrderKit(e, Kits::Kit(f.data.db(), 1), Kits::Items(f.data.db(), 1), terms, &terms.front()),
                     VeskError)
            << c.why;
        EXPECT_EQ(f.data.scalar("SELECT COUNT(*) FROM TPD_ITEPED").toInt(), 0) << c.why;
        EXPECT_EQ(f.data.scalar("SELECT COUNT(*) FROM TPD_ITEMDS").toInt(), 0) << c.why;
        EXPECT_TRUE(e.qryItePed.empty()) << c.why;
        EXPECT_EQ(e.totals.ItemCount, 0) << c.why;
        EXPECT_EQ(e.qryPedido.PED_KCB_IDENTI, 0) << c.why;
        EXPECT_FALSE(e.kits().incomplete()) << c.why;
    }
}

namespace {

// Runs the `price` command of vesk-batch on `db`. It returns an empty object if the run exceeds 60
// s or stdout is not a JSON object. `errors` is filled only when the run finishes.
QJsonObject priceJson(const QString &db, const QStringList &args, QString *errors = nullptr)
{
    const QString binDir = qEnvironmentVariable("VESK_BIN_DIR", QCoreApplication::applicationDirPath());
    QProcess p;
    p.start(QDir(binDir).filePath("vesk-batch"), QStringList{"price", db} + args);
    if (!p.waitForFinished(60000))
        return {};
    if (errors)
        *errors = QString::fromLocal8Bit(p.readAllStandardError());
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

} // namespace

TEST(Kits, PriceCommandShowsTheKitPartsAndTheFlexColumns)
{
    KitFixture f;
    f.kit(1, "K1", "S", "0", QVariant(), QVariant(), "S", 50);
    f.product(1, 100, 6);
    f.product(1, 200, 4, 0, 0);
    f.term(1, 6, 41);
    // A representative's installation: 8 % off at most, the order's
    // balance may not go below zero.
    f.data.exec("UPDATE TPD_SISTEM SET SIS_TIPUSU = '2'");
    // Flex rule F1 has one detail matching any unit ('*') with an 8 % limit.
    f.data.exec("INSERT INTO TPD_FLXMET (FLM_IDENTI, FLM_SEQUEN, FLM_TIPFLX, FLM_ACRDES, FLM_PARAR, FLM_TIPLIM, FLM_CTRMIN, "
                "FLM_CHAVE1, FLM_CHAVE2, FLM_CHAVE3, FLM_CHAVE4, FLM_CHAVE5) VALUES ('F1', 1, 'N', 'D', 'N', '0', 'S', '0', '0', '0', '0', '0')");
    f.data.exec("INSERT INTO TPD_FLXDET (FLD_FLM_IDENTI, FLD_EMBVEN, FLD_VLRCH1, FLD_VLRCH2, FLD_VLRCH3, FLD_VLRCH4, FLD_VLRCH5, "
                "FLD_PERCEN) VALUES ('F1', '*', '0', '0', '0', '0', '0', 8)");
    QString errors;
    QJsonObject kit = priceJson(f.data.path(), {"--store", "L1", "--kit", "K1"}, &errors);
    ASSERT_FALSE(kit.isEmpty()) << errors.toStdString();
    EXPECT_EQ(kit["pedido"].toObject()["PED_KCB_IDENTI"].toInt(), 1);
    // The kit's term 6 shows on the header under its external code.
    EXPECT_EQ(kit["pedido"].toObject()["PED_CPG_CODEXT"].toString(), "042");
    EXPECT_EQ(kit["kit"].toObject()["inseridos"].toInt(), 2);
    const QJsonObject first = kit["itens"].toArray()[0].toObject();
    EXPECT_EQ(first["ITP_PRO_CODEXT"].toString(), "P100");
    EXPECT_DOUBLE_EQ(first["ITP_QTDPED"].toDouble(), 6);
    EXPECT_DOUBLE_EQ(first["ITP_KITDFO"].toDouble(), 10);
    EXPECT_DOUBLE_EQ(first["ITP_KITDDI"].toDouble(), 5);
    // The 10 % supplier and 5 % distributor discounts add to 15 % off 10.00, giving 8.50.
    EXPECT_DOUBLE_EQ(first["ITP_VLRFAT"].toDouble(), 8.5);

    // No kit here: 3 of P100 with a 5 % flex cut and 1 of P200 with a 20 % cut.
    const QJsonObject flex = priceJson(f.data.path(), {"--store", "L1", "P100:3", "--flex", "P100:-5%", "--flex", "P200:-20%",
                                                       "P200:1"}, &errors);
    ASSERT_FALSE(flex.isEmpty()) << errors.toStdString();
    const QJsonArray applied = flex["flex_aplicado"].toArray();
    ASSERT_EQ(applied.size(), 2);
    EXPECT_TRUE(applied[0].toObject()["aceito"].toBool());
    // 20 % exceeds the 8 % limit, so only the P100 cut is taken.
    EXPECT_EQ(applied[1].toObject()["motivo"].toString(), "Valor aplicado excedeu o valor máximo de desconto permitido");
    const QJsonObject p100 = flex["itens"].toArray()[0].toObject();
    // 5 % of 10.00 is 0.50 off each unit, a price of 9.50. Over 3 units the balance is -1.50;
    // ITP_DISFLX carries the rule's 8 %.
    EXPECT_DOUBLE_EQ(p100["ITP_VLRFAT"].toDouble(), 9.5);
    EXPECT_DOUBLE_EQ(p100["ITP_AJTFLX"].toDouble(), -0.5);
    EXPECT_DOUBLE_EQ(p100["ITP_SLDFLX"].toDouble(), -1.5);
    EXPECT_DOUBLE_EQ(p100["ITP_DISFLX"].toDouble(), 8);
    // The negative balance makes the flex check fail with the message shown.
    EXPECT_FALSE(flex["flex"].toObject()["ok"].toBool());
    EXPECT_EQ(flex["flex"].toObject()["mensagem"].toString(), "Saldo flex de -1,50 no pedido insuficente para a operação.");
}

TEST(Kits, PriceCommandPutsTheKitOnTheOrderWithTheProductsGiven)
{
    KitFixture f;
    f.kit(1, "K1", "S", "0", QVariant(), QVariant(), "S", 50);
    f.product(1, 100, 6);
    f.product(1, 200, 4, 0, 0);
    f.term(1, 6, 41);
    // 100 may be bought in another quantity; 200 goes with 4 units.
    f.data.exec("UPDATE TPD_KITPRO SET KPR_OBRIGA = 'N' WHERE KPR_PRO_IDENTI = 100");
    f.kit(2, "K2", "S", "0", QVariant(), QVariant(), "N");
    f.product(2, 100, 1);
    f.product(2, 300, 1); // not sold at the order's unit
    // Saving needs current data; the command runs on the system's clock.
    f.data.exec("UPDATE TPD_SISTEM SET SIS_DATATU = ?, SIS_DIACON = 7",
                {QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm:ss")});

    // Unlike priceJson, this also returns the exit code and fails the test when the run does not
    // finish.
    auto run = [&f](const QStringList &args, int *exitCode, QString *errors) {
        const QString binDir = qEnvironmentVariable("VESK_BIN_DIR", QCoreApplication::applicationDirPath());
        QProcess p;
        p.start(QDir(binDir).filePath("vesk-batch"), QStringList{"price", f.data.path()} + args);
        EXPECT_TRUE(p.waitForFinished(60000));
        *exitCode = p.exitCode();
        *errors = QString::fromLocal8Bit(p.readAllStandardError());
        return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    };
    int rc = -1;
    QString errors;
    // The same request runs first without and then with --save; only the second may write.
    for (const bool save : {false, true}) {
        SCOPED_TRACE(save ? "saved" : "priced");
        QStringList args{"--store", "L1", "--kit", "K1", "P100:3", "P200:4"};
        if (save)
            args << "--save";
        const QJsonObject r = run(args, &rc, &errors);
        ASSERT_EQ(rc, 0) << errors.toStdString();
        // Supplier 10 % and distributor 5 % of the kit: 15 % off 10,00.
        EXPECT_EQ(r["pedido"].toObject()["PED_KCB_IDENTI"].toInt(), 1);
        EXPECT_EQ(r["pedido"].toObject()["PED_KCP_IDENTI"].toInt(), 41);
        EXPECT_EQ(r["pedido"].toObject()["PED_CPG_CODEXT"].toString(), "042");
        EXPECT_EQ(r["kit"].toObject()["inseridos"].toInt(), 2);
        EXPECT_TRUE(r["recusados"].toArray().isEmpty());
        const QJsonObject first = r["itens"].toArray()[0].toObject();
        EXPECT_EQ(first["ITP_PRO_CODEXT"].toString(), "P100");
        EXPECT_DOUBLE_EQ(first["ITP_QTDPED"].toDouble(), 3);
        EXPECT_DOUBLE_EQ(first["ITP_KITDFO"].toDouble(), 10);
        EXPECT_DOUBLE_EQ(first["ITP_KITDDI"].toDouble(), 5);
        EXPECT_DOUBLE_EQ(first["ITP_PERDES"].toDouble(), 15);
        EXPECT_DOUBLE_EQ(first["ITP_VLRFAT"].toDouble(), 8.5);
        EXPECT_EQ(r["gravado"].toBool(), save);
    }
    // One order in the file after both runs shows the pricing run wrote nothing.
    EXPECT_EQ(f.data.scalar("SELECT COUNT(*) FROM TPD_PEDIDO").toInt(), 1);
    EXPECT_EQ(f.data.scalar("SELECT PED_KCB_IDENTI FROM TPD_PEDIDO").toInt(), 1);
    EXPECT_DOUBLE_EQ(f.data.scalar("SELECT ITP_VLRFAT FROM TPD_ITEPED WHERE ITP_PRO_IDENTI = 100").toDouble(), 8.5);

    // Refused before anything is priced or saved: a fixed product in
    // another quantity, or left out. A kit that may not miss a product
    // saves nothing when one cannot be sold.
    struct Refusal {
        QStringList products;
        const char *message;
    };
    // The first two refusals change or omit the fixed P200. The third uses K2, whose P300 cannot
    // be sold and which may not miss products, so no item is accepted.
    const Refusal refusals[] = {
        {{"--kit", "K1", "P100:3", "P200:2"}, "Atenção, alteração de quantidade não permitida ! O produto P200 vai no kit com 4."},
        {{"--kit", "K1", "P100:3"}, "Atenção, alteração de quantidade não permitida ! O produto P200 vai no kit com 4."},
        {{"--kit", "K2", "P100:1", "P300:1"}, "nenhum item foi aceito: o pedido não foi gravado"},
    };
    for (const Refusal &c : refusals) {
        SCOPED_TRACE(c.products.join(' ').toStdString());
        const QJsonObject r = run(QStringList{"--store", "L1", "--save"} + c.products, &rc, &errors);
        EXPECT_NE(rc, 0);
        EXPECT_TRUE(errors.contains(QString::fromUtf8(c.message))) << errors.toStdString();
        // Each refused run leaves the single saved order as the only one.
        EXPECT_EQ(f.data.scalar("SELECT COUNT(*) FROM TPD_PEDIDO").toInt(), 1);
    }
    // Without --save the same K2 request reports the kit incomplete and lists no items.
    const QJsonObject incomplete = run({"--store", "L1", "--kit", "K2", "P100:1", "P300:1"}, &rc, &errors);
    EXPECT_TRUE(incomplete["kit"].toObject()["incompleto"].toBool());
    EXPECT_TRUE(incomplete["itens"].toArray().isEmpty());
}

TEST(Kits, FlexBalanceOfTheOrderDecidesItsClose)
{
    struct Case {
        const char *control;
        const char *status;
    } cases[] = {{"A", "2"}, {"S", "0"}};
    for (const Case &c : cases) {
        KitFixture f;
        // Installation type 2, as in the representative case above.
        f.global.InstallType = "2";
        f.data.exec("INSERT INTO TPD_FLXMET (FLM_IDENTI, FLM_SEQUEN, FLM_TIPFLX, FLM_ACRDES, FLM_PARAR, FLM_TIPLIM, FLM_CTRMIN, "
                    "FLM_CHAVE1, FLM_CHAVE2, FLM_CHAVE3, FLM_CHAVE4, FLM_CHAVE5) VALUES ('F1', 1, 'N', 'D', 'N', '0', ?, '0', '0', '0', '0', '0')",
                    {c.control});
        f.data.exec("INSERT INTO TPD_FLXDET (FLD_FLM_IDENTI, FLD_EMBVEN, FLD_VLRCH1, FLD_VLRCH2, FLD_VLRCH3, FLD_VLRCH4, FLD_VLRCH5, "
                    "FLD_PERCEN) VALUES ('F1', '*', '0', '0', '0', '0', '0', 10)");
        // Creates and saves an order of 10 units of product 100, returning its number.
        const QString number = f.orderWith({{100, 10}});
        TdmPedido &e = f.engine();
        // 1.00 off each of ten units: a balance of -10.00.
        ASSERT_TRUE(e.EditItem(100));
        ASSERT_TRUE(e.SetItemFlexField("ITP_IFLAPL", 1));
        ASSERT_TRUE(e.SetItemFlexField("ITP_AJTFLX", -1.0));
        ASSERT_TRUE(e.PostItem());
        EXPECT_DOUBLE_EQ(e.findItem(100)->ITP_SLDFLX, -10);
        CloseOutcome out;
        // The notice is read from `out` whatever status the order ends in.
        e.CloseOrder(true, &out);
        EXPECT_EQ(f.data.scalar("SELECT PED_STATUS FROM TPD_PEDIDO WHERE PED_PEDPAL = ?", {number}).toString(), c.status)
            << c.control;
        EXPECT_EQ(out.notices.value(0), "Saldo flex de -10,00 no pedido insuficente para a operação.") << c.control;
    }
}

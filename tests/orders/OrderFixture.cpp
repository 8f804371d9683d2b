/*
 * Seeds a test database with one store and its control row, three units, two payment terms, a
 * price group, three products and their list prices. It then builds a TdmPedido on first use, over
 * that database, the global settings, the scripted ui and the rules. A test must set rules and
 * insert any extra rows before the first engine() call, because construction moves the rules in.
 * addItem and orderWith drive the engine the way a user typing in the item grid would: insert or
 * edit, give the code, set the quantity, post.
 */
#include "OrderFixture.h"

#include <gtest/gtest.h>

namespace vesk::test {

OrderFixture::OrderFixture()
{
    // Ten days ahead keeps the reference data current; an expired DataValidUntil blocks item
    // edits. UserId 7 is the value the tests read back from ITP_USUALT and FAL_USUALT.
    global.DataValidUntil = QDateTime::currentDateTime().addDays(10);
    global.UserId = 7;
    global.InstallType = "1";
    // Store 1 uses price list 'L', group 'G' and zone 'SP'. The control row below holds its
    // defaults (unit 10, term 5, order type 'NR'), which CreateOrder copies into a new header.
    data.exec("INSERT INTO TPD_CLIENT (CLI_IDENTI, CLI_CODEXT, CLI_RAZSOC, CLI_CNPJ, CLI_LISPRE, CLI_GRPPRC, CLI_ZNTRIB) "
              "VALUES (1, 'L1', 'Loja Um', '11222333000144', 'L', 'G', 'SP')");
    data.exec("INSERT INTO TPD_CONTRO (CTR_CODCLI, CTR_CLI_IDENTI, CTR_CPG_IDENTI, CTR_UNI_IDENTI, CTR_PED_TIPPED) "
              "VALUES ('L1', 1, 5, 10, 'NR')");
    data.exec("INSERT INTO TPD_UNIDAD (UNI_IDENTI, UNI_CODEXT, UNI_CODCOL, UNI_ZNTRIB) VALUES "
              "(10, 'U10', '2', 'SP'), (20, 'U20', '3', 'SP'), (30, 'U30', '1', 'SP')");
    data.exec("INSERT INTO TPD_CLIUNI (CUN_CLI_IDENTI, CUN_UNI_IDENTI, CUN_UNI_UNILOG) VALUES (1, 10, 10), (1, 20, 20)");
    data.exec("INSERT INTO TPD_CONPGT (CPG_IDENTI, CPG_CODEXT, CPG_DESCRI, CPG_CATEG1) VALUES (5, '028', '28 dias', 'B2B'), (6, '042', '42 dias', 'B2B')");
    data.exec("INSERT INTO TPD_GRPPRC (GRP_GRPPRC, GRP_COLUNA) VALUES ('G', 1)");
    // Product 100 sells by 'CX' in packs of 12, with per-column maxima '5;10'. Product 300's
    // status string differs from the others; the tests treat it as unavailable. Prices use a
    // decimal comma, so '2,50' reads as 2.5.
    data.exec("INSERT INTO TPD_PRODUT (PRO_IDENTI, PRO_CODEXT, PRO_DESCRI, PRO_EMBVEN, PRO_QTDEMB, PRO_SITPRO, PRO_QTDMAX, PRO_FOR_IDENTI) VALUES "
              "(100, 'P100', 'Produto 100', 'CX', 12, 'A;A;A', '5;10', 1), "
              "(200, 'P200', 'Produto 200', 'UN', 1, 'A;A;A', NULL, 2), "
              "(300, 'P300', 'Produto 300', 'UN', 1, 'A;S;S', NULL, 2)");
    data.exec("INSERT INTO TPD_TABPRE (TBP_PRO_IDENTI, TBP_LISPRE, TBP_EMBVEN, TBP_TABPRE, TBP_PMAXC) VALUES "
              "(100, 'L', 'CX', '10,00', '15,00'), (200, 'L', 'UN', '2,50', '3,00'), (300, 'L', 'UN', '1,00', '')");
}

TdmPedido &OrderFixture::engine()
{
    // Built only once; std::move leaves rules empty, so rules set after the first call never reach
    // this engine.
    if (!m_engine)
        m_engine = std::make_unique<TdmPedido>(data.db(), global, ui, std::move(rules));
    return *m_engine;
}

bool OrderFixture::addItem(int productId, double quantity)
{
    TdmPedido &e = engine();
    // An existing item is edited in place because SetItemCode on it is refused. A new item is
    // inserted first and then given its code.
    const bool exists = e.findItem(productId) != nullptr;
    if (!(exists ? e.EditItem(productId) : e.InsertItem()))
        return false;
    if (!exists && !e.SetItemCode(QStringLiteral("P%1").arg(productId)))
        return false;
    // PostItem runs only if the quantity was accepted; a quantity of 0 on the only item makes this
    // return false.
    return e.SetItemQuantity(quantity) && e.PostItem();
}

QString OrderFixture::orderWith(std::initializer_list<std::pair<int, double>> items)
{
    engine().CreateOrder(1);
    for (const auto &[product, qty] : items)
        EXPECT_TRUE(addItem(product, qty)) << product;
    // The number CreateOrder assigned. With an empty list the header exists only in the engine;
    // nothing reaches TPD_PEDIDO before the first item.
    return engine().qryPedido.PED_PEDPAL;
}

} // namespace vesk::test

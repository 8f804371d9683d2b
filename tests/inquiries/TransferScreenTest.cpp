#include "common/Sql.h"
#include "inquiries/InquiryGrid.h"
#include "inquiries/UPesqPedido3.h"
#include "orders/OrderFixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <gtest/gtest.h>

using namespace vesk;

TEST(TransferScreen, TargetsCaptionsAndTheTransferInTheDatabase)
{
    test::OrderFixture f;
    const QString source = f.orderWith({{100, 2}, {200, 3}});
    const QString target = f.orderWith({{200, 1}});
    const QString closed = f.orderWith({{100, 1}});
    const QString invalid = f.orderWith({{100, 1}});
    f.engine().SaveOrDiscardOrder();
    f.data.exec("UPDATE TPD_PEDIDO SET PED_VALIDO = 'S', PED_DATINI = '2026-03-01 10:00:00'");
    f.data.exec("UPDATE TPD_PEDIDO SET PED_STATUS = '2' WHERE PED_PEDPAL = ?", {closed});
    f.data.exec("UPDATE TPD_PEDIDO SET PED_VALIDO = 'N' WHERE PED_PEDPAL = ?", {invalid});

    TfrmPesqPedido3 screen(f.data.db(), f.global, f.engine(), 1, QDate(2026, 3, 1), QDate(2026, 3, 1), source, nullptr,
                           QDateTime(QDate(2026, 3, 5), QTime(9, 0)));
    screen.setInteraction(&f.ui);
    // Only the other valid, open order of the period.
    ASSERT_EQ(screen.targets()->rowCount(), 1);
    EXPECT_EQ(screen.targets()->value(0, "PED_PEDPAL").toString(), target);
    EXPECT_EQ(screen.lblTitulo->text(), "Escolha qual pedido irá receber os itens do pedido " + source);

    EXPECT_EQ(screen.btnTransfere->text(), "Copiar i&tens");
    screen.ckbDeleta->setChecked(true);
    EXPECT_EQ(screen.btnTransfere->text(), "Transferir i&tens");
    EXPECT_EQ(screen.btnNovo->text(), "Transferir itens para um &novo pedido");

    screen.grdPedido->selectRow(0);
    screen.Transfer(false);
    EXPECT_EQ(screen.lastReport(), "Itens transferidos com sucesso.");
    EXPECT_FALSE(f.global.OrderReloading);
    EXPECT_EQ(Sql::scalar(f.data.db(), "SELECT COUNT(*) FROM TPD_PEDIDO WHERE PED_PEDPAL = ?", {source}).toInt(), 0);
    EXPECT_DOUBLE_EQ(Sql::scalar(f.data.db(), "SELECT ITP_QTDPED FROM TPD_ITEPED WHERE ITP_PED_PEDPAL = ? AND ITP_PRO_IDENTI = 200",
                                 {target}).toDouble(), 4);
    EXPECT_DOUBLE_EQ(Sql::scalar(f.data.db(), "SELECT ITP_QTDPED FROM TPD_ITEPED WHERE ITP_PED_PEDPAL = ? AND ITP_PRO_IDENTI = 100",
                                 {target}).toDouble(), 2);
}

TEST(TransferScreen, WithoutTargetsOnlyANewOrderIsOffered)
{
    test::OrderFixture f;
    const QString source = f.orderWith({{100, 2}});
    f.engine().SaveOrDiscardOrder();
    f.data.exec("UPDATE TPD_PEDIDO SET PED_VALIDO = 'S', PED_DATINI = '2026-03-01 10:00:00'");
    TfrmPesqPedido3 screen(f.data.db(), f.global, f.engine(), 0, QDate(2026, 3, 1), QDate(2026, 3, 1), source, nullptr,
                           QDateTime(QDate(2026, 3, 5), QTime(9, 0)));
    EXPECT_EQ(screen.targets()->rowCount(), 0);
    EXPECT_FALSE(screen.btnTransfere->isEnabled());
    EXPECT_TRUE(screen.btnNovo->isEnabled());
}

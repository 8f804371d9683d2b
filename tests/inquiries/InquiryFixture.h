#pragma once

#include "common/Clock.h"
#include "orders/UDmPedido.h"
#include "shell/ShellFixture.h"

#include <QDate>
#include <QDateTime>

#include <memory>

namespace vesk::test {

/// A pharmacy of two stores (1 "L1" Loja Um, 2 "L2" Loja Dois) with a unit,
/// a payment term, a kit and the credit positions of both stores; each test
/// adds its orders, returns and titles before open(). Its day is 1 March
/// 2026, and the day's maintenance is done: the history of the stores the
/// distributor has not sent yet stays.
struct Pharmacy {
    Clock::Fixed clock{QDateTime(QDate(2026, 3, 1), QTime(10, 0))};
    Installation inst;
    std::unique_ptr<TdmPedido> engine;

    Pharmacy()
    {
        inst.data.exec("INSERT INTO TPD_CLIENT (CLI_IDENTI, CLI_CODEXT, CLI_RAZSOC, CLI_CNPJ) VALUES "
                       "(1, 'L1', 'Loja Um', '11222333000144'), (2, 'L2', 'Loja Dois', '55666777000188')");
        inst.data.exec("INSERT INTO TPD_UNIDAD (UNI_IDENTI, UNI_CODEXT, UNI_DESCRI, UNI_DESRED) VALUES (10, 'U10', 'Unidade Dez', 'DEZ')");
        inst.data.exec("INSERT INTO TPD_CONPGT (CPG_IDENTI, CPG_CODEXT, CPG_DESCRI) VALUES (5, '028', '28 dias')");
        inst.data.exec("INSERT INTO TPD_KITCAB (KCB_IDENTI, KCB_CODEXT, KCB_DESCRI) VALUES (1, 'K1', 'KIT GRIPE')");
        inst.data.exec("INSERT INTO TPD_ATUCLI (ACL_CLI_IDENTI, ACL_LIMCRE, ACL_CREUTI, ACL_TITVEN, ACL_TITAVC) VALUES "
                       "(1, 1000, 250, 100, 300), (2, 500, 0, 0, 80)");
    }

    /// An order row: number, store, start, state, valid flag, kit.
    void order(const QString &number, int store, const QString &started, const QString &state,
               const QString &valid = "S", const QVariant &kit = QVariant(), double total = 10)
    {
        inst.data.exec("INSERT INTO TPD_PEDIDO (PED_PEDPAL, PED_CLI_IDENTI, PED_DATINI, PED_STATUS, PED_VALIDO, PED_KCB_IDENTI, "
                       "PED_ORIGEM, PED_TOTLIQ, PED_TIPPED, PED_UNI_IDENTI, PED_CPG_IDENTI, PED_CPG_CODEXT, PED_SITDES) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'NR', 10, 5, '028', 'AGUARDANDO')",
                       {number, store, started, state, valid, kit, kit.isNull() ? "B2B" : "KIT", total});
    }

    /// A return row: id, number, store, order day-time, service time,
    /// pre-invoice, invoice, issue date, net total, situation, origin.
    void ret(int id, const QString &number, int store, const QString &ordered, const QString &served, const QString &preInvoice,
             const QVariant &invoice, const QVariant &issued, double net, const QString &situation, const QString &origin = "B2B")
    {
        inst.data.exec("INSERT INTO TPD_RETPED (RPD_IDENTI, RPD_PEDPAL, RPD_CLI_IDENTI, RPD_DATPED, RPD_DATATD, RPD_PRENOT, "
                       "RPD_NOTFIS, RPD_DATEMI, RPD_TOTLIQ, RPD_TOTBRT, RPD_DESFAT, RPD_TOTREP, RPD_ICMSTV, RPD_VLRIPI, RPD_SITDES, "
                       "RPD_ORIGEM, RPD_UNI_IDENTI, RPD_UNI_CODEXT, RPD_TIPPED, RPD_CPG_IDENTI, RPD_CPG_CODEXT) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, 0, 0, 0, ?, ?, 10, 'U10', 'NR', 5, '028')",
                       {id, number, store, ordered, served, preInvoice, invoice, issued, net, net + 1, situation, origin});
    }

    TdmVesk &open(const QDate &validUntil = QDate(2026, 3, 10))
    {
        inst.data.exec("UPDATE TPD_SISTEM SET SIS_DATATU = '2026-03-01 06:00:00'");
        TdmVesk &dm = inst.open();
        dm.global().UserType = "0";
        dm.global().UserId = 4;
        dm.global().HistoryDays = 30;
        dm.global().DataValidUntil = QDateTime(validUntil, QTime(6, 0));
        engine = std::make_unique<TdmPedido>(dm.connection(), dm.global(), inst.ui);
        return dm;
    }
};

} // namespace vesk::test

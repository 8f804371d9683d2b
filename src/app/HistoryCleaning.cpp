/*
 * Deletes aged or orphaned rows, one step per kind of data. Each step first collects the ids to
 * remove with firstColumn. It then hands each id's delete statements to runTogether, which runs
 * them in one transaction and names the failing table before rethrowing. Ages are today minus a
 * fixed or configured number of days, written as ISO text and compared with the first ten
 * characters of the stored value. Run chains the steps and catches each step's VeskError, so the
 * next step still runs.
 */
#include "HistoryCleaning.h"

#include "common/Interaction.h"
#include "common/Sql.h"
#include "common/VeskError.h"

#include <QSqlQuery>

#include <algorithm>
#include <vector>

namespace vesk::HistoryCleaning {

namespace {

struct Statement {
    QString table; // named in the error box
    QString sql;
};

// Runs the statements of one unit of work in one transaction. The error box
// comes after the rollback, never while the transaction is open.
void runTogether(const QSqlDatabase &db, Interaction &ui, const std::vector<Statement> &statements,
                 const QVariantList &values)
{
    QString failedTable;
    try {
        Sql::Transaction tx(db);
        for (const Statement &s : statements) {
            // Updated before the call so that, when exec throws, the catch names this statement's
            // table.
            failedTable = s.table;
            Sql::exec(db, s.sql, values);
        }
        // A failing commit is reported against the last statement's table.
        failedTable = statements.back().table;
        tx.commit();
    } catch (const VeskError &) {
        ui.error(QStringLiteral("Erro ao executar Commit para tabela ") + failedTable);
        // Rethrown so the caller's loop stops at the first failing unit; units already committed
        // stay deleted.
        throw;
    }
}

int keptDays(const QSqlDatabase &db, int minimum)
{
    const QVariant v = Sql::scalar(db, QStringLiteral("select SIS_HISTOR from TPD_SISTEM"));
    // A null SIS_HISTOR counts as 0, and the minimum wins over smaller values: with SIS_HISTOR 3
    // and minimum 7 the history is 7 days, with 30 it is 30.
    return std::max(v.isNull() ? 0 : v.toInt(), minimum);
}

// Reads the whole first column as text before any deletion starts, so the deletes never run while
// this query is still being read.
QStringList firstColumn(const QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    QSqlQuery q = Sql::exec(db, sql, values);
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

} // namespace

void CleanImportControl(const QSqlDatabase &db, Interaction &ui, const QDate &today)
{
    // The cutoff is 15 days before today and the comparison is strict, so a row dated exactly 15
    // days ago stays; ISO dates sort as text, which is why the text comparison orders days
    // correctly.
    runTogether(db, ui,
                {{QStringLiteral("TPD_CTRIMP"),
                  QStringLiteral("delete from TPD_CTRIMP where substr(CAST(CTI_DTBAIX AS TEXT), 1, 10) < ?")}},
                {today.addDays(-15).toString(Qt::ISODate)});
}

void CleanOrders(const QSqlDatabase &db, Interaction &ui, const QDate &today)
{
    // With the history at its minimum of 7, an order started 7 days ago stays and one started 8
    // days ago goes.
    const QString limit = today.addDays(-keptDays(db, 7)).toString(Qt::ISODate);
    // Orders not yet sent ("0", "1", "2") stay whatever their age.
    const QStringList orders = firstColumn(
        db,
        QStringLiteral("select PED_PEDPAL from TPD_PEDIDO where PED_STATUS not in ('0', '1', '2') "
                       "and substr(CAST(PED_DATINI AS TEXT), 1, 10) < ?"),
        {limit});
    for (const QString &order : orders) {
        // Dependent rows are deleted before the order row, so no row is left naming an order
        // already gone; each order is its own transaction.
        runTogether(db, ui,
                    {{QStringLiteral("TPD_ITEMDS"), QStringLiteral("delete from TPD_ITEMDS where IMD_ITP_PED_PEDPAL = ?")},
                     {QStringLiteral("TPD_ITEPED"), QStringLiteral("delete from TPD_ITEPED where ITP_PED_PEDPAL = ?")},
                     {QStringLiteral("TPD_PEDIDO"), QStringLiteral("delete from TPD_PEDIDO where PED_PEDPAL = ?")}},
                    {order});
    }
}

void CleanReturns(const QSqlDatabase &db, Interaction &ui, const QDate &today)
{
    // Returns keep at least 15 days and are aged by their change date.
    const QString limit = today.addDays(-keptDays(db, 15)).toString(Qt::ISODate);
    const QStringList returns = firstColumn(
        db, QStringLiteral("select RPD_IDENTI from TPD_RETPED where substr(CAST(RPD_DATALT AS TEXT), 1, 10) < ?"), {limit});
    for (const QString &id : returns) {
        // Same child-first order as for orders; the id is bound as a number here, while orders
        // bind the text they were read as.
        runTogether(db, ui,
                    {{QStringLiteral("TPD_RETLTO"), QStringLiteral("delete from TPD_RETLTO where RLT_RIT_RPD_IDENTI = ?")},
                     {QStringLiteral("TPD_RETITE"), QStringLiteral("delete from TPD_RETITE where RIT_RPD_IDENTI = ?")},
                     {QStringLiteral("TPD_RETPED"), QStringLiteral("delete from TPD_RETPED where RPD_IDENTI = ?")}},
                    {id.toLongLong()});
    }
}

void CleanStores(const QSqlDatabase &db, Interaction &ui, StoreScope scope)
{
    QString sql = QStringLiteral(
        "select c.CLI_IDENTI from TPD_CLIENT c where not exists (select 1 from TPD_CONTRO t "
        "where t.CTR_CLI_IDENTI = c.CLI_IDENTI or t.CTR_REP_IDENTI = c.CLI_REP_IDENTI)");
    if (scope == StoreScope::Maintenance) {
        sql += QStringLiteral(
            " and not exists (select 1 from TPD_OPLCLI o where o.OCL_CLI_IDENTI = c.CLI_IDENTI)"
            " and not exists (select 1 from TPD_CLIREP r where r.CLR_CLI_IDENTI = c.CLI_IDENTI)");
    }
    const QStringList stores = firstColumn(db, sql, {});
    // Built once and reused for every store; the TPD_NEGDET delete finds its rows through
    // TPD_NEGESP, so it has to run before TPD_NEGESP is emptied.
    const std::vector<Statement> statements{
        {QStringLiteral("TPD_PENDEN"), QStringLiteral("delete from TPD_PENDEN where PEN_CLI_IDENTI = ?")},
        {QStringLiteral("TPD_CLIUNI"), QStringLiteral("delete from TPD_CLIUNI where CUN_CLI_IDENTI = ?")},
        {QStringLiteral("TPD_CLIROT"), QStringLiteral("delete from TPD_CLIROT where CRT_CLI_IDENTI = ?")},
        {QStringLiteral("TPD_CLIALV"), QStringLiteral("delete from TPD_CLIALV where CAV_CLI_IDENTI = ?")},
        {QStringLiteral("TPD_ATUCLI"), QStringLiteral("delete from TPD_ATUCLI where ACL_CLI_IDENTI = ?")},
        {QStringLiteral("TPD_RESCPG"), QStringLiteral("delete from TPD_RESCPG where RCP_CLI_IDENTI = ?")},
        {QStringLiteral("TPD_FALTAS"), QStringLiteral("delete from TPD_FALTAS where FAL_CLI_IDENTI = ?")},
        {QStringLiteral("TPD_NEGDET"),
         QStringLiteral("delete from TPD_NEGDET where NDT_NGE_IDENTI in "
                        "(select NGE_IDENTI from TPD_NEGESP where NGE_CLI_IDENTI = ?)")},
        {QStringLiteral("TPD_NEGESP"), QStringLiteral("delete from TPD_NEGESP where NGE_CLI_IDENTI = ?")},
        // A store the returns still name stays, without its dependent rows.
        {QStringLiteral("TPD_CLIENT"),
         QStringLiteral("delete from TPD_CLIENT where CLI_IDENTI = ? and not exists "
                        "(select 1 from TPD_RETPED r where r.RPD_CLI_IDENTI = TPD_CLIENT.CLI_IDENTI)")},
    };
    // Each store is its own transaction; a store kept because returns name it still commits its
    // dependent deletions, since the guarded delete just removes no row.
    for (const QString &id : stores) {
        // Every statement takes the store's id as its one value.
        runTogether(db, ui, statements, {id.toLongLong()});
    }
}

void CleanDiscounts(const QSqlDatabase &db, Interaction &ui, const std::function<double()> &elapsed)
{
    constexpr double kBudgetSeconds = 60;
    const QStringList rules
        = firstColumn(db, QStringLiteral("select MDE_IDENTI from TPD_METDES where MDE_SITREG = 'D' order by MDE_IDENTI"), {});
    // Rules come in id order, so a run stopped by the budget leaves the highest ids, and the next
    // run starts again from the lowest remaining.
    for (const QString &rule : rules) {
        // Checked only before a rule starts: a rule begun at 59.5 seconds still deletes all its
        // rows even if that takes it past 60.
        if (elapsed() >= kBudgetSeconds)
            return;
        runTogether(db, ui,
                    {{QStringLiteral("TPD_RESMET"), QStringLiteral("delete from TPD_RESMET where RMT_MDE_IDENTI = ?")},
                     {QStringLiteral("TPD_DETMET"), QStringLiteral("delete from TPD_DETMET where DME_MDE_IDENTI = ?")},
                     {QStringLiteral("TPD_METPRO"), QStringLiteral("delete from TPD_METPRO where MPR_MDE_IDENTI = ?")},
                     {QStringLiteral("TPD_METDES"), QStringLiteral("delete from TPD_METDES where MDE_IDENTI = ?")}},
                    {rule});
    }
    // The final sweep of deleted details runs only if the rules did not use up the budget.
    if (elapsed() < kBudgetSeconds)
        runTogether(db, ui,
                    {{QStringLiteral("TPD_DETMET"), QStringLiteral("delete from TPD_DETMET where DME_SITREG = 'D'")}}, {});
}

QString Run(const QSqlDatabase &db, Interaction &ui, const QDate &today, StoreScope scope,
            const std::function<void(const QString &)> &showStep, const std::function<double()> &elapsed)
{
    struct Step {
        QString text;
        QString error;
        std::function<void()> run;
    };
    // The lambdas capture by reference, which holds because the steps run and end inside this
    // call.
    std::vector<Step> steps{
        {QStringLiteral("Aguarde, limpando base: Controle de Importação"),
         QStringLiteral("Erro ao limpar tabela de exportação (%1)"), [&] { CleanImportControl(db, ui, today); }},
        {QStringLiteral("Aguarde, limpando base: Pedidos"), QStringLiteral("Erro ao limpar pedidos (%1)"),
         [&] { CleanOrders(db, ui, today); }},
        {QStringLiteral("Aguarde, limpando base: Retornos"), QStringLiteral("Erro ao limpar retornos (%1)"),
         [&] { CleanReturns(db, ui, today); }},
        {QStringLiteral("Aguarde, limpando base: Clientes"), QStringLiteral("Erro ao limpar clientes (%1)"),
         [&] { CleanStores(db, ui, scope); }},
    };
    if (scope == StoreScope::Maintenance) {
        steps.push_back({QStringLiteral("Aguarde, limpando base: Descontos"), QStringLiteral("Erro ao limpar descontos (%1)"),
                         [&] { CleanDiscounts(db, ui, elapsed ? elapsed : [] { return 0.0; }); }});
    }
    QString lastError;
    for (const Step &step : steps) {
        if (showStep)
            showStep(step.text);
        try {
            step.run();
        } catch (const VeskError &e) {
            // Overwrites earlier failures: if the order and store steps both fail, only the store
            // step's text is returned.
            lastError = step.error.arg(e.message());
        }
    }
    return lastError;
}

} // namespace vesk::HistoryCleaning

// The kits a store may buy, and a chosen kit turned into the items and
// payment term of a pre-order.
#include "Kits.h"

#include "UDmPedido.h"

#include "common/DbDateTime.h"
#include "common/Sql.h"
#include "common/VeskError.h"

#include <QSet>
#include <QSqlQuery>

#include <cmath>

namespace vesk {

namespace {

// The invalid result is what validOn reads as an open bound; any other value is converted by
// DbDateTime.
QDateTime dateOf(const QVariant &v)
{
    // A date of 0 is open, as NULL is.
    if (v.isNull() || v.toString().trimmed().isEmpty() || v.toString().trimmed() == QLatin1String("0"))
        return {};
    return DbDateTime::fromValue(v);
}

// Columns are read by position, so every select feeding this must list them in KitColumns order.
// The three flags are trimmed so that comparisons with "S", "N" and the type codes match exactly.
KitOfferRow kitRow(const QSqlQuery &q)
{
    KitOfferRow k;
    k.KCB_IDENTI = q.value(0).toInt();
    k.KCB_CODEXT = q.value(1).toString();
    k.KCB_DESCRI = q.value(2).toString();
    k.KCB_DATINI = dateOf(q.value(3));
    k.KCB_DATFIM = dateOf(q.value(4));
    k.KCB_VLRMIN = q.value(5).toDouble();
    k.KCB_GLOBAL = q.value(6).toString().trimmed();
    k.KCB_TIPUSU = q.value(7).toString().trimmed();
    k.KCB_FATFAL = q.value(8).toString().trimmed();
    return k;
}

// OfferedKits and Kit both select this list, so both read their rows through kitRow with the same
// positions.
const char *KitColumns = "KCB_IDENTI, KCB_CODEXT, KCB_DESCRI, KCB_DATINI, KCB_DATFIM, KCB_VLRMIN, KCB_GLOBAL, "
                         "KCB_TIPUSU, KCB_FATFAL";

} // namespace

// Only calendar days are compared, so the time of day on either bound is ignored. A missing bound
// leaves that side open, and a kit with neither bound is always valid.
bool KitOfferRow::validOn(const QDate &today) const
{
    return (!KCB_DATINI.isValid() || KCB_DATINI.date() <= today) && (!KCB_DATFIM.isValid() || KCB_DATFIM.date() >= today);
}

namespace Kits {

// Installations of type "4" or "5" are matched against kit type "2" instead of their own code. For
// example, kit "2" with installation "5" gives true, while kit "5" with installation "5" gives
// false because "5" is compared with "2".
bool ServesInstallation(const QString &kitType, const QString &installType)
{
    if (kitType == QLatin1String("0"))
        return true;
    const bool representative = installType == QLatin1String("4") || installType == QLatin1String("5");
    return kitType == (representative ? QStringLiteral("2") : installType);
}

std::vector<KitOfferRow> OfferedKits(const QSqlDatabase &db, int storeId, const QString &installType,
                                     const QDate &today)
{
    // The store's listed kits are read once, so each header below is checked in memory.
    QSet<int> listed;
    QSqlQuery s = Sql::exec(db, QStringLiteral("SELECT KCL_KCB_IDENTI FROM TPD_KITCLI WHERE KCL_CLI_IDENTI = ?"), {storeId});
    while (s.next())
        listed.insert(s.value(0).toInt());
    std::vector<KitOfferRow> out;
    QSqlQuery q = Sql::exec(db, QStringLiteral("SELECT %1 FROM TPD_KITCAB ORDER BY KCB_CODEXT, KCB_IDENTI")
                                    .arg(QLatin1String(KitColumns)));
    while (q.next()) {
        KitOfferRow k = kitRow(q);
        // Any KCB_GLOBAL value other than "S" or "N" keeps the kit from ever being offered.
        const bool forStore = k.KCB_GLOBAL == QLatin1String("S")
            || (k.KCB_GLOBAL == QLatin1String("N") && listed.contains(k.KCB_IDENTI));
        if (forStore && k.validOn(today) && ServesInstallation(k.KCB_TIPUSU, installType))
            out.push_back(std::move(k));
    }
    return out;
}

KitOfferRow Kit(const QSqlDatabase &db, int kitId)
{
    QSqlQuery q = Sql::exec(db, QStringLiteral("SELECT %1 FROM TPD_KITCAB WHERE KCB_IDENTI = ?").arg(QLatin1String(KitColumns)),
                            {kitId});
    // An unknown id yields a default row whose KCB_IDENTI is 0, which is how callers detect
    // absence.
    return q.next() ? kitRow(q) : KitOfferRow{};
}

std::vector<KitItemRow> Items(const QSqlDatabase &db, int kitId)
{
    std::vector<KitItemRow> out;
    QSqlQuery q = Sql::exec(db, QStringLiteral(
        "SELECT KPR_KCB_IDENTI, PRO_IDENTI, PRO_CODEXT, PRO_DESCRI, KPR_QTDPED, KPR_OBRIGA, KPR_PERDES, KPR_DESPRO "
        "FROM TPD_KITPRO JOIN TPD_PRODUT ON PRO_IDENTI = KPR_PRO_IDENTI WHERE KPR_KCB_IDENTI = ? "
        "ORDER BY PRO_DESCRI, PRO_IDENTI"), {kitId});
    // The values follow the member order of KitItemRow; KPR_OBRIGA is trimmed for comparison with
    // "S".
    while (q.next())
        out.push_back({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toString(), q.value(3).toString(),
                       q.value(4).toDouble(), q.value(5).toString().trimmed(), q.value(6).toDouble(), q.value(7).toDouble()});
    return out;
}

std::vector<KitTermRow> Terms(const QSqlDatabase &db, int kitId)
{
    std::vector<KitTermRow> out;
    QSqlQuery q = Sql::exec(db, QStringLiteral(
        "SELECT KCP_IDENTI, KCP_CPG_IDENTI, CPG_IDENTI, CPG_CODEXT, CPG_DESCRI FROM TPD_KITCPG "
        "JOIN TPD_CONPGT ON CPG_IDENTI = KCP_CPG_IDENTI WHERE KCP_KCB_IDENTI = ? ORDER BY CPG_CODEXT, KCP_IDENTI"), {kitId});
    while (q.next())
        out.push_back({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(), q.value(3).toString(), q.value(4).toString()});
    return out;
}

bool QuantityFixed(const QSqlDatabase &db, int kitId, int productId)
{
    const QVariant v = Sql::scalar(db, QStringLiteral(
        "SELECT KPR_OBRIGA FROM TPD_KITPRO WHERE KPR_KCB_IDENTI = ? AND KPR_PRO_IDENTI = ?"), {kitId, productId});
    // A product that is not in the kit returns no row, so the QVariant is invalid and the result
    // is false.
    return v.isValid() && v.toString().trimmed() == QLatin1String("S");
}

KitOrderOutcome OrderKit(TdmPedido &engine, const KitOfferRow &kit, const std::vector<KitItemRow> &items,
                         const std::vector<KitTermRow> &terms, const KitTermRow *term)
{
    KitOrderOutcome out;
    // This is the first term in the order of the given vector, or 0 when the kit has none.
    const int firstTerm = terms.empty() ? 0 : terms.front().KCP_IDENTI;
    // The flag is cleared first, so only pricing during this run can mark the kit incomplete.
    engine.kits().setIncomplete(false);
    // The kit is one object: its items, or the emptying of an incomplete
    // kit, and its term are written in one transaction. A crash or an item
    // the database refuses leaves the order as it was before the kit.
    try {
        engine.WriteAsOneStep([&] {
            for (const KitItemRow &product : items) {
                // Pricing reads the kit (and its first term) from here while
                // the order has none.
                engine.kits().choose(kit.KCB_IDENTI, firstTerm);
                // tried counts every product attempted, and inserted counts only those that
                // posted; the final message compares the two.
                ++out.tried;
                bool posted = false;
                if (engine.InsertItem() && engine.SetItemCode(product.PRO_CODEXT)) {
                    OrderItem *row = engine.editedItem();
                    // A product that priced without a positive net value is not posted and falls
                    // through to the cancel below.
                    if (row && row->ITP_VLRLIQ > 0) {
                        // Kits are bought in whole units.
                        const double quantity = std::max(1.0, std::floor(product.KPR_QTDPED));
                        posted = engine.SetItemQuantity(quantity) && engine.PostItem();
                    }
                }
                if (posted) {
                    ++out.inserted;
                    continue;
                }
                // The failed edit is dropped before the next product. A write error recorded by
                // the engine is thrown so that the whole step is undone.
                engine.CancelItem();
                if (!engine.LastWriteError.isEmpty())
                    throw DbError(engine.LastWriteError);
                // Pricing sets this when a product the kit may not miss is unavailable. Every item
                // is then deleted and no further products are tried.
                if (engine.kits().incomplete()) {
                    out.messages << QStringLiteral(
                        "Atenção - Existem item(ns) do kit não disponível(is) - Este kit não pode ter faltas !");
                    // No question under the write lock: an item bought from
                    // the shortage list goes back to it.
                    ModeScope quiet(engine, engine.modes().silent());
                    if (!engine.DeleteAllItems())
                        throw VeskError(QStringLiteral("Não foi possível excluir os itens do kit"));
                    break;
                }
            }
            // An incomplete kit leaves the lambda without touching the term or the header.
            if (engine.kits().incomplete())
                return;

            // The kit's term, unless the kit is being applied again after a
            // header change (the term chosen there stays) or has none.
            int paymentTerm = engine.qryPedido.PED_CPG_IDENTI;
            // The order's current term stays when the kit is being reapplied, when there is no
            // term, or when the term's condition is 0.
            if (!engine.kits().reapply() && term && term->KCP_CPG_IDENTI != 0)
                paymentTerm = term->KCP_CPG_IDENTI;
            // The selection always records the chosen kit term, even when no order is loaded to
            // take it.
            engine.kits().choose(kit.KCB_IDENTI, term ? term->KCP_IDENTI : 0);
            // Without a loaded order, only the selection and the reported term change.
            if (engine.hasOrder()) {
                engine.qryPedido.PED_KCB_IDENTI = kit.KCB_IDENTI;
                engine.qryPedido.PED_KCP_IDENTI = term ? term->KCP_IDENTI : 0;
                engine.ApplyHeader(engine.qryPedido.PED_UNI_IDENTI, engine.qryPedido.PED_TIPPED, paymentTerm, false);
            }
            out.paymentTerm = paymentTerm;
        });
    } catch (...) {
        // The flag is cleared so that a later run does not start marked incomplete, and the error
        // is rethrown.
        engine.kits().setIncomplete(false);
        throw;
    }
    // The order was emptied, so inserted is reset to 0. This branch returns before the reapply
    // mark is cleared.
    if (engine.kits().incomplete()) {
        out.incomplete = true;
        engine.kits().setIncomplete(false);
        out.inserted = 0;
        return out;
    }
    engine.kits().setReapply(false);
    // An empty item list gives tried 0 and therefore no message.
    if (out.tried > 0 && out.inserted == 0)
        out.messages << QStringLiteral("Atenção - Ítens do kit não disponíveis !");
    return out;
}

} // namespace Kits

} // namespace vesk

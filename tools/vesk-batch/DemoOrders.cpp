// What the pharmacy has done with the data: orders being typed, closed and
// processed, the distributor's returns for them (pre-invoices and invoices,
// some with shortages, with their batches) and the stores' shortage lists.
#include "DemoCodes.h"
#include "DemoContext.h"

#include "common/Clock.h"
#include "common/Interaction.h"
#include "common/OrderNumber.h"
#include "common/Sql.h"
#include "database/UGlobal.h"
#include "orders/UDmPedido.h"

#include <set>

namespace vesk::demo {

namespace {

// Used both as the user that last changed each order and item row and as the engine's user when
// open orders are repriced, so written and repriced rows carry the same user.
constexpr int kBuyer = 4; // the demo buyer's user id

// One priced order item. Every amount is per unit; Totals and writeReturn multiply it by the
// ordered or the delivered quantity.
struct Line {
    const DemoProduct *product = nullptr;
    double quantity = 0;
    double listPrice = 0;
    double percent = 0;
    double discount = 0;
    double billed = 0;
    double icmsRate = 0;
    double icms = 0;
    double stBase = 0;
    double stValue = 0;
    double net = 0;
};

/// The order's items priced as the distributor's rules would roughly
/// price them: the returns of processed orders keep these values; open
/// orders are priced again by the engine (priceOpenOrders).
Line priceLine(const DemoStore &s, const DemoProduct &p, double quantity, double icmsRate)
{
    Line l;
    l.product = &p;
    l.quantity = quantity;
    // The list price rises 3 % per price column above the first, and stores on TAB02 get 2 % off.
    // For example, a base price of 10.00 at column 3 gives 10.60, or 10.388 before cents() on
    // TAB02.
    const bool chain = s.priceList == QLatin1String("TAB02");
    l.listPrice = cents(p.basePrice * (1.0 + 0.03 * (s.priceColumn - 1)) * (chain ? 0.98 : 1.0));
    // The discount percent comes only from the product group: GEN 12, SIM 6, HPC 3, anything else
    // 0.
    l.percent = p.group == QLatin1String("GEN") ? 12 : p.group == QLatin1String("SIM") ? 6 : p.group == QLatin1String("HPC") ? 3 : 0;
    l.discount = cents(l.listPrice * l.percent / 100.0);
    // billed is the difference of two values already passed through cents(), so it is not rounded
    // again.
    l.billed = l.listPrice - l.discount;
    l.icmsRate = icmsRate;
    l.icms = cents(l.billed * icmsRate / 100.0);
    // ST is the ICMS on the maximum price minus the ICMS already on the billed price. For example,
    // billed 10.00 at 18 % has ICMS 1.80, and a maximum price of 20.00 gives 3.60, so ST is 1.80
    // and net is 11.80. When the difference is zero or negative, both the ST value and its base
    // are cleared.
    l.stBase = p.maxPrice;
    const double st = cents(p.maxPrice * icmsRate / 100.0) - l.icms;
    l.stValue = st > 0 ? st : 0;
    if (st <= 0)
        l.stBase = 0;
    l.net = cents(l.billed + l.stValue);
    return l;
}

// Sums amounts times the ordered quantity, unrounded; writeOrder applies cents() only to the
// finished totals.
struct Totals {
    double gross = 0, discount = 0, net = 0;
    void add(const Line &l)
    {
        gross += l.listPrice * l.quantity;
        discount += l.discount * l.quantity;
        net += l.net * l.quantity;
    }
};

// Writes orders, their items, returns, return items, batches, shortage lists and per-store sent
// counts. Call writeFor once per store, then writeShortages. m_returnId, m_preInvoice and
// m_invoice keep counting across all stores, so return ids and document numbers are unique within
// one run. Every method draws from the shared m_c.rng, so changing the number or order of draws
// changes all the data written after it.
class OrderWriter {
public:
    explicit OrderWriter(DemoContext &c);
    void writeFor(const DemoStore &s);
    void writeShortages();

private:
    std::vector<Line> chooseLines(const DemoStore &s);
    void writeOrder(const DemoStore &s, const QString &number, const QString &state, int day, const std::vector<Line> &lines);
    void writeReturn(const DemoStore &s, const QString &number, int day, const std::vector<Line> &lines);
    // ICMS is 18 % when the store is in the same state as its unit and 12 % otherwise.
    double icmsFor(const DemoStore &s) const { return s.state == m_c.unit(s.unit).state ? 18.0 : 12.0; }

    DemoContext &m_c;
    RowWriter m_orders, m_items, m_returns, m_returnItems, m_batches, m_shortages, m_counter;
    // Each counter is pre-incremented before use: the first return id is 1, the first pre-invoice
    // 5230001 and the first invoice 000418001.
    int m_returnId = 0;
    int m_preInvoice = 5230000;
    int m_invoice = 418000;
};

// Each column list is positional: the values in every add() call for that writer must follow
// exactly this order.
OrderWriter::OrderWriter(DemoContext &c)
    : m_c(c),
      m_orders(c.db, QStringLiteral("TPD_PEDIDO"),
               {QStringLiteral("PED_PEDPAL"), QStringLiteral("PED_MODDIG"), QStringLiteral("PED_TIPPED"),
                QStringLiteral("PED_ORIGEM"), QStringLiteral("PED_DATENT"), QStringLiteral("PED_CNPJ"),
                QStringLiteral("PED_PEDIMP"), QStringLiteral("PED_SLDFLX"), QStringLiteral("PED_AJTPER"),
                QStringLiteral("PED_AJTPER_VISUAL"), QStringLiteral("PED_TOTBRT"), QStringLiteral("PED_QTDITE"),
                QStringLiteral("PED_TOTLIQ"), QStringLiteral("PED_TOTDES"), QStringLiteral("PED_TOTREP"),
                QStringLiteral("PED_VALIDO"), QStringLiteral("PED_DATINI"), QStringLiteral("PED_DATFIM"),
                QStringLiteral("PED_STATUS"), QStringLiteral("PED_USUALT"), QStringLiteral("PED_DATALT"),
                QStringLiteral("PED_CLI_IDENTI"), QStringLiteral("PED_UNI_IDENTI"), QStringLiteral("PED_UNI_CODEXT"),
                QStringLiteral("PED_UNI_UNILOG"), QStringLiteral("PED_UNI_EXTLOG"), QStringLiteral("PED_CPG_IDENTI"),
                QStringLiteral("PED_CPG_CODEXT"), QStringLiteral("PED_SITDES")}),
      m_items(c.db, QStringLiteral("TPD_ITEPED"),
              {QStringLiteral("ITP_PED_PEDPAL"), QStringLiteral("ITP_PRO_IDENTI"), QStringLiteral("ITP_EMBVEN"),
               QStringLiteral("ITP_QTDEMB"), QStringLiteral("ITP_QTDPED"), QStringLiteral("ITP_VLRTAB"),
               QStringLiteral("ITP_AJTPRC"), QStringLiteral("ITP_ORIVEN"), QStringLiteral("ITP_ORIPER"),
               QStringLiteral("ITP_ORIDES"), QStringLiteral("ITP_ORIFAT"), QStringLiteral("ITP_ORILIQ"),
               QStringLiteral("ITP_VLRVEN"), QStringLiteral("ITP_VLRFAT"), QStringLiteral("ITP_PMAXIC"),
               QStringLiteral("ITP_PERDES"), QStringLiteral("ITP_PRZITE"), QStringLiteral("ITP_PROMOC"),
               QStringLiteral("ITP_VLRDES"), QStringLiteral("ITP_VLRLIQ"), QStringLiteral("ITP_DISFLX"),
               QStringLiteral("ITP_ACRFLX"), QStringLiteral("ITP_AJTFLX"), QStringLiteral("ITP_SLDFLX"),
               QStringLiteral("ITP_PERREP"), QStringLiteral("ITP_VLRREP"), QStringLiteral("ITP_ALQICM"),
               QStringLiteral("ITP_BASICM"), QStringLiteral("ITP_VLRICM"), QStringLiteral("ITP_ICMSTA"),
               QStringLiteral("ITP_ICMSTB"), QStringLiteral("ITP_ICMSTV"), QStringLiteral("ITP_SITPRO"),
               QStringLiteral("ITP_SIGPOR"), QStringLiteral("ITP_STATUS"), QStringLiteral("ITP_USUALT"),
               QStringLiteral("ITP_DATALT"), QStringLiteral("ITP_PRO_CODEXT"), QStringLiteral("ITP_FOR_IDENTI"),
               QStringLiteral("ITP_TOTIMD"), QStringLiteral("ITP_PRO_DESCRI"), QStringLiteral("ITP_PMCST")}),
      m_returns(c.db, QStringLiteral("TPD_RETPED"),
                {QStringLiteral("RPD_IDENTI"), QStringLiteral("RPD_UNI_IDENTI"), QStringLiteral("RPD_CLI_IDENTI"),
                 QStringLiteral("RPD_CPG_IDENTI"), QStringLiteral("RPD_PEDPAL"), QStringLiteral("RPD_TIPPED"),
                 QStringLiteral("RPD_ORIGEM"), QStringLiteral("RPD_DATPED"), QStringLiteral("RPD_PRENOT"),
                 QStringLiteral("RPD_DATATD"), QStringLiteral("RPD_NOTFIS"), QStringLiteral("RPD_DATEMI"),
                 QStringLiteral("RPD_QTDITE"), QStringLiteral("RPD_TOTBRT"), QStringLiteral("RPD_TOTFAT"),
                 QStringLiteral("RPD_TOTLIQ"), QStringLiteral("RPD_TOTREP"), QStringLiteral("RPD_DESFAT"),
                 QStringLiteral("RPD_DESLIQ"), QStringLiteral("RPD_BASICM"), QStringLiteral("RPD_VLRICM"),
                 QStringLiteral("RPD_ICMSTB"), QStringLiteral("RPD_ICMSTV"), QStringLiteral("RPD_BASIPI"),
                 QStringLiteral("RPD_VLRIPI"), QStringLiteral("RPD_DATVEN"), QStringLiteral("RPD_DATSAI"),
                 QStringLiteral("RPD_DATENT"), QStringLiteral("RPD_CNPJEM"), QStringLiteral("RPD_UFEMPR"),
                 QStringLiteral("RPD_IEEMPR"), QStringLiteral("RPD_CFOP"), QStringLiteral("RPD_QTDEMB"),
                 QStringLiteral("RPD_PESBRT"), QStringLiteral("RPD_STATUS"), QStringLiteral("RPD_DATALT"),
                 QStringLiteral("RPD_SERNOT"), QStringLiteral("RPD_MODELO"), QStringLiteral("RPD_TOTPRO"),
                 QStringLiteral("RPD_DESPRO"), QStringLiteral("RPD_SITDES"), QStringLiteral("RPD_UNI_CODEXT"),
                 QStringLiteral("RPD_CPG_CODEXT")}),
      m_returnItems(c.db, QStringLiteral("TPD_RETITE"),
                    {QStringLiteral("RIT_RPD_IDENTI"), QStringLiteral("RIT_PRO_IDENTI"), QStringLiteral("RIT_RPD_PEDPAL"),
                     QStringLiteral("RIT_PRO_CODEXT"), QStringLiteral("RIT_PRO_DESCRI"), QStringLiteral("RIT_PRO_CODBAR"),
                     QStringLiteral("RIT_QTDPED"), QStringLiteral("RIT_QTDFAT"), QStringLiteral("RIT_QTDCOR"),
                     QStringLiteral("RIT_VLRBRT"), QStringLiteral("RIT_VLRFAT"), QStringLiteral("RIT_VLRREP"),
                     QStringLiteral("RIT_VLRLIQ"), QStringLiteral("RIT_PERFAT"), QStringLiteral("RIT_PERREP"),
                     QStringLiteral("RIT_PERLIQ"), QStringLiteral("RIT_DESFAT"), QStringLiteral("RIT_DESLIQ"),
                     QStringLiteral("RIT_ALQICM"), QStringLiteral("RIT_BASICM"), QStringLiteral("RIT_VLRICM"),
                     QStringLiteral("RIT_ICMSTB"), QStringLiteral("RIT_ICMSTV"), QStringLiteral("RIT_ALQIPI"),
                     QStringLiteral("RIT_BASIPI"), QStringLiteral("RIT_VLRIPI"), QStringLiteral("RIT_SEQITE"),
                     QStringLiteral("RIT_CLAFIS"), QStringLiteral("RIT_SITTRI"), QStringLiteral("RIT_CFOP"),
                     QStringLiteral("RIT_CSTTRI"), QStringLiteral("RIT_PRZITE"), QStringLiteral("RIT_TRBPIS"),
                     QStringLiteral("RIT_STATUS"), QStringLiteral("RIT_DATALT"), QStringLiteral("RIT_CLI_IDENTI"),
                     QStringLiteral("RIT_SITITE"), QStringLiteral("RIT_DESSIT")}),
      m_batches(c.db, QStringLiteral("TPD_RETLTO"),
                {QStringLiteral("RLT_RIT_RPD_IDENTI"), QStringLiteral("RLT_RIT_PRO_IDENTI"), QStringLiteral("RLT_NUMLOT"),
                 QStringLiteral("RLT_QTDLOT"), QStringLiteral("RLT_DATFAB"), QStringLiteral("RLT_DATVAL"),
                 QStringLiteral("RLT_STATUS"), QStringLiteral("RLT_DATALT")}),
      m_shortages(c.db, QStringLiteral("TPD_FALTAS"),
                  {QStringLiteral("FAL_CLI_IDENTI"), QStringLiteral("FAL_PRO_IDENTI"), QStringLiteral("FAL_PRO_CODEXT"),
                   QStringLiteral("FAL_QTDFAL"), QStringLiteral("FAL_DATALT"), QStringLiteral("FAL_USUALT")}),
      m_counter(c.db, QStringLiteral("TPD_CLIPED"), {QStringLiteral("CPD_CLI_IDENTI"), QStringLiteral("CPD_QTDPED")})
{
}

// Picks between 4 and 22 distinct products. Attempts are capped at twenty times the wanted count,
// so a catalogue with few eligible products yields fewer lines, possibly none.
std::vector<Line> OrderWriter::chooseLines(const DemoStore &s)
{
    // Products sold at the store's unit, each at most once per order.
    const int column = m_c.unit(s.unit).column;
    const int wanted = m_c.rng.between(4, 22);
    std::vector<Line> lines;
    std::set<int> taken;
    for (int tries = 0; int(lines.size()) < wanted && tries < wanted * 20; ++tries) {
        const DemoProduct &p = m_c.products[std::size_t(m_c.rng.between(0, int(m_c.products.size()) - 1))];
        // situations holds one flag per price column, separated by ';', and the unit's column is
        // 1-based. For example, column 2 of "N;S;N" reads "S", so the product is skipped.
        if (p.deleted || p.situations.section(QLatin1Char(';'), column - 1, column - 1) == QLatin1String("S"))
            continue;
        // A product drawn twice is dropped, but the draw still counts as an attempt.
        if (!taken.insert(p.id).second)
            continue;
        // Medicines are ordered in 1 to 30 units, other products in 1 to 6.
        const double qty = p.medicine ? m_c.rng.between(1, 30) : m_c.rng.between(1, 6);
        lines.push_back(priceLine(s, p, qty, icmsFor(s)));
    }
    return lines;
}

/// The first orders are one of each case, so that even the smallest data
/// set has an open, a closed, a processed and invoiced, and a processed
/// but not yet invoiced order.
void fixedCase(int ordersBefore, QString &state, int &day)
{
    // Keyed on the run-wide order count, so the four cases fall on the first four orders written,
    // spread over the next stores if ordersPerStore is below four. State "0" is open, "2" closed
    // and "4" processed. Day -12 is old enough for an invoice; day -1 leaves only a pre-invoice.
    switch (ordersBefore) {
    case 0:
        state = QStringLiteral("0");
        day = 0;
        break;
    case 1:
        state = QStringLiteral("2");
        day = 0;
        break;
    case 2:
        state = QStringLiteral("4");
        day = -12;
        break;
    case 3:
        state = QStringLiteral("4");
        day = -1;
        break;
    default:
        break;
    }
}

void OrderWriter::writeFor(const DemoStore &s)
{
    int sent = 0;
    for (int k = 0; k < m_c.profile.ordersPerStore; ++k) {
        // The roll and day are drawn even for fixed cases, which fixedCase then overrides, so the
        // random sequence does not depend on the case. About 60 % are processed orders dated 1 to
        // 45 days back, 20 % closed and 20 % open, dated today.
        const double roll = m_c.rng.unit();
        QString state = roll < 0.6 ? QStringLiteral("4") : roll < 0.8 ? QStringLiteral("2") : QStringLiteral("0");
        int day = state == QLatin1String("4") ? -m_c.rng.between(1, 45) : 0;
        fixedCase(m_c.ordersWritten, state, day);
        // The count is incremented before formatting, so order numbers start at 1.
        const QString number = OrderNumber::format(++m_c.ordersWritten);
        const std::vector<Line> lines = chooseLines(s);
        writeOrder(s, number, state, day, lines);
        // Only processed orders get a distributor return and count as sent.
        if (state == QLatin1String("4")) {
            writeReturn(s, number, day, lines);
            ++sent;
        }
    }
    // Orders sent in the period, which the store lists mark in blue.
    m_counter.add({s.id, sent});
}

void OrderWriter::writeOrder(const DemoStore &s, const QString &number, const QString &state, int day, const std::vector<Line> &lines)
{
    const int hour = m_c.rng.between(8, 17);
    const int minute = m_c.rng.between(0, 59);
    const QString started = m_c.at(day, hour, minute, m_c.rng.between(0, 59));
    // The change time is five minutes after the start, clamped at minute 59, with seconds 0.
    const QString changed = m_c.at(day, hour, std::min(59, minute + 5), 0);
    Totals t;
    for (const Line &l : lines) {
        t.add(l);
        const DemoProduct &p = *l.product;
        // Products signed MED are written with the sign "SC"; other signs are kept as they are.
        const QString sign = p.sign == QLatin1String("MED") ? QStringLiteral("SC") : p.sign;
        // Flex and representative columns are zero, the item term is 28, and the ST rate is filled
        // only when the line carries ST.
        m_items.add({number, p.id, p.packaging, double(p.perPack), l.quantity, l.listPrice, 0.0, l.listPrice, l.percent,
                     l.discount, l.billed, l.net, l.listPrice, l.billed, p.maxPrice, l.percent, 28, QStringLiteral("N"),
                     l.discount, l.net, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, l.icmsRate, l.billed, l.icms,
                     l.stValue > 0 ? l.icmsRate : 0.0, l.stBase, l.stValue, QStringLiteral("A"), sign, QStringLiteral("0"),
                     kBuyer, changed, p.code, p.supplier, 0, p.description, p.maxPrice});
    }
    const DemoUnit &u = m_c.unit(s.unit);
    // paymentTerm is a 1-based position in m_c.terms.
    const DemoTerm &term = m_c.terms[std::size_t(s.paymentTerm - 1)];
    // Every header is complete (unit, order type and the store's term): an
    // open order too is valid, so that the engine reprices its items.
    const bool open = state == QLatin1String("0");
    // Processed orders show FATURADO; open and closed ones show AGUARDANDO.
    const QString situation = state == QLatin1String("4") ? QStringLiteral("FATURADO") : QStringLiteral("AGUARDANDO");
    // Totals are rounded only here. The entry date is the day after the order, and open orders
    // have no end date.
    m_orders.add({number, QStringLiteral("1"), QStringLiteral("NR"), QStringLiteral("B2B"), m_c.at(day + 1), s.cnpj,
                  QStringLiteral("N"), 0.0, 0.0, 0.0, cents(t.gross), int(lines.size()), cents(t.net), cents(t.discount), 0.0,
                  QStringLiteral("S"), started, open ? QVariant() : QVariant(changed), state,
                  kBuyer, changed, s.id, u.id, u.code, u.id, u.code, term.id, term.code, situation});
}

// Writes the distributor's return for one processed order. Its values are the Line prices computed
// at order time, with cut quantities removed.
void OrderWriter::writeReturn(const DemoStore &s, const QString &number, int day, const std::vector<Line> &lines)
{
    const int id = ++m_returnId;
    const DemoUnit &u = m_c.unit(s.unit);
    const DemoTerm &term = m_c.terms[std::size_t(s.paymentTerm - 1)];
    // Orders of the last two days have only their pre-invoice so far.
    const bool invoiced = day < -2;
    // Stamped at 07:00 on the day after the order, but never later than today: day -1 gives today,
    // day -12 gives day -11.
    const QString changed = m_c.at(std::min(0, day + 1), 7);
    double gross = 0, billed = 0, net = 0, discount = 0, icmsBase = 0, icms = 0, stBase = 0, st = 0;
    bool shortage = false;
    int seq = 0;
    for (const Line &l : lines) {
        const DemoProduct &p = *l.product;
        // About one item in six is cut: out of stock ("1") or cut at billing ("2").
        double cut = 0;
        QString sit = QStringLiteral("0"), text = QStringLiteral("FATURADO");
        // The first returned item of all is always cut.
        if (m_c.rng.chance(0.16) || (id == 1 && seq == 0)) {
            cut = m_c.rng.chance(0.4) ? l.quantity : double(m_c.rng.between(1, int(l.quantity)));
            const bool stock = m_c.rng.chance(0.6);
            sit = stock ? QStringLiteral("1") : QStringLiteral("2");
            text = stock ? QStringLiteral("FALTA NO ESTOQUE") : QStringLiteral("CORTE NO FATURAMENTO");
            shortage = true;
        }
        const double qty = l.quantity - cut;
        // Gross counts the ordered quantity; every other total counts only the delivered quantity.
        gross += l.listPrice * l.quantity;
        billed += l.billed * qty;
        net += l.net * qty;
        discount += l.discount * qty;
        icmsBase += l.billed * qty;
        icms += l.icms * qty;
        stBase += l.stBase * qty;
        st += l.stValue * qty;
        const bool withSt = l.stValue > 0;
        const bool sameState = s.state == u.state;
        // The CFOP depends on whether the item carries ST and whether store and unit share a
        // state: 5405 or 6404 with ST, 5102 or 6102 without.
        const int cfop = withSt ? (sameState ? 5405 : 6404) : (sameState ? 5102 : 6102);
        // Tax amounts are the per-unit values times the delivered quantity. The sequence starts at
        // 1.
        m_returnItems.add({id, p.id, number, p.code, p.description, p.barcode, l.quantity, qty, cut, l.listPrice, l.billed,
                           0.0, l.net, l.percent, 0.0, l.percent, l.discount, l.discount, l.icmsRate, l.billed * qty,
                           l.icms * qty, l.stBase * qty, l.stValue * qty, 0.0, 0.0, 0.0, ++seq, p.fiscalClass.toInt(),
                           withSt ? QStringLiteral("ST") : QStringLiteral("TRIB"), cfop,
                           withSt ? QStringLiteral("060") : QStringLiteral("000"), term.days,
                           p.medicine ? QStringLiteral("P") : QStringLiteral("N"), QStringLiteral("0"), changed, s.id, sit, text});
        // Batches are written only for invoiced returns and only for items with something
        // delivered.
        if (invoiced && qty > 0) {
            // One batch, or two when the stock came from two lots.
            const int parts = qty >= 2 && m_c.rng.chance(0.25) ? 2 : 1;
            double left = qty;
            for (int b = 1; b <= parts; ++b) {
                const double inLot = b == parts ? left : std::floor(qty / 2);
                left -= inLot;
                // Manufactured 60 to 500 days ago. The lot name is "L", then the manufacture month
                // as yyMM, then four random digits. Expiry is 730 days later for medicines and
                // 1095 for other products.
                const int made = -m_c.rng.between(60, 500);
                const QString lot = QStringLiteral("L%1%2").arg(m_c.today.addDays(made).toString(QStringLiteral("yyMM")))
                                        .arg(m_c.rng.between(1000, 9999));
                m_batches.add({id, p.id, lot, inLot, m_c.at(made), m_c.at(made + (p.medicine ? 730 : 1095)), QStringLiteral("0"), changed});
            }
        }
    }
    // Built from fixed digits plus the unit id padded to four digits (unit 7 gives "612345670007")
    // and passed through cnpj().
    const QString distributorCnpj = cnpj(QStringLiteral("61234567%1").arg(u.id, 4, 10, QLatin1Char('0')));
    const QString situation = shortage ? QStringLiteral("FATURADO PARCIAL") : QStringLiteral("FATURADO");
    const QString served = m_c.at(day, 19, 30);
    // The invoice number advances only for invoiced returns and is zero-padded to nine digits.
    const QVariant invoice = invoiced ? QVariant(QStringLiteral("%1").arg(++m_invoice, 9, 10, QLatin1Char('0'))) : QVariant();
    const QVariant issued = invoiced ? QVariant(m_c.at(day + 1, 6)) : QVariant();
    // The due date is the issue day plus the term's days, and entry is two days after the order.
    // The header CFOP uses the ST codes whatever its items carry. Volumes are lines / 6, at least
    // 1, and the weight is 0.35 per line, so 12 lines give 2 volumes and 4.2.
    m_returns.add({id, u.id, s.id, term.id, number, QStringLiteral("NR"), QStringLiteral("B2B"), m_c.at(day, 9),
                   QString::number(++m_preInvoice), served, invoice, issued, double(lines.size()), cents(gross),
                   cents(billed), cents(net), 0.0, cents(discount), cents(discount), cents(icmsBase), cents(icms),
                   cents(stBase), cents(st), 0.0, 0.0, invoiced ? QVariant(m_c.at(day + 1 + term.days)) : QVariant(),
                   issued, invoiced ? QVariant(m_c.at(day + 2, 10)) : QVariant(), distributorCnpj, u.state,
                   QString::number(110000000000LL + u.id * 1111), s.state == u.state ? 5405 : 6404,
                   std::max(1, int(lines.size()) / 6), cents(0.35 * lines.size()), QStringLiteral("0"), changed,
                   QStringLiteral("1"), QStringLiteral("55"), 0.0, 0.0, situation, u.code, term.code});
}

// Lists for the first shortageStores stores, clamped to the number of stores. Each list needs 5 to
// 20 distinct non-deleted products, and the loop ends only once it has them, so the catalogue must
// hold at least 20 such products.
void OrderWriter::writeShortages()
{
    const int stores = std::min<int>(m_c.profile.shortageStores, int(m_c.stores.size()));
    for (int i = 0; i < stores; ++i) {
        const DemoStore &s = m_c.stores[std::size_t(i)];
        std::set<int> taken;
        const int n = m_c.rng.between(5, 20);
        while (int(taken.size()) < n) {
            const DemoProduct &p = m_c.products[std::size_t(m_c.rng.between(0, int(m_c.products.size()) - 1))];
            if (p.deleted || !taken.insert(p.id).second)
                continue;
            // Each shortage is 1 to 24 units, dated within the last six days between 08:00 and
            // 18:59, and changed by user 5.
            m_shortages.add({s.id, p.id, p.code, double(m_c.rng.between(1, 24)),
                             m_c.at(-m_c.rng.between(0, 6), m_c.rng.between(8, 18), m_c.rng.between(0, 59)), 5});
        }
    }
}

} // namespace

// Must run before priceOpenOrders, which reads the PED_KCB_IDENTI set here to choose how each open
// order is opened.
void fillOrdersAndReturns(DemoContext &c)
{
    OrderWriter w(c);
    for (const DemoStore &s : c.stores)
        w.writeFor(s);
    w.writeShortages();
    // The third store's orders were bought from the first kit: its
    // pre-orders, open or processed, with their returns.
    if (c.stores.size() >= 3) {
        const int store = c.stores[2].id;
        // Marks every order of the third store, whatever its state, as coming from kit 1; its
        // returns get the same origin.
        Sql::exec(c.db, QStringLiteral("UPDATE TPD_PEDIDO SET PED_ORIGEM = 'KIT', PED_KCB_IDENTI = 1 WHERE PED_CLI_IDENTI = ?"), {store});
        Sql::exec(c.db, QStringLiteral("UPDATE TPD_RETPED SET RPD_ORIGEM = 'KIT' WHERE RPD_CLI_IDENTI = ?"), {store});
    }
}

void priceOpenOrders(DemoContext &c)
{
    // The engine prices by the clock: the demo's own day, at a fixed hour,
    // so that the same seed and date give the same file.
    const Clock::Fixed at(QDateTime(c.today, QTime(9, 0)));
    HeadlessInteraction ui;
    ui.quiet = true;
    TGlobal global;
    // Global settings are loaded from the demo database first; UserId is set afterwards so
    // repricing saves under the buyer.
    global.load(c.db, ui);
    global.UserId = kBuyer;
    QStringList numbers;
    QList<bool> kits;
    // Only open orders, sorted by number so they are repriced in the same order every run. A null
    // kit id reads as 0, that is, no kit.
    QSqlQuery q = Sql::exec(c.db, QStringLiteral(
        "SELECT PED_PEDPAL, COALESCE(PED_KCB_IDENTI, 0) FROM TPD_PEDIDO WHERE PED_STATUS = '0' ORDER BY PED_PEDPAL"));
    while (q.next()) {
        numbers << q.value(0).toString();
        kits << (q.value(1).toInt() >= 1);
    }
    // With no open orders, the engine is never built.
    if (numbers.isEmpty())
        return;
    TdmPedido engine(c.db, global, ui);
    // Batch mode stays on until the function returns.
    const ModeScope batch = engine.batch();
    for (int i = 0; i < numbers.size(); ++i) {
        // Opened as the order inquiry opens it: a kit's order as a
        // pre-order. Opening an open order reprices it and saves it.
        engine.OrderMode = kits[i] ? QStringLiteral("PREPEDIDO") : QStringLiteral("PEDIDO");
        engine.OpenOrder(numbers[i], false);
    }
    // The mode is cleared so the engine keeps no order mode after the loop.
    engine.OrderMode.clear();
}

} // namespace vesk::demo

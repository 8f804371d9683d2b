/*
 * Answers the diagnostics window's requests by name. A list or log registered through setList or
 * setLog is used first. Otherwise a few names are served from the order engine itself: its items
 * and discount records as typed rows, its allowed payment terms, and its discount methods with
 * fixed columns. Any other name gives an empty list or log. Every source is called again on each
 * request, so each answer reflects the engine's state at that moment.
 */
#include "OrderDiagnostics.h"

#include "model/RowBinding.h"
#include "orders/UDmPedido.h"

namespace vesk {

namespace {

// Builds field names and value rows from each row type's own column list, so values show as
// RowBinding stores them: an empty text, or a zero optional link, comes out as a null value.
template <class Row>
DiagnosticList typedRows(const std::vector<Row> &rows)
{
    DiagnosticList list;
    for (const auto &c : Row::columns())
        list.fields << QString::fromLatin1(c.name);
    for (const Row &row : rows) {
        QVariantList values;
        for (const auto &c : Row::columns())
            values << RowBinding::get(row, c);
        list.rows << values;
    }
    return list;
}

// The payment terms the rules allow the current order, with the log of how
// each was judged; nothing without an order.
AllowedPaymentTerms allowedTerms(const TdmPedido &engine)
{
    if (!engine.hasOrder())
        return {};
    // The rules are evaluated again on each call, so the qryCliCpg list and the paymentTerms log
    // each judge the current header afresh.
    return engine.rules().LoadAllowedPaymentTerms(engine.reference(), engine.pricingContext(false));
}

DiagnosticList termRows(const TdmPedido &engine)
{
    DiagnosticList list;
    list.fields = QStringList{QStringLiteral("CPG_IDENTI"), QStringLiteral("CPG_CODEXT"), QStringLiteral("CPG_DESCRI")};
    for (const PaymentTermRow &t : allowedTerms(engine).terms)
        list.rows << QVariantList{t.CPG_IDENTI, t.CPG_CODEXT, t.CPG_DESCRI};
    return list;
}

DiagnosticList methodRows(const TdmPedido &engine)
{
    DiagnosticList list;
    list.fields = QStringList{QStringLiteral("MDE_IDENTI"), QStringLiteral("MDE_SEQUEN"), QStringLiteral("MDE_TIPMET"),
                              QStringLiteral("MDE_FILTRA"), QStringLiteral("MDE_SITREG")};
    for (const DiscountMethodRow &m : engine.methodList)
        list.rows << QVariantList{m.MDE_IDENTI, m.MDE_SEQUEN, m.MDE_TIPMET, m.MDE_FILTRA, m.MDE_SITREG};
    return list;
}

} // namespace

EngineDiagnostics::EngineDiagnostics(TdmPedido &engine)
    : m_engine(engine)
{
}

void EngineDiagnostics::setList(const QString &cursor, std::function<DiagnosticList()> source)
{
    m_lists[cursor] = std::move(source);
}

void EngineDiagnostics::setLog(const QString &name, std::function<QStringList()> source)
{
    m_logs[name] = std::move(source);
}

DiagnosticList EngineDiagnostics::list(const QString &cursor) const
{
    // A registered source takes precedence over the engine's own lists, even for the four names
    // handled below; a registered but empty function is passed over.
    if (const auto it = m_lists.find(cursor); it != m_lists.end() && it->second)
        return it->second();
    if (cursor == QLatin1String("qryItePed"))
        return typedRows(m_engine.qryItePed);
    if (cursor == QLatin1String("qryIteMds"))
        return typedRows(m_engine.qryIteMds);
    if (cursor == QLatin1String("qryCliCpg"))
        return termRows(m_engine);
    if (cursor == QLatin1String("qryMetDes"))
        return methodRows(m_engine);
    return {};
}

QStringList EngineDiagnostics::log(const QString &name) const
{
    if (const auto it = m_logs.find(name); it != m_logs.end() && it->second)
        return it->second();
    if (name == QLatin1String("methods"))
        return m_engine.methodLog;
    if (name == QLatin1String("paymentTerms"))
        return allowedTerms(m_engine).log;
    return {};
}

} // namespace vesk

#include "OrderDiagnostics.h"

#include "orders/RowBinding.h"
#include "orders/UDmPedido.h"

namespace vesk {

namespace {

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

DiagnosticList allowedTerms(TdmPedido &engine)
{
    DiagnosticList list;
    list.fields = QStringList{QStringLiteral("CPG_IDENTI"), QStringLiteral("CPG_CODEXT"), QStringLiteral("CPG_DESCRI")};
    if (!engine.hasOrder())
        return list;
    // The order's own unit and type: the probe leaves the order untouched.
    for (const PaymentTermRow &t : engine.ProbePaymentTerms(engine.qryPedido.PED_UNI_IDENTI, engine.qryPedido.PED_TIPPED))
        list.rows << QVariantList{t.CPG_IDENTI, t.CPG_CODEXT, t.CPG_DESCRI};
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
    if (const auto it = m_lists.find(cursor); it != m_lists.end() && it->second)
        return it->second();
    if (cursor == QLatin1String("qryItePed"))
        return typedRows(m_engine.qryItePed);
    if (cursor == QLatin1String("qryIteMds"))
        return typedRows(m_engine.qryIteMds);
    if (cursor == QLatin1String("qryCliCpg"))
        return allowedTerms(m_engine);
    return {};
}

QStringList EngineDiagnostics::log(const QString &name) const
{
    if (const auto it = m_logs.find(name); it != m_logs.end() && it->second)
        return it->second();
    return {};
}

} // namespace vesk

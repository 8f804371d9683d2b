/*
 * Builds the three banded report documents from the database. Each report function writes a fixed
 * select, lets addFilters append the dialog's conditions as bound values, runs the query and walks
 * the rows sorted by order number. A row whose order differs from the current group's key closes
 * that group through a local finish lambda and opens a new group, whose header is read from that
 * first row. finish runs once more after the loop for the last group. The helpers format every
 * value as a pt-BR string, so the layout receives only text.
 */
#include "ReportData.h"

#include "common/DbDateTime.h"
#include "common/OrderNumber.h"
#include "common/Sql.h"

#include <QLocale>
#include <QSqlQuery>
#include <QSqlRecord>

#include <map>
#include <set>

namespace vesk::reports {

namespace {

// All formatters share this locale, so decimals use a comma and thousands a dot.
const QLocale kBrazil(QLocale::Portuguese, QLocale::Brazil);

// Appends the filter conditions: fixed text, bound values.
void addFilters(QString &sql, QVariantList &values, const ReportFilter &f, const QString &orderColumn,
                const QString &dateColumn, const QString &storeColumn)
{
    // Each condition starts with " and ", so the caller's SQL must already end inside a where
    // clause; an unset filter adds neither text nor a value.
    if (!f.orderNumber.isEmpty()) {
        sql += QStringLiteral(" and ") + orderColumn + QStringLiteral(" = ?");
        values << f.orderNumber;
    }
    if (f.date.isValid()) {
        // The day only: the time of day never counts.
        sql += QStringLiteral(" and substr(CAST(") + dateColumn + QStringLiteral(" AS TEXT), 1, 10) = ?");
        values << f.date.toString(Qt::ISODate);
    }
    // Zero adds no condition; any other id is compared with the column the report passes as
    // storeColumn.
    if (f.storeId != 0) {
        sql += QStringLiteral(" and ") + storeColumn + QStringLiteral(" = ?");
        values << f.storeId;
    }
}

// Reads a column by name and trims it, so padded values print without blanks; a null value gives
// an empty string.
QString text(const QSqlQuery &q, const char *column)
{
    return q.value(QString::fromLatin1(column)).toString().trimmed();
}

// A null or non-numeric value reads as 0, so a missing total prints as "0,00".
double number(const QSqlQuery &q, const char *column)
{
    return q.value(QString::fromLatin1(column)).toDouble();
}

// "12" and "Loja" give "12 - Loja"; when one part is empty the other is returned alone, and two
// empty parts give an empty string.
QString joined(const QString &code, const QString &name)
{
    if (code.isEmpty())
        return name;
    return name.isEmpty() ? code : code + QStringLiteral(" - ") + name;
}

// Two decimals and no percent sign: 12.5 prints as "12,50".
QString percent(double value)
{
    return kBrazil.toString(value, 'f', 2);
}

// The smallest barcode of a product, as every report shows it.
const QString kSmallestBarcode = QStringLiteral(
    "(select min(b.BAR_CODBAR) from TPD_CODBAR b where b.BAR_PRO_IDENTI = %1)");

} // namespace

// "-5" parses but is refused by the range check, as is any number over eleven digits. An empty
// string is returned for blank input, so addFilters adds no order condition.
std::optional<QString> orderNumberFilter(const QString &typed)
{
    const QString t = typed.trimmed();
    if (t.isEmpty())
        return QString();
    bool ok = false;
    const qlonglong n = t.toLongLong(&ok);
    if (!ok || n < 0 || n > 99999999999LL)
        return std::nullopt;
    return OrderNumber::format(n);
}

// Always two decimals with thousands grouped: 1234.5 gives "1.234,50".
QString money(double value)
{
    return kBrazil.toString(value, 'f', 2);
}

QString quantity(double value)
{
    const double whole = std::round(value);
    if (std::abs(value - whole) < 1e-9)
        return kBrazil.toString(qlonglong(whole));
    return kBrazil.toString(value, 'f', 3);
}

// Keeps only the day. Text that DbDateTime::fromText cannot parse, including an empty value, gives
// an empty string.
QString dateText(const QString &isoDateTime)
{
    const QDateTime dt = DbDateTime::fromText(isoDateTime);
    return dt.isValid() ? dt.date().toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

ReportDocument ordersReport(const QSqlDatabase &db, const ReportFilter &filter, const QDate &printDate)
{
    ReportDocument doc;
    doc.title = QStringLiteral("Orçamento");
    doc.description = QStringLiteral("Pedidos");
    doc.programName = QStringLiteral("Pedido/frmRelPedido");
    doc.printDate = printDate;
    doc.pageBreakPerGroup = filter.pageBreak;
    // Each row pushed below lists its six cells in this column order; the third value marks
    // right-aligned numeric columns.
    doc.columns = {{QStringLiteral("Código"), 1.3},         {QStringLiteral("Produto"), 4.2},
                   {QStringLiteral("Qtd. Pedida"), 1.1, true}, {QStringLiteral("Preço tabela"), 1.3, true},
                   {QStringLiteral("Perc. Desconto"), 1.3, true}, {QStringLiteral("Vlr. a faturar"), 1.4, true}};

    // Product code, product name and unit code fall back to the copies stored on the order or item
    // when the left join finds no row. The barcode subquery is bound to the item's product id.
    QString sql = QStringLiteral(
        "select p.PED_PEDPAL, p.PED_EXTERN, p.PED_DATINI, p.PED_TIPPED, p.PED_OBSNOT, p.PED_TOTBRT, "
        "p.PED_TOTDES, p.PED_TOTLIQ, p.PED_TOTREP, p.PED_QTDITE, c.CLI_CODEXT, c.CLI_RAZSOC, "
        "coalesce(u.UNI_CODEXT, p.PED_UNI_CODEXT) as UNI_CODEXT, u.UNI_UNIFED, g.CPG_DESCRI, "
        "coalesce(pr.PRO_CODEXT, i.ITP_PRO_CODEXT) as PRO_CODEXT, "
        "coalesce(pr.PRO_DESCRI, i.ITP_PRO_DESCRI) as PRO_DESCRI, "
        "i.ITP_QTDPED, i.ITP_VLRVEN, i.ITP_PERDES, i.ITP_VLRLIQ, %1 as BAR_CODBAR "
        "from TPD_PEDIDO p "
        "join TPD_ITEPED i on i.ITP_PED_PEDPAL = p.PED_PEDPAL "
        "left join TPD_PRODUT pr on pr.PRO_IDENTI = i.ITP_PRO_IDENTI "
        "left join TPD_CLIENT c on c.CLI_IDENTI = p.PED_CLI_IDENTI "
        "left join TPD_UNIDAD u on u.UNI_IDENTI = p.PED_UNI_IDENTI "
        "left join TPD_CONPGT g on g.CPG_IDENTI = p.PED_CPG_IDENTI "
        "where p.PED_STATUS in ('0', '2', '3')")
                      .arg(kSmallestBarcode.arg(QStringLiteral("i.ITP_PRO_IDENTI")));
    QVariantList values;
    addFilters(sql, values, filter, QStringLiteral("p.PED_PEDPAL"), QStringLiteral("p.PED_DATINI"),
               QStringLiteral("p.PED_CLI_IDENTI"));
    // The grouping loop depends on order number coming first: rows of one order must be adjacent,
    // or that order would open several groups.
    sql += QStringLiteral(" order by p.PED_PEDPAL, PRO_DESCRI, i.ITP_PRO_IDENTI");

    QSqlQuery q = Sql::exec(db, sql, values);
    // The footer prints the order's own totals, which every row of the group
    // carries, and the quantity summed over the printed items.
    struct OrderTotals {
        // bruto, desconto, liquido, repasse and itens are the order's own columns, read from the
        // group's first row; only pedida is summed item by item.
        double bruto = 0, desconto = 0, liquido = 0, repasse = 0, itens = 0, pedida = 0;
    } totals;
    // The pointer is taken again after each emplace_back, because adding a group may move the
    // vector's elements.
    ReportGroup *group = nullptr;
    // The footer must be written before totals are overwritten for the next order, so finish runs
    // before a new group opens.
    auto finish = [&] {
        if (!group)
            return;
        group->footer = {
            {{QStringLiteral("Total Bruto:"), money(totals.bruto)},
             {QStringLiteral("Total Desconto:"), money(totals.desconto)},
             {QStringLiteral("Total Líquido:"), money(totals.liquido)}},
            {{QStringLiteral("Desconto Repasse......:"), money(totals.repasse)}},
            {{QStringLiteral("Quant. Itens.................:"), quantity(totals.itens)}},
            {{QStringLiteral("Quant. Pedida..............:"), quantity(totals.pedida)}},
        };
    };
    while (q.next()) {
        const QString order = text(q, "PED_PEDPAL");
        if (!group || group->key != order) {
            finish();
            doc.groups.emplace_back();
            group = &doc.groups.back();
            group->key = order;
            // The order-level columns are the same on every row of the order, so they are read
            // once; pedida restarts at 0.
            totals = {number(q, "PED_TOTBRT"), number(q, "PED_TOTDES"), number(q, "PED_TOTLIQ"),
                      number(q, "PED_TOTREP"), number(q, "PED_QTDITE"), 0};
            group->header = {
                {{QStringLiteral("Nro. Pedido:"), order},
                 {QStringLiteral("Pedido Interno:"), text(q, "PED_EXTERN")},
                 {QStringLiteral("Data Pedido:"), dateText(text(q, "PED_DATINI"))},
                 {QStringLiteral("Tipo Pedido:"), text(q, "PED_TIPPED")}},
                {{QStringLiteral("Unid. Faturamento:"), joined(text(q, "UNI_CODEXT"), text(q, "UNI_UNIFED"))},
                 {QStringLiteral("Cond. Pagto:"), text(q, "CPG_DESCRI")}},
                {{QString(), joined(text(q, "CLI_CODEXT"), text(q, "CLI_RAZSOC"))}},
                {{QStringLiteral("Obs. Pedido:"), text(q, "PED_OBSNOT")}},
            };
        }
        const double qty = number(q, "ITP_QTDPED");
        totals.pedida += qty;
        // The last cell is the net unit value times the ordered quantity: 2 units at 10.5 give
        // "21,00".
        group->rows.push_back({text(q, "PRO_CODEXT"), text(q, "PRO_DESCRI"), quantity(qty),
                               money(number(q, "ITP_VLRVEN")), percent(number(q, "ITP_PERDES")),
                               money(number(q, "ITP_VLRLIQ") * qty)});
    }
    // Closes the last group. With no rows, group stays null and the document has no groups.
    finish();
    return doc;
}

namespace {

// The document number of a return: the invoice, or the pre-invoice while
// there is no invoice yet.
const QString kDocumentNumber = QStringLiteral(
    "case when r.RPD_NOTFIS is null or trim(r.RPD_NOTFIS) = '' then r.RPD_PRENOT else r.RPD_NOTFIS end");

// The returns of one order may be several (a pre-invoice, then its
// invoices): the header names every document once, in the order read.
void addDistinct(QString &list, const QString &value)
{
    // Empty values are skipped; adding "10", "11" and then "10" again leaves "10, 11".
    if (value.isEmpty() || list.split(QStringLiteral(", ")).contains(value))
        return;
    list += (list.isEmpty() ? QString() : QStringLiteral(", ")) + value;
}

} // namespace

ReportDocument returnsReport(const QSqlDatabase &db, const ReportFilter &filter, const QDate &printDate)
{
    ReportDocument doc;
    doc.title = QStringLiteral("Relatório de Notas / Pré Notas");
    doc.description = doc.title;
    doc.programName = QStringLiteral("Pedido/frmRelPreNot");
    doc.printDate = printDate;
    doc.pageBreakPerGroup = filter.pageBreak;
    doc.columns = {{QStringLiteral("Código"), 1.2},           {QStringLiteral("Produto"), 3.6},
                   {QStringLiteral("Qtd.Ped."), 0.9, true},    {QStringLiteral("Qtde.Fat."), 0.9, true},
                   {QStringLiteral("Preço tabela"), 1.1, true}, {QStringLiteral("Perc.Desc/Item"), 1.2, true},
                   {QStringLiteral("Vlr.liquido"), 1.1, true},  {QStringLiteral("Valor ST"), 1.0, true}};

    // The always-true where lets addFilters append its " and " conditions. %1 becomes the
    // expression that picks the invoice number, or the pre-invoice number when the invoice is
    // blank.
    QString sql = QStringLiteral(
        "select r.RPD_IDENTI, r.RPD_PEDPAL, r.RPD_EXTERN, r.RPD_DATPED, r.RPD_DATATD, r.RPD_TIPPED, "
        "r.RPD_OBSNOT, r.RPD_QTDITE, r.RPD_TOTBRT, r.RPD_DESFAT, r.RPD_TOTREP, r.RPD_TOTLIQ, "
        "%1 as RPD_NOTFIS_FMT, c.CLI_CODEXT, c.CLI_RAZSOC, "
        "coalesce(u.UNI_CODEXT, r.RPD_UNI_CODEXT) as UNI_CODEXT, u.UNI_UNIFED, "
        "coalesce(g.CPG_CODEXT, r.RPD_CPG_CODEXT) as CPG_CODEXT, g.CPG_DESCRI, "
        "i.RIT_PRO_CODEXT, i.RIT_PRO_DESCRI, i.RIT_QTDPED, i.RIT_QTDFAT, i.RIT_VLRBRT, i.RIT_PERFAT, "
        "i.RIT_VLRLIQ, i.RIT_ICMSTV "
        "from TPD_RETPED r "
        "join TPD_RETITE i on i.RIT_RPD_IDENTI = r.RPD_IDENTI "
        "left join TPD_CLIENT c on c.CLI_IDENTI = r.RPD_CLI_IDENTI "
        "left join TPD_UNIDAD u on u.UNI_IDENTI = r.RPD_UNI_IDENTI "
        "left join TPD_CONPGT g on g.CPG_IDENTI = r.RPD_CPG_IDENTI "
        "where 1 = 1")
                      .arg(kDocumentNumber);
    QVariantList values;
    addFilters(sql, values, filter, QStringLiteral("r.RPD_PEDPAL"), QStringLiteral("r.RPD_DATPED"),
               QStringLiteral("r.RPD_CLI_IDENTI"));
    // Sorting by return id after the order keeps each return's items together within its order's
    // group.
    sql += QStringLiteral(" order by r.RPD_PEDPAL, r.RPD_IDENTI, i.RIT_SEQITE, i.RIT_PRO_CODEXT");

    QSqlQuery q = Sql::exec(db, sql, values);
    // One group spans every return of an order. returns holds the ids already summed, documents
    // holds the distinct document numbers, and observation and items come from the group's first
    // row.
    struct ReturnTotals {
        double bruto = 0, desconto = 0, repasse = 0, liquido = 0, pedida = 0;
        std::set<qlonglong> returns;
        QString documents;
        QString observation;
        QString items;
    } totals;
    ReportGroup *group = nullptr;
    auto finish = [&] {
        if (!group)
            return;
        // header[1][2] is the "Nota / Pré Nota" field, left empty when the header was built; the
        // documents list is complete only after the order's last row.
        group->header[1][2].value = totals.documents;
        group->footer = {
            {{QStringLiteral("Observação:"), totals.observation}},
            {{QStringLiteral("Total Bruto:"), money(totals.bruto)},
             {QStringLiteral("Total Desconto:"), money(totals.desconto)},
             {QStringLiteral("Total Líquido"), money(totals.liquido)}},
            {{QStringLiteral("Desconto Repasse......:"), money(totals.repasse)}},
            {{QStringLiteral("Quant. Itens.................:"), totals.items}},
            {{QStringLiteral("Quant. Pedida..............:"), quantity(totals.pedida)}},
        };
    };
    while (q.next()) {
        const QString order = text(q, "RPD_PEDPAL");
        if (!group || group->key != order) {
            finish();
            doc.groups.emplace_back();
            group = &doc.groups.back();
            group->key = order;
            // Resetting with {} also empties the returns set and the documents list from the
            // previous order.
            totals = {};
            totals.observation = text(q, "RPD_OBSNOT");
            totals.items = quantity(number(q, "RPD_QTDITE"));
            group->header = {
                {{QStringLiteral("Nro. Pedido:"), order},
                 {QStringLiteral("Pedido Interno:"), text(q, "RPD_EXTERN")},
                 {QStringLiteral("Data Pedido:"), dateText(text(q, "RPD_DATPED"))},
                 {QStringLiteral("Data Fatura:"), dateText(text(q, "RPD_DATATD"))}},
                {{QStringLiteral("Unid. Faturamento:"), joined(text(q, "UNI_CODEXT"), text(q, "UNI_UNIFED"))},
                 {QStringLiteral("Cond. Pagto:"), joined(text(q, "CPG_CODEXT"), text(q, "CPG_DESCRI"))},
                 {QStringLiteral("Nota / Pré Nota:"), QString()},
                 {QStringLiteral("Tipo de Pedido:"), text(q, "RPD_TIPPED")}},
                {{QString(), joined(text(q, "CLI_CODEXT"), text(q, "CLI_RAZSOC"))}},
                {{QStringLiteral("Obs. Pedido:"), text(q, "RPD_OBSNOT")}},
            };
        }
        // The totals add up each return of the order once.
        if (totals.returns.insert(q.value(0).toLongLong()).second) {
            // q.value(0) is RPD_IDENTI, the first selected column. An order with a three-item
            // pre-invoice and a two-item invoice adds two sets of totals here, not five.
            totals.bruto += number(q, "RPD_TOTBRT");
            totals.desconto += number(q, "RPD_DESFAT");
            totals.repasse += number(q, "RPD_TOTREP");
            totals.liquido += number(q, "RPD_TOTLIQ");
        }
        // Every row offers its document number, but addDistinct lists each number once.
        addDistinct(totals.documents, text(q, "RPD_NOTFIS_FMT"));
        // Unlike the header totals, the ordered quantity is summed over every item row of every
        // return.
        totals.pedida += number(q, "RIT_QTDPED");
        group->rows.push_back({text(q, "RIT_PRO_CODEXT"), text(q, "RIT_PRO_DESCRI"), quantity(number(q, "RIT_QTDPED")),
                               quantity(number(q, "RIT_QTDFAT")), money(number(q, "RIT_VLRBRT")),
                               percent(number(q, "RIT_PERFAT")), money(number(q, "RIT_VLRLIQ")),
                               money(number(q, "RIT_ICMSTV"))});
    }
    // Closes the last order's group and fills its document list.
    finish();
    return doc;
}

ReportDocument shortagesReport(const QSqlDatabase &db, const ReportFilter &filter, const QDate &printDate)
{
    ReportDocument doc;
    doc.title = QStringLiteral("Relatório de Faltas");
    doc.description = doc.title;
    doc.programName = QStringLiteral("Pedido/frmRelFaltas");
    doc.printDate = printDate;
    doc.pageBreakPerGroup = filter.pageBreak;
    doc.columns = {{QStringLiteral("Código"), 1.2},           {QStringLiteral("EAN"), 1.4},
                   {QStringLiteral("Produto"), 3.6},          {QStringLiteral("Qtd. Pedida"), 1.1, true},
                   {QStringLiteral("Qtde. Faturada"), 1.3, true}, {QStringLiteral("Faltas"), 0.9, true}};

    // Only items with a positive cut quantity are read, so an order without cuts has no group. The
    // two-argument arg fills %1 with the document number and %2 with the barcode subquery in one
    // pass.
    QString sql = QStringLiteral(
        "select r.RPD_IDENTI, r.RPD_PEDPAL, r.RPD_EXTERN, r.RPD_DATPED, r.RPD_DATATD, %1 as RPD_NOTFIS_FMT, "
        "c.CLI_CODEXT, c.CLI_RAZSOC, i.RIT_PRO_CODEXT, i.RIT_PRO_DESCRI, %2 as BAR_CODBAR, "
        "i.RIT_QTDPED, i.RIT_QTDFAT, i.RIT_QTDCOR "
        "from TPD_RETPED r "
        "join TPD_RETITE i on i.RIT_RPD_IDENTI = r.RPD_IDENTI "
        "left join TPD_CLIENT c on c.CLI_IDENTI = r.RPD_CLI_IDENTI "
        "where i.RIT_QTDCOR > 0")
                      .arg(kDocumentNumber, kSmallestBarcode.arg(QStringLiteral("i.RIT_PRO_IDENTI")));
    QVariantList values;
    addFilters(sql, values, filter, QStringLiteral("r.RPD_PEDPAL"), QStringLiteral("r.RPD_DATPED"),
               QStringLiteral("r.RPD_CLI_IDENTI"));
    sql += QStringLiteral(" order by r.RPD_PEDPAL, r.RPD_IDENTI, i.RIT_SEQITE, i.RIT_PRO_CODEXT");

    QSqlQuery q = Sql::exec(db, sql, values);
    // Running sums for the current order's totals row; they are reset when a new order opens.
    double ordered = 0, billed = 0, cut = 0;
    QString documents;
    ReportGroup *group = nullptr;
    auto finish = [&] {
        if (!group)
            return;
        // header[2][1] is the "Nota / Pré Nota" field. The totals row leaves the EAN and product
        // cells empty, so its label can run across them.
        group->header[2][1].value = documents;
        group->totalRow = {QStringLiteral("Totais...............................................:"), QString(),
                           QString(), quantity(ordered), quantity(billed), quantity(cut)};
    };
    while (q.next()) {
        const QString order = text(q, "RPD_PEDPAL");
        if (!group || group->key != order) {
            finish();
            doc.groups.emplace_back();
            group = &doc.groups.back();
            group->key = order;
            ordered = billed = cut = 0;
            documents.clear();
            group->header = {
                {{QString(), joined(text(q, "CLI_CODEXT"), text(q, "CLI_RAZSOC"))}},
                {{QStringLiteral("Nro. Pedido:"), order},
                 {QStringLiteral("Pedido Interno:"), text(q, "RPD_EXTERN")},
                 {QStringLiteral("Data Pedido:"), dateText(text(q, "RPD_DATPED"))}},
                {{QStringLiteral("Data Fatura:"), dateText(text(q, "RPD_DATATD"))},
                 {QStringLiteral("Nota / Pré Nota:"), QString()}},
            };
        }
        // Each cell pushed below follows the column order: code, barcode, name, ordered, billed,
        // cut.
        addDistinct(documents, text(q, "RPD_NOTFIS_FMT"));
        ordered += number(q, "RIT_QTDPED");
        billed += number(q, "RIT_QTDFAT");
        cut += number(q, "RIT_QTDCOR");
        group->rows.push_back({text(q, "RIT_PRO_CODEXT"), text(q, "BAR_CODBAR"), text(q, "RIT_PRO_DESCRI"),
                               quantity(number(q, "RIT_QTDPED")), quantity(number(q, "RIT_QTDFAT")),
                               quantity(number(q, "RIT_QTDCOR"))});
    }
    finish();
    return doc;
}

} // namespace vesk::reports

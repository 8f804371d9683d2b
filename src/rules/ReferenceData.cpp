#include "ReferenceData.h"

#include "common/Clock.h"
#include "common/DbDateTime.h"
#include "common/Interaction.h"
#include "common/Sql.h"
#include "common/VeskError.h"

#include <QSqlQuery>

namespace vesk {

namespace {

QString text(const QSqlQuery &q, int i)
{
    return q.value(i).toString();
}

} // namespace

std::shared_ptr<const ReferenceData> ReferenceData::Load(const QSqlDatabase &db, const QString &companyConfig,
                                                         Interaction &ui)
{
    // The discount rules' product-filter mark follows their product lists;
    // a failure here is shown and loading goes on with the marks as they are.
    // Only marks that are wrong are written: loading the rules of a database
    // whose marks are right writes nothing.
    try {
        Sql::Transaction tx(db);
        Sql::exec(db, QStringLiteral(
            "UPDATE TPD_METDES SET MDE_FILTRA = CASE WHEN EXISTS (SELECT 1 FROM TPD_METPRO "
            "WHERE MPR_MDE_IDENTI = TPD_METDES.MDE_IDENTI) THEN 'S' ELSE 'N' END "
            "WHERE COALESCE(MDE_FILTRA, '') <> CASE WHEN EXISTS (SELECT 1 FROM TPD_METPRO "
            "WHERE MPR_MDE_IDENTI = TPD_METDES.MDE_IDENTI) THEN 'S' ELSE 'N' END"));
        tx.commit();
    } catch (const VeskError &e) {
        ui.error(e.message());
    }

    auto data = std::make_shared<ReferenceData>();
    data->loadProducts(db);
    data->loadPrices(db);
    data->loadHeaders(db, companyConfig);
    data->loadOptions(db);
    data->commercial.Load(db, companyConfig);
    data->loadedAt = Clock::now();
    return data;
}

void ReferenceData::loadProducts(const QSqlDatabase &db)
{
    QSqlQuery q = Sql::exec(db, QStringLiteral(
        "SELECT PRO_IDENTI, PRO_CODEXT, PRO_DESCRI, PRO_CODREF, PRO_SIGPOR, PRO_FOR_IDENTI, PRO_EMBVEN, "
        "PRO_QTDEMB, PRO_QTDMAX, PRO_SITPRO, PRO_SITREG, PRO_GRPITE, PRO_FARCON, PRO_CODBAR, PRO_CLAFIS, PRO_SITFIS, "
        "PRO_FARPOP, PRO_ALQIPI, PRO_BASIPI, PRO_PTAIPI, PRO_FILAUT, PRO_FLXAUT FROM TPD_PRODUT ORDER BY PRO_IDENTI"));
    while (q.next()) {
        ProductRow p;
        p.PRO_IDENTI = q.value(0).toInt();
        p.PRO_CODEXT = text(q, 1);
        p.PRO_DESCRI = text(q, 2);
        p.PRO_CODREF = text(q, 3);
        p.PRO_SIGPOR = text(q, 4);
        p.PRO_FOR_IDENTI = q.value(5).toInt();
        p.PRO_EMBVEN = text(q, 6);
        p.PRO_QTDEMB = q.value(7).toDouble();
        p.PRO_QTDMAX = text(q, 8);
        p.PRO_SITPRO = text(q, 9);
        p.PRO_SITREG = text(q, 10);
        p.PRO_GRPITE = text(q, 11);
        p.PRO_FARCON = text(q, 12);
        p.PRO_CODBAR = text(q, 13);
        p.PRO_CLAFIS = text(q, 14);
        p.PRO_SITFIS = text(q, 15);
        p.PRO_FARPOP = text(q, 16);
        p.PRO_ALQIPI = q.value(17).toDouble();
        p.PRO_BASIPI = q.value(18).toDouble();
        p.PRO_PTAIPI = q.value(19).toDouble();
        p.PRO_FILAUT = text(q, 20);
        p.PRO_FLXAUT = text(q, 21);
        const int index = int(products.size());
        productById.insert(p.PRO_IDENTI, index);
        // The first product holding a code wins, as a seek on the index would.
        if (!p.PRO_CODEXT.isEmpty() && !productByCode.contains(p.PRO_CODEXT))
            productByCode.insert(p.PRO_CODEXT, index);
        if (!p.PRO_CODREF.isEmpty() && !productByRef.contains(p.PRO_CODREF))
            productByRef.insert(p.PRO_CODREF, index);
        products.push_back(std::move(p));
    }
    QSqlQuery b = Sql::exec(db, QStringLiteral("SELECT BAR_CODBAR, BAR_PRO_IDENTI FROM TPD_CODBAR ORDER BY BAR_CODBAR, BAR_PRO_IDENTI"));
    while (b.next())
        if (!productByBarcode.contains(text(b, 0)))
            productByBarcode.insert(text(b, 0), b.value(1).toInt());
    QSqlQuery a = Sql::exec(db, QStringLiteral("SELECT PAL_PRO_IDENTI, PAL_TIPALV, PAL_REQUER FROM TPD_PROALV ORDER BY PAL_PRO_IDENTI, PAL_TIPALV"));
    while (a.next())
        permitsByProduct[a.value(0).toInt()].push_back({text(a, 1), text(a, 2)});
}

void ReferenceData::loadPrices(const QSqlDatabase &db)
{
    QSqlQuery g = Sql::exec(db, QStringLiteral("SELECT GRP_GRPPRC, GRP_COLUNA FROM TPD_GRPPRC"));
    while (g.next())
        priceGroupColumn.insert(text(g, 0), g.value(1).toInt());
    QSqlQuery t = Sql::exec(db, QStringLiteral(
        "SELECT TBP_PRO_IDENTI, TBP_LISPRE, TBP_EMBVEN, TBP_TABPRE, TBP_PMAXC FROM TPD_TABPRE"));
    while (t.next())
        priceLists.insert(priceListKey(t.value(0).toInt(), text(t, 1), text(t, 2)), {text(t, 3), text(t, 4)});
    QSqlQuery r = Sql::exec(db, QStringLiteral(
        "SELECT RPR_ZNTUNI, RPR_ZNTCLI, RPR_PRO_IDENTI, RPR_GRPITE, RPR_GRPPRC FROM TPD_RESPRE"));
    while (r.next()) {
        const OverrideKey key = overrideKey(text(r, 0), text(r, 1), r.value(2).toInt(), text(r, 3));
        if (!priceGroupOverrides.contains(key))
            priceGroupOverrides.insert(key, text(r, 4));
    }
}

void ReferenceData::loadHeaders(const QSqlDatabase &db, const QString &companyConfig)
{
    QSqlQuery t = Sql::exec(db, QStringLiteral(
        "SELECT DPA_IDENTI, DPA_DESRED, DPA_PARCH1, DPA_PARCH2, DPA_PARCH3 FROM TPD_DETPAR "
        "WHERE CPA_CPA_IDENTI = 'PED_TIPPED' AND (DPA_PARNB3 = ? OR DPA_IDENTI = 'NG') ORDER BY DPA_PARNB1"),
        {companyConfig.toDouble()});
    while (t.next())
        orderTypes.push_back({text(t, 0), text(t, 1), text(t, 2), text(t, 3), text(t, 4)});
    QSqlQuery c = Sql::exec(db, QStringLiteral(
        "SELECT CPG_IDENTI, CPG_CODEXT, CPG_DESCRI, CPG_DESREP, CPG_DATINI, CPG_DATFIM, CPG_CATEG1, CPG_CATEG2, "
        "CPG_CATEG3, CPG_GRPCON, CPG_GRPDES, CPG_STATUS, CPG_TIPLIM, CPG_VLRLIM, CPG_CTRMIN "
        "FROM TPD_CONPGT ORDER BY CPG_CODEXT"));
    while (c.next()) {
        PaymentTermRow t;
        t.CPG_IDENTI = c.value(0).toInt();
        t.CPG_CODEXT = text(c, 1);
        t.CPG_DESCRI = text(c, 2);
        t.CPG_DESREP = text(c, 3);
        t.CPG_DATINI = DbDateTime::fromValue(c.value(4));
        t.CPG_DATFIM = DbDateTime::fromValue(c.value(5));
        t.CPG_CATEG1 = text(c, 6);
        t.CPG_CATEG2 = text(c, 7);
        t.CPG_CATEG3 = text(c, 8);
        t.CPG_GRPCON = text(c, 9);
        t.CPG_GRPDES = text(c, 10);
        t.CPG_STATUS = text(c, 11);
        t.CPG_TIPLIM = text(c, 12);
        t.CPG_VLRLIM = c.value(13).toDouble();
        if (!c.value(14).isNull())
            t.CPG_CTRMIN = text(c, 14);
        paymentTermById.insert(t.CPG_IDENTI, int(paymentTerms.size()));
        paymentTerms.push_back(std::move(t));
    }
    QSqlQuery st = Sql::exec(db, QStringLiteral(
        "SELECT DPA_IDENTI, DPA_DESRED FROM TPD_DETPAR WHERE CPA_CPA_IDENTI = 'PED_STATUS'"));
    while (st.next())
        statusNames.insert(text(st, 0), text(st, 1));
    QSqlQuery f = Sql::exec(db, QStringLiteral(
        "SELECT CFC_IDENTI, CFC_NOMTAB, CFC_TABPAD, CFC_CAMPAD, CFC_NOMCAM FROM TPD_CFGCAM ORDER BY CFC_IDENTI"));
    while (f.next())
        fieldCopies.push_back({f.value(0).toInt(), text(f, 1), text(f, 2), text(f, 3), text(f, 4)});
}

void ReferenceData::loadOptions(const QSqlDatabase &db)
{
    QSqlQuery f = Sql::exec(db, QStringLiteral(
        "SELECT DPA_DESRED, DPA_DESCRI FROM TPD_DETPAR WHERE CPA_CPA_IDENTI = 'OPC_FILTRO' AND DPA_IDENTI = '0'"));
    if (f.next()) {
        filterOptionColumn = text(f, 0);
        filterOptionCaption = text(f, 1);
    }
    QSqlQuery s = Sql::exec(db, QStringLiteral(
        "SELECT DPA_PARCH1, DPA_DESCRI FROM TPD_DETPAR WHERE CPA_CPA_IDENTI = 'OPC_FILSIM' ORDER BY DPA_IDENTI"));
    if (s.next()) {
        similarColumn = text(s, 0);
        similarCaption = text(s, 1);
    }
    if (Sql::scalar(db, QStringLiteral("SELECT 1 FROM TPD_REGTRB WHERE TRB_TIPTRB = 'DREP'")).isValid())
        passOnMode = QStringLiteral("ALIQUOTA");
}

const ProductRow *ReferenceData::productOf(int id) const
{
    const auto it = productById.constFind(id);
    return it == productById.cend() ? nullptr : &products[size_t(*it)];
}

const OrderTypeRow *ReferenceData::orderTypeOf(const QString &code) const
{
    for (const auto &t : orderTypes)
        if (t.DPA_IDENTI == code)
            return &t;
    return nullptr;
}

const PaymentTermRow *ReferenceData::paymentTermOf(int id) const
{
    const auto it = paymentTermById.constFind(id);
    return it == paymentTermById.cend() ? nullptr : &paymentTerms[size_t(*it)];
}

} // namespace vesk

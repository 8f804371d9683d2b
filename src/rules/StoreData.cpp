/*
 * Loads what the rules keep of one store id in three queries: the store joined to its most
 * specific control row, the units that serve it with one cut-off text per weekday, and its permit
 * expiry dates keyed by permit type. Load must fill a StoreData before unitOf or CRT_HORROT are
 * used, since both only read the vector and texts it filled. CutOffTime turns a stored cut-off
 * text into "HH:MM", falling back on the clock of the time passed in.
 */
#include "StoreData.h"

#include "common/DbDateTime.h"
#include "common/Sql.h"

#include <QSqlQuery>

namespace vesk {

// Linear scan in unit id order that returns the first unit with that id, or null when the store
// has none. The pointer points into `units`, so it is usable only while that vector is left
// unchanged.
const StoreUnitRow *StoreData::unitOf(int unitId) const
{
    for (const auto &u : units)
        if (u.CUN_UNI_IDENTI == unitId)
            return &u;
    return nullptr;
}

QString StoreUnitRow::CRT_HORROT(const QDateTime &now) const
{
    // Monday is 1 in Qt and the first of the seven columns.
    return StoreData::CutOffTime(CRT_HOR[std::size_t(now.date().dayOfWeek() - 1)], now);
}

QString StoreData::CutOffTime(const QString &stored, const QDateTime &now)
{
    // Stored as "HHMM"; "HH:MM" is read the same way.
    QString text = stored;
    // "09:30" becomes "0930" here. Any other five-character text is kept and then cut to its first
    // four characters.
    if (text.size() == 5 && text.at(2) == u':')
        text.remove(2, 1);
    text = text.size() < 4 ? text.rightJustified(4, u' ') : text.left(4);
    // "0930" gives "09:30", which is returned. "2500" gives "25:00" and an empty text gives "  :
    // "; both are invalid, so the clock is used.
    QString hhmm = text.left(2) + u':' + text.mid(2, 2);
    if (QTime::fromString(hhmm, QStringLiteral("HH:mm")).isValid())
        return hhmm;
    // Only the hour and minute of `now` are kept: 14:07:55 gives "14:07".
    const QString clock = now.time().toString(QStringLiteral("HH:mm:ss"));
    hhmm = clock.left(2) + u':' + clock.mid(3, 2);
    if (QTime::fromString(hhmm, QStringLiteral("HH:mm")).isValid())
        return hhmm;
    return QStringLiteral("12:00");
}

StoreData StoreData::Load(const QSqlDatabase &db, int storeId)
{
    StoreData d;
    // The ORDER BY ranks the matching control rows: the store's own row 0, its representative's
    // row 1, a row with neither set 2. Only the first row is read, so the most specific one wins.
    // A missing store or no matching control row leaves `store` empty.
    QSqlQuery q = Sql::exec(db, QStringLiteral(
        "SELECT C.CLI_IDENTI, C.CLI_CODEXT, C.CLI_RAZSOC, C.CLI_CNPJ, C.CLI_LISPRE, C.CLI_GRPPRC, C.CLI_ZNTRIB, "
        "C.CLI_FILAUT, C.CLI_REP_IDENTI, T.CTR_CODCLI, T.CTR_CPG_IDENTI, T.CTR_UNI_IDENTI, T.CTR_PED_TIPPED, "
        "T.CTR_OPL_IDENTI, C.CLI_BAIRRO, C.CLI_CIDADE, C.CLI_UNIFED, C.CLI_CEP, C.CLI_INSEST, C.CLI_MOTRES, "
        "C.CLI_CONENT, C.CLI_TIPTRA, C.CLI_GRPCLI, C.CLI_GRPDES, C.CLI_GRPCON, C.CLI_PAIS, C.CLI_AREA, C.CLI_CATEG1, "
        "C.CLI_CATEG2, C.CLI_CATEG3, C.CLI_CATEG4, C.CLI_CATEG5, C.CLI_STATUS, C.CLI_REP_CODEXT, C.CLI_REGTRB, "
        "C.CLI_MULREP, C.CLI_SITREG, C.CLI_FARPOP, C.CLI_CATREP, C.CLI_EMP_IDENTI "
        "FROM TPD_CLIENT C JOIN TPD_CONTRO T ON (T.CTR_CLI_IDENTI = C.CLI_IDENTI "
        "  OR (T.CTR_CLI_IDENTI IS NULL AND T.CTR_REP_IDENTI = C.CLI_REP_IDENTI) "
        "  OR (T.CTR_CLI_IDENTI IS NULL AND T.CTR_REP_IDENTI IS NULL)) "
        "WHERE C.CLI_IDENTI = ? "
        "ORDER BY CASE WHEN T.CTR_CLI_IDENTI IS NOT NULL THEN 0 WHEN T.CTR_REP_IDENTI IS NOT NULL THEN 1 ELSE 2 END"),
        {storeId});
    if (q.next()) {
        StoreRow s;
        s.CLI_IDENTI = q.value(0).toInt();
        s.CLI_CODEXT = q.value(1).toString();
        s.CLI_RAZSOC = q.value(2).toString();
        s.CLI_CNPJ = q.value(3).toString();
        s.CLI_LISPRE = q.value(4).toString();
        s.CLI_GRPPRC = q.value(5).toString();
        s.CLI_ZNTRIB = q.value(6).toString();
        s.CLI_FILAUT = q.value(7).toString();
        s.CLI_REP_IDENTI = q.value(8).toInt();
        s.CTR_CODCLI = q.value(9).toString();
        s.CTR_CPG_IDENTI = q.value(10).toInt();
        s.CTR_UNI_IDENTI = q.value(11).toInt();
        s.CTR_PED_TIPPED = q.value(12).toString();
        s.CTR_OPL_IDENTI = q.value(13).toInt();
        QString *const texts[] = {&s.CLI_BAIRRO, &s.CLI_CIDADE, &s.CLI_UNIFED, &s.CLI_CEP, &s.CLI_INSEST,
                                  &s.CLI_MOTRES, &s.CLI_CONENT, &s.CLI_TIPTRA, &s.CLI_GRPCLI, &s.CLI_GRPDES,
                                  &s.CLI_GRPCON, &s.CLI_PAIS, &s.CLI_AREA, &s.CLI_CATEG1, &s.CLI_CATEG2,
                                  &s.CLI_CATEG3, &s.CLI_CATEG4, &s.CLI_CATEG5, &s.CLI_STATUS, &s.CLI_REP_CODEXT,
                                  &s.CLI_REGTRB, &s.CLI_MULREP, &s.CLI_SITREG, &s.CLI_FARPOP, &s.CLI_CATREP};
        // Columns 0 to 13 are read one by one above. The 25 texts take columns 14 to 38 and
        // CLI_EMP_IDENTI takes 39, so this array must stay in the SELECT's order.
        int column = 14;
        for (QString *t : texts)
            *t = q.value(column++).toString();
        s.CLI_EMP_IDENTI = q.value(column).toInt();
        d.store = s;
    }
    // The LEFT JOINs keep a unit link even when its unit or cut-off rows are missing; their null
    // columns become empty texts or 0. Cut-offs are matched on the logistic unit, not the billing
    // unit.
    QSqlQuery u = Sql::exec(db, QStringLiteral(
        "SELECT CU.CUN_UNI_IDENTI, F.UNI_CODEXT, CU.CUN_UNI_UNILOG, L.UNI_CODEXT, F.UNI_CODCOL, L.UNI_CODCOL, "
        "CU.CUN_FARCON, F.UNI_ZNTRIB, R.CRT_HORSEG, R.CRT_HORTER, R.CRT_HORQUA, R.CRT_HORQUI, R.CRT_HORSEX, "
        "R.CRT_HORSAB, R.CRT_HORDOM, F.UNI_DESRED "
        "FROM TPD_CLIUNI CU LEFT JOIN TPD_UNIDAD F ON F.UNI_IDENTI = CU.CUN_UNI_IDENTI "
        "LEFT JOIN TPD_UNIDAD L ON L.UNI_IDENTI = CU.CUN_UNI_UNILOG "
        "LEFT JOIN TPD_CLIROT R ON R.CRT_CLI_IDENTI = CU.CUN_CLI_IDENTI AND R.CRT_UNI_IDENTI = CU.CUN_UNI_UNILOG "
        "WHERE CU.CUN_CLI_IDENTI = ? ORDER BY CU.CUN_UNI_IDENTI"),
        {storeId});
    while (u.next()) {
        StoreUnitRow r;
        r.CUN_UNI_IDENTI = u.value(0).toInt();
        r.CUN_UNI_CODEXT = u.value(1).toString();
        r.CUN_UNI_UNILOG = u.value(2).toInt();
        r.CUN_UNI_EXTLOG = u.value(3).toString();
        // The column codes arrive as text. They are trimmed, and a text that is not a number gives
        // 0.
        r.CUN_UNI_COLFAT = u.value(4).toString().trimmed().toInt();
        r.CUN_UNI_COLLOG = u.value(5).toString().trimmed().toInt();
        r.CUN_FARCON = u.value(6).toString();
        r.UNI_ZNTRIB = u.value(7).toString();
        // Columns 8 to 14 are Monday to Sunday in the order selected, so index 0 is Monday, as
        // CRT_HORROT expects.
        for (std::size_t day = 0; day < r.CRT_HOR.size(); ++day)
            r.CRT_HOR[day] = u.value(8 + int(day)).toString();
        r.UNI_DESRED = u.value(15).toString();
        d.units.push_back(r);
    }
    QSqlQuery p = Sql::exec(db, QStringLiteral(
        "SELECT CAV_TIPALV, CAV_DATVEN FROM TPD_CLIALV WHERE CAV_CLI_IDENTI = ?"), {storeId});
    // A permit type that appears in several rows keeps the date of the last row read, because
    // QHash::insert replaces the earlier entry.
    while (p.next())
        d.permits.insert(p.value(0).toString(), DbDateTime::fromValue(p.value(1)).date());
    return d;
}

} // namespace vesk

/*
 * Builds the SQL text and the bind values for the pending-titles screens, plus two row filters
 * applied in code. Title lists share the `kTitleColumns` prefix and append their own WHERE and
 * ORDER BY. The manager and representative lists embed `kStoreFigures` and pass it through SELECT
 * DISTINCT before summing, so each store's figures enter a total once. Every function clears or
 * replaces `values` first, so the caller can bind the list exactly as returned.
 */
#include "PendingTitles.h"

#include "common/DbDateTime.h"

namespace vesk::PendingTitles {

namespace {

// The trailing space lets WHERE or ORDER BY be appended directly. The LEFT JOINs keep titles whose
// unit or store row is missing, with those columns NULL.
const char *const kTitleColumns =
    "SELECT U.UNI_DESRED, C.CLI_CODEXT, P.PEN_NUMNOT, P.PEN_NUMTIT, P.PEN_NUMPAR, P.PEN_DATEMI, P.PEN_DATVEN, "
    "P.PEN_VLRTIT, P.PEN_VLRABE, P.PEN_CLI_IDENTI, C.CLI_CODEXT || ' - ' || C.CLI_RAZSOC AS CLIENTE "
    "FROM TPD_PENDEN P LEFT JOIN TPD_UNIDAD U ON U.UNI_IDENTI = P.PEN_UNI_IDENTI "
    "LEFT JOIN TPD_CLIENT C ON C.CLI_IDENTI = P.PEN_CLI_IDENTI ";

// One row per (grouping key, store) before the figures are summed, so a
// store two representatives share counts once for their manager.
const char *const kStoreFigures =
    "SELECT A.ACL_CLI_IDENTI AS STORE, A.ACL_TITAVC, A.ACL_TITVEN, "
    "(SELECT COUNT(*) FROM TPD_PENDEN T WHERE T.PEN_CLI_IDENTI = A.ACL_CLI_IDENTI) AS NTIT, "
    "(SELECT MIN(PEN_DATVEN) FROM TPD_PENDEN T WHERE T.PEN_CLI_IDENTI = A.ACL_CLI_IDENTI) AS FIRSTDUE, "
    "(SELECT MAX(PEN_DATVEN) FROM TPD_PENDEN T WHERE T.PEN_CLI_IDENTI = A.ACL_CLI_IDENTI) AS LASTDUE "
    "FROM TPD_ATUCLI A WHERE EXISTS (SELECT 1 FROM TPD_PENDEN T WHERE T.PEN_CLI_IDENTI = A.ACL_CLI_IDENTI)";

} // namespace

QString titlesSql(int storeId, QVariantList &values)
{
    // The values are cleared so that a call listing every store binds nothing.
    values.clear();
    QString sql = QLatin1String(kTitleColumns);
    // Any id of 0 or below lists every store's titles.
    if (storeId > 0) {
        sql += QStringLiteral("WHERE P.PEN_CLI_IDENTI = ? ");
        values << storeId;
    }
    return sql + QStringLiteral("ORDER BY P.PEN_DATVEN, C.CLI_CODEXT, P.PEN_NUMNOT, P.PEN_NUMTIT, P.PEN_NUMPAR");
}

QString storeTitlesSql(int storeId, QVariantList &values)
{
    // The list is replaced by the single store id that the one placeholder needs.
    values = {storeId};
    return QLatin1String(kTitleColumns)
        + QStringLiteral("WHERE P.PEN_CLI_IDENTI = ? ORDER BY P.PEN_DATVEN DESC, P.PEN_NUMNOT, P.PEN_NUMTIT, P.PEN_NUMPAR");
}

QString managersSql(QVariantList &values)
{
    values.clear();
    // The inner DISTINCT keeps one row per (manager code, store), so a store linked to two
    // representatives of the same manager counts once. For example, a store with ACL_TITVEN 100
    // under two such representatives adds 100 to the manager, not 200. Representatives with a NULL
    // manager code are left out. Only stores with at least one title appear, because of the EXISTS
    // in `kStoreFigures`. The name comes from a MIN subquery because several TPD_REPRES rows may
    // share one REP_CODEXT.
    return QStringLiteral(
        "SELECT X.REP_CODGEA, (SELECT MIN(M.REP_DESCRI) FROM TPD_REPRES M WHERE M.REP_CODEXT = X.REP_CODGEA) AS REP_DESCRI, "
        "SUM(X.NTIT) AS QTDTITULOS, MIN(X.FIRSTDUE) AS PRIVENC, MAX(X.LASTDUE) AS ULTVENC, "
        "SUM(X.ACL_TITAVC) AS ACL_TITAVC, SUM(X.ACL_TITVEN) AS ACL_TITVEN "
        "FROM (SELECT DISTINCT R.REP_CODGEA, S.STORE, S.ACL_TITAVC, S.ACL_TITVEN, S.NTIT, S.FIRSTDUE, S.LASTDUE "
        "      FROM TPD_REPRES R JOIN TPD_CLIREP L ON L.CLR_REP_IDENTI = R.REP_IDENTI "
        "      JOIN (%1) S ON S.STORE = L.CLR_CLI_IDENTI WHERE R.REP_CODGEA IS NOT NULL) X "
        "GROUP BY X.REP_CODGEA ORDER BY X.REP_CODGEA").arg(QLatin1String(kStoreFigures));
}

QString representativesSql(const QString &managerCode, QVariantList &values)
{
    values = {managerCode};
    // The DISTINCT here is per (representative, store), so duplicate links of one representative
    // to a store count once. The single bound value is the manager code.
    return QStringLiteral(
        "SELECT R.REP_CODEXT, R.REP_DESCRI, SUM(X.NTIT) AS QTDTITULOS, MIN(X.FIRSTDUE) AS PRIVEN, "
        "MAX(X.LASTDUE) AS ULTVEN, SUM(X.ACL_TITAVC) AS ACL_TITAVC, SUM(X.ACL_TITVEN) AS ACL_TITVEN, "
        "R.REP_IDENTI, R.REP_CODGEA "
        "FROM TPD_REPRES R JOIN (SELECT DISTINCT L.CLR_REP_IDENTI, S.STORE, S.ACL_TITAVC, S.ACL_TITVEN, S.NTIT, "
        "      S.FIRSTDUE, S.LASTDUE FROM TPD_CLIREP L JOIN (%1) S ON S.STORE = L.CLR_CLI_IDENTI) X "
        "  ON X.CLR_REP_IDENTI = R.REP_IDENTI "
        "WHERE R.REP_CODGEA = ? "
        "GROUP BY R.REP_IDENTI, R.REP_CODEXT, R.REP_DESCRI, R.REP_CODGEA ORDER BY R.REP_DESCRI").arg(QLatin1String(kStoreFigures));
}

QString storesSql(int repId, QVariantList &values)
{
    values.clear();
    // Available credit treats a NULL limit or used amount as 0. A limit of 1000 with 250 used
    // gives 750; a NULL limit with 250 used gives -250.
    const QString columns = QStringLiteral(
        "SELECT C.CLI_CODEXT, C.CLI_RAZSOC, A.ACL_LIMCRE, A.ACL_CREUTI, "
        "COALESCE(A.ACL_LIMCRE, 0) - COALESCE(A.ACL_CREUTI, 0) AS ACL_CREDSP, A.ACL_TITAVC, A.ACL_TITVEN, "
        "C.CLI_IDENTI, C.CLI_CNPJ, ");
    // Inner joins through TPD_CLIREP list only stores linked to this representative that also have
    // a TPD_ATUCLI row. REP is that representative.
    if (repId > 0) {
        values << repId;
        return columns + QStringLiteral(
            "R.REP_DESCRI AS REP, (SELECT MIN(M.REP_DESCRI) FROM TPD_REPRES M WHERE M.REP_CODEXT = R.REP_CODGEA) AS GEA_DESCRI "
            "FROM TPD_CLIREP L JOIN TPD_CLIENT C ON C.CLI_IDENTI = L.CLR_CLI_IDENTI "
            "JOIN TPD_ATUCLI A ON A.ACL_CLI_IDENTI = C.CLI_IDENTI JOIN TPD_REPRES R ON R.REP_IDENTI = L.CLR_REP_IDENTI "
            "WHERE L.CLR_REP_IDENTI = ? ORDER BY C.CLI_RAZSOC");
    }
    // Every store with a credit position and CLI_IDENTI above 0 is listed. The representative
    // comes from CLI_REP_IDENTI through a LEFT JOIN, so a store without one still appears with REP
    // NULL.
    return columns + QStringLiteral(
        "R.REP_DESCRI AS REP, (SELECT MIN(M.REP_DESCRI) FROM TPD_REPRES M WHERE M.REP_CODEXT = R.REP_CODGEA) AS GEA_DESCRI "
        "FROM TPD_CLIENT C JOIN TPD_ATUCLI A ON A.ACL_CLI_IDENTI = C.CLI_IDENTI "
        "LEFT JOIN TPD_REPRES R ON R.REP_IDENTI = C.CLI_REP_IDENTI WHERE C.CLI_IDENTI > 0 ORDER BY C.CLI_RAZSOC");
}

QString advancedSql(Scope scope, const QVariant &key, QVariantList &values)
{
    values.clear();
    QString where;
    // Representative and Manager bind the key twice because the `%1` condition inside the join
    // subquery comes before the `%2` condition in the text. Store binds it once, and AllManagers
    // ignores it.
    switch (scope) {
    case Scope::Store:
        where = QStringLiteral("P.PEN_CLI_IDENTI = ?");
        values << key;
        break;
    case Scope::RepresentativeStores:
        where = QStringLiteral("R.REP_IDENTI = ?");
        values << key << key; // the representative's join, then the filter
        break;
    case Scope::Manager:
        where = QStringLiteral("R.REP_CODGEA = ?");
        values << key << key;
        break;
    case Scope::AllManagers:
        where = QStringLiteral("R.REP_CODGER IN (SELECT CTR_CODCLI FROM TPD_CONTRO)");
        break;
    }
    // A store reached through two representatives is listed once, under
    // the first of them.
    return QStringLiteral(
        "SELECT U.UNI_DESRED AS unidade, C.CLI_CODEXT AS loja, P.PEN_NUMNOT AS notafiscal, P.PEN_NUMTIT AS titulo, "
        "P.PEN_NUMPAR AS parcela, P.PEN_DATEMI AS emitido, P.PEN_DATVEN AS vencimento, P.PEN_VLRTIT AS valor, "
        "P.PEN_VLRABE AS emaberto, C.CLI_CODEXT || ' - ' || C.CLI_RAZSOC AS cliente, "
        "(SELECT MIN(M.REP_DESCRI) FROM TPD_REPRES M WHERE M.REP_CODEXT = R.REP_CODGEA) AS gerente, "
        "R.REP_DESCRI AS representante, P.PEN_CLI_IDENTI "
        "FROM TPD_PENDEN P JOIN TPD_CLIENT C ON C.CLI_IDENTI = P.PEN_CLI_IDENTI "
        "LEFT JOIN TPD_UNIDAD U ON U.UNI_IDENTI = P.PEN_UNI_IDENTI "
        "LEFT JOIN TPD_REPRES R ON R.REP_IDENTI = (SELECT MIN(L.CLR_REP_IDENTI) FROM TPD_CLIREP L "
        "     JOIN TPD_REPRES Q ON Q.REP_IDENTI = L.CLR_REP_IDENTI WHERE L.CLR_CLI_IDENTI = P.PEN_CLI_IDENTI%1) "
        "WHERE %2 ORDER BY gerente, representante, loja, unidade, vencimento, emaberto")
        .arg(scope == Scope::Manager ? QStringLiteral(" AND Q.REP_CODGEA = ?")
             : scope == Scope::RepresentativeStores ? QStringLiteral(" AND Q.REP_IDENTI = ?")
                                                    : QString(),
             where);
}

bool isOverdue(const QVariant &dueDate, const QDate &today)
{
    // A due date that cannot be parsed is never overdue.
    const QDateTime due = DbDateTime::fromValue(dueDate);
    // The comparison is strict, so a title due today is not overdue.
    return due.isValid() && due.date() < today;
}

} // namespace vesk::PendingTitles

namespace vesk::PendingTitles {

bool matchesStoreFilter(const QString &code, const QString &name, const QString &cnpj, const QString &text)
{
    // Blank or whitespace-only text matches every store.
    const QString t = text.trimmed();
    if (t.isEmpty())
        return true;
    // All three comparisons ignore case. The code must start with the text, while the name and
    // CNPJ may contain it anywhere.
    return name.contains(t, Qt::CaseInsensitive) || code.startsWith(t, Qt::CaseInsensitive) || cnpj.contains(t, Qt::CaseInsensitive);
}

bool matchesDueFilter(const QVariant &dueDate, int filter, const QDate &today)
{
    // Any filter value other than 0 or 2 acts as "A VENCER". That includes titles whose due date
    // cannot be parsed, since those are never overdue.
    if (filter == 0)
        return true;
    const bool overdue = isOverdue(dueDate, today);
    return filter == 2 ? overdue : !overdue;
}

} // namespace vesk::PendingTitles

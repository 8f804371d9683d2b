#pragma once

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QSqlDatabase>
#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace vesk {

/// A unit serving the store, with what the unit link query adds
/// (`qryCliUni`).
struct StoreUnitRow {
    int CUN_UNI_IDENTI = 0;
    QString CUN_UNI_CODEXT;
    int CUN_UNI_UNILOG = 0;
    QString CUN_UNI_EXTLOG;
    int CUN_UNI_COLFAT = 0; // UNI_CODCOL of the billing unit
    int CUN_UNI_COLLOG = 0; // UNI_CODCOL of the logistic unit
    QString CUN_FARCON;
    QString UNI_ZNTRIB;     // tax zone of the billing unit
    std::array<QString, 7> CRT_HOR; // cut-offs as stored, Monday (CRT_HORSEG) to Sunday (CRT_HORDOM)
    QString UNI_DESRED;     // short name of the billing unit

    /// The delivery cut-off of `now`'s weekday, "HH:MM"; a unit without one
    /// takes the minute of `now`, so it is asked for when it is needed.
    QString CRT_HORROT(const QDateTime &now) const;
};

/// The store and its control row (`qryClient`).
struct StoreRow {
    int CLI_IDENTI = 0;
    QString CLI_CODEXT;
    QString CLI_RAZSOC;
    QString CLI_CNPJ;
    QString CLI_LISPRE;
    QString CLI_GRPPRC;
    QString CLI_ZNTRIB;
    QString CLI_FILAUT;
    int CLI_REP_IDENTI = 0;
    QString CTR_CODCLI;
    int CTR_CPG_IDENTI = 0;
    int CTR_UNI_IDENTI = 0;
    QString CTR_PED_TIPPED;
    int CTR_OPL_IDENTI = 0;
    // Tax and grouping columns, which the tax rules and rule keys read.
    QString CLI_BAIRRO;
    QString CLI_CIDADE;
    QString CLI_UNIFED;
    QString CLI_CEP;
    QString CLI_INSEST;
    QString CLI_MOTRES;
    QString CLI_CONENT;
    QString CLI_TIPTRA;
    QString CLI_GRPCLI;
    QString CLI_GRPDES;
    QString CLI_GRPCON;
    QString CLI_PAIS;
    QString CLI_AREA;
    QString CLI_CATEG1;
    QString CLI_CATEG2;
    QString CLI_CATEG3;
    QString CLI_CATEG4;
    QString CLI_CATEG5;
    QString CLI_STATUS;
    QString CLI_REP_CODEXT;
    QString CLI_REGTRB;
    QString CLI_MULREP;
    QString CLI_SITREG;
    QString CLI_FARPOP;
    QString CLI_CATREP;
    int CLI_EMP_IDENTI = 0;
};

/// Everything the engine keeps of the current order's store: the store
/// row, its units and its controlled-product permits.
struct StoreData {
    std::optional<StoreRow> store;            // empty: store or control row missing
    std::vector<StoreUnitRow> units;          // in unit id order
    QHash<QString, QDate> permits;            // CAV_TIPALV -> CAV_DATVEN (null: no expiry)

    const StoreUnitRow *unitOf(int unitId) const;

    /// Today's cut-off from the stored text ("HHMM" or "HH:MM"): the text padded or cut
    /// to four characters; when that is no valid time, the minute of `now`;
    /// failing that, "12:00".
    static QString CutOffTime(const QString &stored, const QDateTime &now);

    /// Reads the store and the control row that applies to it: its own row,
    /// else its representative's, else a row for every store.
    static StoreData Load(const QSqlDatabase &db, int storeId);
};

} // namespace vesk

#pragma once

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <vector>

namespace vesk {

class TdmPedido;

/// A kit header as the kit choice lists it (`TPD_KITCAB`).
struct KitOfferRow {
    int KCB_IDENTI = 0;
    QString KCB_CODEXT;
    QString KCB_DESCRI;
    QDateTime KCB_DATINI; // invalid: open
    QDateTime KCB_DATFIM; // invalid: open
    double KCB_VLRMIN = 0;
    QString KCB_GLOBAL;
    QString KCB_TIPUSU;
    QString KCB_FATFAL;

    /// Within its validity on `today` (whole days).
    bool validOn(const QDate &today) const;
};

/// A product of a kit with its catalogue data (`TPD_KITPRO` with
/// `TPD_PRODUT`).
struct KitItemRow {
    int KPR_KCB_IDENTI = 0;
    int PRO_IDENTI = 0;
    QString PRO_CODEXT;
    QString PRO_DESCRI;
    double KPR_QTDPED = 0;
    QString KPR_OBRIGA;
    double KPR_PERDES = 0;
    double KPR_DESPRO = 0;
};

/// A payment term of a kit (`TPD_KITCPG` with `TPD_CONPGT`).
struct KitTermRow {
    int KCP_IDENTI = 0;
    int KCP_CPG_IDENTI = 0;
    int CPG_IDENTI = 0;
    QString CPG_CODEXT;
    QString CPG_DESCRI;
};

/// What ordering a kit did.
struct KitOrderOutcome {
    bool incomplete = false; // a product the kit may not miss was not available: no order
    int tried = 0;
    int inserted = 0;
    int paymentTerm = 0;     // the term applied to the order
    QStringList messages;    // shown to the user, in order
};

/// The kits a store may buy and the ordering of a chosen kit.
namespace Kits {

/// Whether a kit for installation type `kitType` serves an installation
/// of type `installType` ("0" serves all; "2" also serves "4" and "5").
bool ServesInstallation(const QString &kitType, const QString &installType);

/// The kits offered to the store on `today`: the global ones and those
/// listing the store, valid on the day and for the installation type, in
/// `KCB_CODEXT` order.
std::vector<KitOfferRow> OfferedKits(const QSqlDatabase &db, int storeId, const QString &installType,
                                     const QDate &today);
/// A kit's header, whatever its validity; `KCB_IDENTI` 0 when absent.
KitOfferRow Kit(const QSqlDatabase &db, int kitId);
/// The kit's products ordered by description.
std::vector<KitItemRow> Items(const QSqlDatabase &db, int kitId);
/// The kit's payment terms ordered by code.
std::vector<KitTermRow> Terms(const QSqlDatabase &db, int kitId);
/// Whether the product's quantity is fixed by the kit (`KPR_OBRIGA` "S").
bool QuantityFixed(const QSqlDatabase &db, int kitId, int productId);

/// Puts the chosen kit into the engine's current pre-order: each product
/// in `items` order becomes an item with the kit's quantity when it gets a
/// net value; a product the kit may not miss empties the order. Then the
/// kit's term (`term`, null for none) with `unitId` and `orderType` is
/// applied to the order, or the order's own term when the kit is applied
/// again (`KitSelection::reapply`) or has none; the reapply mark is
/// cleared. An incomplete kit
/// leaves the order without items and the outcome says so: the screen
/// then closes the order. All of it is written in one transaction; an item
/// the database refused throws VeskError with the order as before the kit.
KitOrderOutcome OrderKit(TdmPedido &engine, const KitOfferRow &kit, const std::vector<KitItemRow> &items,
                         const std::vector<KitTermRow> &terms, const KitTermRow *term);

} // namespace Kits

} // namespace vesk

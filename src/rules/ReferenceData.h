#pragma once

#include "rules/RuleTables.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QHashFunctions>
#include <QSqlDatabase>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace vesk {

class Interaction;

/// A product of the catalogue, as pricing reads it.
struct ProductRow {
    int PRO_IDENTI = 0;
    QString PRO_CODEXT;
    QString PRO_DESCRI;
    QString PRO_CODREF;
    QString PRO_SIGPOR;
    int PRO_FOR_IDENTI = 0;
    QString PRO_EMBVEN;
    double PRO_QTDEMB = 0;
    QString PRO_QTDMAX;
    QString PRO_SITPRO;
    QString PRO_SITREG;
    QString PRO_GRPITE;
    QString PRO_FARCON;
    // Tax columns and the columns rule keys commonly name.
    QString PRO_CODBAR;
    QString PRO_CLAFIS;
    QString PRO_SITFIS;
    QString PRO_FARPOP;
    double PRO_ALQIPI = 0;
    double PRO_BASIPI = 0;
    double PRO_PTAIPI = 0;
    QString PRO_FILAUT;
    QString PRO_FLXAUT;
};

/// A permit a controlled product requires (`TPD_PROALV`).
struct ProductPermit {
    QString PAL_TIPALV;
    QString PAL_REQUER; // per billing-unit column, "S"/"N"
};

/// An order type (`TPD_DETPAR` group "PED_TIPPED").
struct OrderTypeRow {
    QString DPA_IDENTI;
    QString DPA_DESRED;
    QString DPA_PARCH1;
    QString DPA_PARCH2;
    QString DPA_PARCH3;
};

/// A payment term (`TPD_CONPGT`).
struct PaymentTermRow {
    int CPG_IDENTI = 0;
    QString CPG_CODEXT;
    QString CPG_DESCRI;
    QString CPG_DESREP;
    QDateTime CPG_DATINI;        // invalid: no start
    QDateTime CPG_DATFIM;        // invalid: no end
    QString CPG_CATEG1;
    QString CPG_CATEG2;
    QString CPG_CATEG3;
    QString CPG_GRPCON;
    QString CPG_GRPDES;
    QString CPG_STATUS;
    QString CPG_TIPLIM;          // "0" minimum value, "1" minimum item count
    double CPG_VLRLIM = 0;
    std::optional<QString> CPG_CTRMIN; // NULL: no minimum control
};

/// A row of the field-copy configuration (`TPD_CFGCAM`).
struct FieldCopyRow {
    int CFC_IDENTI = 0;
    QString CFC_NOMTAB;
    QString CFC_TABPAD;
    QString CFC_CAMPAD;
    QString CFC_NOMCAM;
};

/// The list prices of one (product, price list, packaging).
struct PriceListRow {
    QString TBP_TABPRE;
    QString TBP_PMAXC;
};

/// Key of a price list: (product, price list code, sales packaging).
struct PriceListKey {
    int productId = 0;
    QString list;
    QString packaging;
    friend bool operator==(const PriceListKey &a, const PriceListKey &b)
    {
        return a.productId == b.productId && sameCode(a.list, b.list) && sameCode(a.packaging, b.packaging);
    }
};

/// Key of a price-group override: (unit tax zone, store tax zone, product,
/// item group).
struct OverrideKey {
    QString unitZone;
    QString storeZone;
    int productId = 0;
    QString itemGroup;
    friend bool operator==(const OverrideKey &a, const OverrideKey &b)
    {
        return a.productId == b.productId && sameCode(a.unitZone, b.unitZone) && sameCode(a.storeZone, b.storeZone)
            && sameCode(a.itemGroup, b.itemGroup);
    }
};

inline size_t qHash(const PriceListKey &k, size_t seed = 0)
{
    return KeyHash(seed).add(k.productId).add(k.list).add(k.packaging).value();
}

inline size_t qHash(const OverrideKey &k, size_t seed = 0)
{
    return KeyHash(seed).add(k.unitZone).add(k.storeZone).add(k.productId).add(k.itemGroup).value();
}

/// The commercial reference tables, read once by `LoadReferenceData` into
/// indexed in-memory structures. A snapshot never changes after loading:
/// pricing reads it without locks or database access, and a new load
/// replaces it as a whole.
class ReferenceData {
public:
    /// Reads every table. `ui` hears of a failing product-filter update
    /// (loading goes on).
    static std::shared_ptr<const ReferenceData> Load(const QSqlDatabase &db, const QString &companyConfig,
                                                     Interaction &ui);

    // Catalogue.
    std::vector<ProductRow> products;     // in key order
    QHash<int, int> productById;          // PRO_IDENTI -> index
    QHash<QString, int> productByCode;    // PRO_CODEXT -> index
    QHash<QString, int> productByRef;     // PRO_CODREF -> index
    QHash<QString, int> productByBarcode; // BAR_CODBAR -> PRO_IDENTI
    QHash<int, std::vector<ProductPermit>> permitsByProduct;

    // Prices.
    QHash<QString, int> priceGroupColumn;       // GRP_GRPPRC -> GRP_COLUNA
    QHash<PriceListKey, PriceListRow> priceLists;
    QHash<OverrideKey, QString> priceGroupOverrides; // -> RPR_GRPPRC

    // Headers.
    std::vector<OrderTypeRow> orderTypes;     // qryTipPed, in DPA_PARNB1 order
    std::vector<PaymentTermRow> paymentTerms; // qryConPgt, in CPG_CODEXT order
    QHash<int, int> paymentTermById;          // CPG_IDENTI -> index
    std::vector<FieldCopyRow> fieldCopies;    // in CFC_IDENTI order
    QHash<QString, QString> statusNames;      // PED_STATUS code -> DPA_DESRED

    // Options.
    QString filterOptionColumn;   // OPC_FILTRO "0": DPA_DESRED
    QString filterOptionCaption;
    QString similarColumn;        // OPC_FILSIM: DPA_PARCH1
    QString similarCaption;
    QString passOnMode;           // "ALIQUOTA" or empty

    // Restrictions, discount rules, negotiations, kits, minimums and taxes.
    RuleTables commercial;

    QDateTime loadedAt;

    const ProductRow *productOf(int id) const;
    const OrderTypeRow *orderTypeOf(const QString &code) const;
    const PaymentTermRow *paymentTermOf(int id) const;

    static PriceListKey priceListKey(int productId, const QString &list, const QString &packaging)
    {
        return {productId, list, packaging};
    }
    static OverrideKey overrideKey(const QString &unitZone, const QString &storeZone, int productId,
                                   const QString &itemGroup)
    {
        return {unitZone, storeZone, productId, itemGroup};
    }

private:
    void loadProducts(const QSqlDatabase &db);
    void loadPrices(const QSqlDatabase &db);
    void loadHeaders(const QSqlDatabase &db, const QString &companyConfig);
    void loadOptions(const QSqlDatabase &db);
};

} // namespace vesk

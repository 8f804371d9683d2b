#pragma once

#include "rules/RuleTables.h"
#include "rules/TextPool.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QHashFunctions>
#include <QSqlDatabase>
#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace vesk {

class Interaction;

/// A product as read from the catalogue, every text its own string: what
/// a snapshot is given a product in (`ReferenceData::addProduct`), and
/// what it gives back of one (`ReferenceData::fieldsOf`).
struct ProductFields {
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

/// A product of the catalogue, as pricing reads it. Codes and short texts
/// that many products share are numbers into the snapshot's text pool; the
/// product's own texts (code, description, reference, barcode) lie side by
/// side in the pool's buffer.
struct ProductRow {
    enum Code : unsigned char {
        SIGPOR, EMBVEN, QTDMAX, SITPRO, SITREG, GRPITE, FARCON, CLAFIS, SITFIS, FARPOP, FILAUT, FLXAUT, CodeCount
    };
    enum Text : unsigned char { CODEXT, DESCRI, CODREF, CODBAR, TextCount };

    int PRO_IDENTI = 0;
    int PRO_FOR_IDENTI = 0;
    double PRO_QTDEMB = 0;
    double PRO_ALQIPI = 0;
    double PRO_BASIPI = 0;
    double PRO_PTAIPI = 0;

    QStringView PRO_CODEXT() const { return text(CODEXT); }
    QStringView PRO_DESCRI() const { return text(DESCRI); }
    QStringView PRO_CODREF() const { return text(CODREF); }
    QStringView PRO_CODBAR() const { return text(CODBAR); }
    const QString &PRO_SIGPOR() const { return code(SIGPOR); }
    const QString &PRO_EMBVEN() const { return code(EMBVEN); }
    const QString &PRO_QTDMAX() const { return code(QTDMAX); }
    const QString &PRO_SITPRO() const { return code(SITPRO); }
    const QString &PRO_SITREG() const { return code(SITREG); }
    const QString &PRO_GRPITE() const { return code(GRPITE); }
    const QString &PRO_FARCON() const { return code(FARCON); }
    const QString &PRO_CLAFIS() const { return code(CLAFIS); }
    const QString &PRO_SITFIS() const { return code(SITFIS); }
    const QString &PRO_FARPOP() const { return code(FARPOP); }
    const QString &PRO_FILAUT() const { return code(FILAUT); }
    const QString &PRO_FLXAUT() const { return code(FLXAUT); }

    // A row made outside a snapshot has no texts.
    const QString &code(Code c) const { return pool ? pool->code(codes[c]) : TextPool::empty(); }
    QStringView text(Text t) const
    {
        if (!pool)
            return {};
        std::uint32_t at = textAt;
        for (int i = 0; i < t; ++i)
            at += textLength[std::size_t(i)];
        return pool->text(at, textLength[t]);
    }

    const TextPool *pool = nullptr;
    std::array<std::uint32_t, CodeCount> codes{};
    std::uint32_t textAt = 0;                  // where the product's texts start in the pool's buffer
    std::array<std::uint16_t, TextCount> textLength{};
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

/// The list prices of one (product, price list, packaging): the entries of
/// its ";" lists of prices and of maximum consumer prices, per price
/// column, read into numbers once when the snapshot loads.
struct PriceListRow {
    int productId = 0;
    std::uint32_t list = 0;      // code numbers in the text pool
    std::uint32_t packaging = 0;
    std::uint32_t first = 0;     // the prices, then the maximums, in `ReferenceData::listNumbers`
    std::uint16_t prices = 0;
    std::uint16_t maximums = 0;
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
    ReferenceData();
    ReferenceData(const ReferenceData &) = delete;
    ReferenceData &operator=(const ReferenceData &) = delete;

    /// Updates the discount rules' product-filter marks, then reads every
    /// table. `ui` hears of a failing mark update (loading goes on).
    static std::shared_ptr<const ReferenceData> Load(const QSqlDatabase &db, const QString &companyConfig,
                                                     Interaction &ui);
    /// The product-filter mark of each discount rule follows its product
    /// lists; only wrong marks are written. Throws VeskError.
    static void UpdateFilterMarks(const QSqlDatabase &db);
    /// Reads every table, writing nothing: the connection may be a
    /// read-only one of another thread. `loadedAt` is the time the
    /// snapshot counts as taken.
    static std::shared_ptr<const ReferenceData> Read(const QSqlDatabase &db, const QString &companyConfig,
                                                     const QDateTime &loadedAt);

    // Catalogue.
    std::vector<ProductRow> products;     // in key order
    QHash<int, std::vector<ProductPermit>> permitsByProduct;

    /// Adds a product to the catalogue and its indexes; the first product
    /// holding a code or reference code is the one found by it, as a seek
    /// on the index would.
    const ProductRow &addProduct(const ProductFields &fields);
    /// Gives the product at `index` other texts and values (its id stays).
    void setProduct(std::size_t index, const ProductFields &fields);
    ProductFields fieldsOf(const ProductRow &p) const;
    /// The first barcode row of a code wins.
    void addBarcode(const QString &barcode, int productId);

    const ProductRow *productOf(int id) const;
    const ProductRow *productByCode(QStringView code) const;
    const ProductRow *productByRef(QStringView code) const;
    /// The product id of a barcode; 0 for none.
    int productIdByBarcode(QStringView barcode) const;

    // Prices.
    QHash<QString, int> priceGroupColumn;       // GRP_GRPPRC -> GRP_COLUNA
    QHash<OverrideKey, QString> priceGroupOverrides; // -> RPR_GRPPRC

    /// Adds or replaces (a later row wins) the prices of (product, list,
    /// packaging) from their ";" lists.
    void addPriceList(int productId, const QString &list, const QString &packaging, QStringView prices,
                      QStringView maximums);
    const PriceListRow *priceListOf(int productId, const QString &list, const QString &packaging) const;
    /// The entry of price column `column` (from 1); 0 where the list has
    /// none or it is no number.
    double listPrice(const PriceListRow &row, int column) const
    {
        return column >= 1 && column <= row.prices ? listNumbers[row.first + std::uint32_t(column) - 1] : 0.0;
    }
    double maximumPrice(const PriceListRow &row, int column) const
    {
        return column >= 1 && column <= row.maximums
            ? listNumbers[row.first + row.prices + std::uint32_t(column) - 1] : 0.0;
    }
    std::size_t priceListCount() const { return m_priceIndex.size(); }

    std::vector<PriceListRow> priceListRows;
    std::vector<double> listNumbers;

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

    const OrderTypeRow *orderTypeOf(const QString &code) const;
    const PaymentTermRow *paymentTermOf(int id) const;

    static OverrideKey overrideKey(const QString &unitZone, const QString &storeZone, int productId,
                                   const QString &itemGroup)
    {
        return {unitZone, storeZone, productId, itemGroup};
    }

    const TextPool &texts() const { return *m_pool; }

private:
    void placeTexts(ProductRow &row, const ProductFields &fields);
    void loadProducts(const QSqlDatabase &db);
    void loadPrices(const QSqlDatabase &db);
    void loadHeaders(const QSqlDatabase &db, const QString &companyConfig);
    void loadOptions(const QSqlDatabase &db);
    void squeeze();

    std::unique_ptr<TextPool> m_pool;
    FlatIndex m_byId;
    FlatIndex m_byCode;
    FlatIndex m_byRef;
    struct Barcode {
        std::uint32_t at = 0;
        std::uint16_t length = 0;
        int productId = 0;
    };
    std::vector<Barcode> m_barcodes;
    FlatIndex m_byBarcode;
    FlatIndex m_priceIndex;
};

} // namespace vesk

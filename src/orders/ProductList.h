#pragma once

#include "model/OrderItem.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <memory>
#include <optional>
#include <type_traits>
#include <unordered_map>
#include <vector>

class QSqlQuery;

namespace vesk {

/// A text of a product-list row: UTF-8 bytes in the list's text store.
struct ListText {
    quint32 offset;
    quint32 length;
};

/// The catalogue columns of one product-list row. Plain data with a fixed
/// layout: the cache file holds these records as they are in memory, so a
/// list is loaded by reading the file, checking it, and nothing more.
struct ProductListRecord {
    qint32 INDEX;
    qint32 ITP_PRO_IDENTI;
    qint32 ITP_FOR_IDENTI;
    qint32 reserved;
    double ITP_QTDEMB;
    ListText ITP_PRO_CODEXT;
    ListText ITP_PRO_DESCRI;
    ListText ITP_PRO_DESDET;
    ListText PRO_CODREF;
    ListText ITP_SIGPOR;
    ListText ITP_EMBVEN;
    ListText PRO_FILAUT;
    ListText PRO_FARPOP;
    ListText OPTION_COLUMN;  // the product column of the filter option "0"
    ListText SIMILAR_COLUMN; // the product column of the similar-products option
    char PRO_SITP[25];       // situation per unit column, ' ' when missing
    char pad[7];
};
static_assert(sizeof(ProductListRecord) == 136, "the cache file's row layout");

/// What a row holds besides the catalogue: the order's quantity and flex
/// fields, and the promotion or launch mark of the last filter.
struct ProductListState {
    double ITP_QTDPED = 0;
    double ITP_COMFAL = 0;
    double ITP_AJTFLX = 0;
    double ITP_AUTPER = 0;
    double ITP_IFLAPL = 0;
    char promotionMark = 0; // 0, 'S' (promotional) or 'L' (launch)
};
static_assert(std::is_trivially_copyable_v<ProductListState>, "row state is written to the cache file as it is");

/// What a list shows, as typed conditions joined by AND. Each condition
/// is off when empty or zero.
struct ProductListFilter {
    char mark = 0;            // only rows marked 'S' (promotion) or 'L' (launch)
    int unitColumn = 0;       // hide rows whose situation in this column is "S"
    QString autoFilter;       // the store's CLI_FILAUT: only rows with that PRO_FILAUT
    int supplierId = 0;       // only this supplier's products
    std::optional<QString> similarTo; // only rows whose similar column holds this value
    std::optional<QString> optionIs;  // only rows whose filter-option column holds this value
    bool operator==(const ProductListFilter &) const = default;
    bool empty() const { return *this == ProductListFilter{}; }
};

/// What a cache file must match to stand for the catalogue: the database
/// it was made from (another database may share the cache folder with a
/// catalogue of the same date), the catalogue's date (its last data update)
/// and what shaped the rows (the installation type and the option columns).
struct ProductListStamp {
    QString databaseId;
    QDateTime catalogueDate;
    QString installType;
    QString optionColumn;
    QString similarColumn;
    /// The database and the shape in one number, kept in the file's header.
    quint64 key() const;
};

/// The product list of the order screen: one row per sellable product,
/// in description order, with the columns of an item so that a row is
/// priced and turned into an item exactly like one. Catalogue columns are
/// kept as fixed records and one text store; prices are computed only for
/// the rows shown and kept in a per-row price cache.
class ProductList {
public:
    static constexpr quint32 FormatVersion = 4;
    /// The rows' texts, one after another.
    using TextStore = std::vector<char>;

    /// Appends rows read from the catalogue, then `finish()`.
    class Builder {
    public:
        /// `q` selects PRO_IDENTI, PRO_CODEXT, PRO_DESCRI, PRO_DESDET,
        /// PRO_CODREF, PRO_SIGPOR, PRO_FOR_IDENTI, PRO_EMBVEN, PRO_QTDEMB,
        /// PRO_SITPRO, PRO_FILAUT, PRO_FARPOP and, when configured, the
        /// option and similar columns (in that order, from index 12).
        void append(const QSqlQuery &q, bool hasOption, bool hasSimilar);
        std::unique_ptr<ProductList> finish();
        int count() const { return int(m_records.size()); }

    private:
        ListText text(const QString &s);
        std::vector<ProductListRecord> m_records;
        TextStore m_texts;
    };

    int rowCount() const { return int(m_records.size()); }
    const ProductListRecord &record(int index) const { return m_records[size_t(index)]; }
    /// A row's text; empty for one that lies outside the store.
    QString text(const ListText &t) const;
    /// The row of a product, or -1.
    int indexOfProduct(int productId) const;

    ProductListState &state(int index)
    {
        if (m_state.empty())
            m_state.resize(m_records.size());
        m_stateSet = true;
        return m_state[size_t(index)];
    }
    const ProductListState &state(int index) const { return m_state.empty() ? NoState : m_state[size_t(index)]; }
    /// False while every row's state is known to be zero (a new list, or
    /// one just cleared): nothing to reset.
    bool anyStateSet() const { return m_stateSet; }
    /// Zero quantities and marks on every row.
    void clearStates();

    /// Bytes the list holds (records, keys, texts, state, price cache).
    size_t memoryBytes() const;

    /// The row as an item without prices: catalogue columns and state.
    OrderItem itemOf(int index) const;

    // ---- Filter ----
    void setFilter(const ProductListFilter &filter);
    const ProductListFilter &filter() const { return m_filter; }
    /// Rows the filter lets through, in list order.
    const std::vector<int> &visibleRows() const { return m_visible; }
    bool passes(int index, const ProductListFilter &f) const;

    // ---- Price cache ----
    /// The values of the row's last pricing, or null when stale.
    const OrderItem *cachedPrices(int index) const
    {
        const auto it = m_prices.find(index);
        return it != m_prices.end() ? &it->second : nullptr;
    }
    void storePrices(int index, const OrderItem &priced);
    void markStale(int index) { m_prices.erase(index); }
    void clearPrices();

    // ---- Cache files ----
    /// Writes the list under a temporary name and renames it over `path`;
    /// with `withQuantities` the rows' state goes along. False when the
    /// file could not be written (the list in memory stays good).
    bool save(const QString &path, const ProductListStamp &stamp, bool withQuantities = false) const;
    /// Reads a list written by `save`; null, with the reason, when the file
    /// is missing, damaged, of another format or for another catalogue.
    static std::unique_ptr<ProductList> load(const QString &path, const ProductListStamp &stamp, QString *why = nullptr);

private:
    void finishLoading();
    bool inside(const ListText &t) const;
    bool sameText(const ListText &t, const QByteArray &value) const;
    template <class Bytes>
    bool passes(int index, const ProductListFilter &f, const Bytes &bytes) const;

    struct Key {
        qint32 productId;
        qint32 index;
    };
    std::vector<ProductListRecord> m_records;
    std::vector<Key> m_keys; // by product id
    TextStore m_texts;
    // Empty until a row is given a state: most lists never are.
    std::vector<ProductListState> m_state;
    static constexpr ProductListState NoState{};
    bool m_stateSet = false;
    // Only the rows priced for the screen have prices.
    std::unordered_map<int, OrderItem> m_prices;
    ProductListFilter m_filter;
    std::vector<int> m_visible;
    bool m_allVisible = false; // m_visible holds every row
};

/// The checksum of one block of bytes (damage, not tampering), as the
/// cache file keeps it.
quint64 ListChecksum(const char *data, qint64 size, quint64 seed);

} // namespace vesk

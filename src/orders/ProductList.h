#pragma once

#include "model/OrderItem.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <memory>
#include <new>
#include <optional>
#include <type_traits>
#include <unordered_map>
#include <utility>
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

/// Leaves new elements uninitialised: rows about to be read from a file
/// are not zeroed first. Blocks start on a cache line, where the kernel
/// copies a file's pages into them fastest.
template <class T>
struct UninitialisedAllocator : std::allocator<T> {
    static constexpr std::align_val_t Alignment{64};
    template <class U>
    struct rebind {
        using other = UninitialisedAllocator<U>;
    };
    UninitialisedAllocator() = default;
    template <class U>
    UninitialisedAllocator(const UninitialisedAllocator<U> &) noexcept {}
    T *allocate(size_t n)
    {
        if (n > size_t(-1) / sizeof(T))
            throw std::bad_alloc();
        return static_cast<T *>(::operator new(n * sizeof(T), Alignment));
    }
    void deallocate(T *p, size_t) noexcept { ::operator delete(p, Alignment); }
    template <class U>
    void construct(U *p) noexcept
    {
        ::new (static_cast<void *>(p)) U;
    }
    template <class U, class... Args>
    void construct(U *p, Args &&...args)
    {
        ::new (static_cast<void *>(p)) U(std::forward<Args>(args)...);
    }
};

/// Memory that is already zero; a large block comes straight from the
/// system, and its pages cost nothing until they are written.
constexpr size_t LargeZeroedBlock = 256 * 1024;
void *AllocateZeroed(size_t bytes);
void FreeZeroed(void *p, size_t bytes) noexcept;

/// Hands out zeroed memory and leaves default construction to that zero.
/// Only for types whose all-zero bytes are their default value, and only
/// for vectors made at their size at once (a vector that grows back into
/// capacity it once used would find the old values there).
template <class T>
struct ZeroedAllocator {
    using value_type = T;
    ZeroedAllocator() = default;
    template <class U>
    ZeroedAllocator(const ZeroedAllocator<U> &) noexcept {}
    T *allocate(size_t n)
    {
        if (n > size_t(-1) / sizeof(T))
            throw std::bad_alloc();
        return static_cast<T *>(AllocateZeroed(n * sizeof(T)));
    }
    void deallocate(T *p, size_t n) noexcept { FreeZeroed(p, n * sizeof(T)); }
    template <class U>
    void construct(U *) noexcept
    {
    }
    template <class U, class... Args>
    void construct(U *p, Args &&...args)
    {
        ::new (static_cast<void *>(p)) U(std::forward<Args>(args)...);
    }
    template <class U>
    bool operator==(const ZeroedAllocator<U> &) const noexcept { return true; }
};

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
static_assert(std::is_trivially_copyable_v<ProductListState>, "row state is zero bytes when new");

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
    static constexpr quint32 FormatVersion = 3;
    /// The rows' texts, one after another.
    using TextStore = std::vector<char, UninitialisedAllocator<char>>;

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
        std::vector<ProductListRecord, UninitialisedAllocator<ProductListRecord>> m_records;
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
        m_stateSet = true;
        return m_state[size_t(index)];
    }
    const ProductListState &state(int index) const { return m_state[size_t(index)]; }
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
    std::vector<ProductListRecord, UninitialisedAllocator<ProductListRecord>> m_records;
    std::vector<Key, UninitialisedAllocator<Key>> m_keys; // by product id
    TextStore m_texts;
    // Most rows never hold a quantity: their state stays untouched zero
    // pages, and only the rows priced for the screen have prices.
    std::vector<ProductListState, ZeroedAllocator<ProductListState>> m_state;
    bool m_stateSet = false;
    std::unordered_map<int, OrderItem> m_prices;
    ProductListFilter m_filter;
    std::vector<int> m_visible;
    bool m_allVisible = false; // m_visible holds every row
};

/// A fast 64-bit checksum of a stream of bytes (damage, not tampering),
/// fed in pieces of any size. Sixteen 64-bit lanes take 128 bytes at a
/// time: each lane keeps a running sum of its words and a place sum that
/// turns by a byte and adds the running sum at every stripe, so that where
/// a word stands counts too. The last bytes are padded with zeros; the
/// length and both sums of every lane are mixed at the end. The vector
/// and the plain form give the same sum.
class ListHasher {
public:
    static constexpr int Lanes = 16;
    static constexpr int StripeBytes = Lanes * 8;

    /// How the lanes are computed: all give the same sums.
    enum class Kind { Plain, Sse2, Avx2, Avx512 };
    /// The kinds this processor runs, the fastest last.
    static std::vector<Kind> available();

    /// The fastest kind this processor runs.
    explicit ListHasher(quint64 seed);
    /// One of `available()`.
    ListHasher(quint64 seed, Kind kind);
    void add(const char *data, qint64 size);
    quint64 finish() const;

private:
    void addStripes(const char *data, qint64 stripes);

    Kind m_kind;
    quint64 m_sum[Lanes];
    quint64 m_mix[Lanes];
    char m_pending[StripeBytes];
    int m_fill = 0;
    qint64 m_size = 0;
};

/// The checksum of one block of bytes.
quint64 ListChecksum(const char *data, qint64 size, quint64 seed);

} // namespace vesk

/*
 * Holds the order screen's product list in memory and in a cache file. A Builder turns query rows
 * into fixed-size records whose texts point into one shared UTF-8 store; finish then adds a
 * product-id index sorted for binary search. Per-row state and a cache of prices sit beside the
 * records, and setFilter keeps the list of visible row indexes. save writes the header, records,
 * keys, text store and optionally the states raw to disk under an XXH3 checksum; load refuses a
 * file whose format, stamp, size, checksum or keys do not match, and both load and finish end in
 * finishLoading, which resets the filter and prices.
 */
#include "ProductList.h"

#include <QFile>
#include <QSaveFile>
#include <QSqlQuery>
#include <QVariant>

#include <xxhash.h>
#if defined(__x86_64__) && __has_include(<xxh_x86dispatch.h>)
// The library's own entry points that use the widest vector unit this
// processor has (the sums are the same on every one).
#include <xxh_x86dispatch.h>
#endif

#include <algorithm>
#include <cstring>
#include <numeric>
#include <type_traits>

namespace vesk {

namespace {

// The cache file: this header, then the row records, the product keys,
// the text store and, when flagged, the rows' state. The header names the
// format and what the rows were built from; the checksum covers the rest.
struct FileHeader {
    char magic[8];
    // Written in the machine's own byte order, so a file made where bytes run the other way reads
    // as a different number and is refused as foreign.
    quint32 byteOrder;
    quint32 formatVersion;
    // Catches a change to ProductListRecord's layout even when FormatVersion was left the same.
    quint32 recordSize;
    quint32 rowCount;
    // Only the WithQuantities bit is used: the rows' states follow the text store.
    quint32 flags;
    quint32 reserved;
    // Bytes in the text store; load refuses anything above 0x7fffffff.
    quint64 textSize;
    qint64 catalogueDate;
    // ProductListStamp::key of the stamp the list was saved with; with catalogueDate it decides
    // whether a file is stale.
    quint64 stampKey;
    // XXH3 with seed 1 over every byte after the header, in the order they are written.
    quint64 checksum;
};
// The fields sum to 64 bytes with no padding, which matters because the header is written and read
// as raw bytes.
static_assert(sizeof(FileHeader) == 64, "the cache file's header layout");

constexpr char Magic[8] = {'V', 'E', 'S', 'K', 'L', 'I', 'S', 'T'};
constexpr quint32 ByteOrderMark = 0x01020304;
constexpr quint32 WithQuantities = 1;

qint64 dateKey(const QDateTime &d)
{
    // An invalid date becomes -1, so a file saved without a date only matches a stamp that also
    // has none.
    return d.isValid() ? d.toMSecsSinceEpoch() : -1;
}

// The checksum of a stream of bytes fed in pieces; the same as
// `ListChecksum` over all of them at once.
class StreamChecksum {
public:
    explicit StreamChecksum(quint64 seed)
    {
        // XXH3_createState returns null when it cannot allocate.
        if (!m_state)
            throw std::bad_alloc();
        XXH3_64bits_reset_withSeed(m_state.get(), seed);
    }
    void add(const void *data, qint64 size)
    {
        if (size > 0) // an empty column may come with no buffer at all
            XXH3_64bits_update(m_state.get(), data, size_t(size));
    }
    quint64 finish() const { return XXH3_64bits_digest(m_state.get()); }

private:
    std::unique_ptr<XXH3_state_t, decltype(&XXH3_freeState)> m_state{XXH3_createState(), &XXH3_freeState};
};

} // namespace

quint64 ListChecksum(const char *data, qint64 size, quint64 seed)
{
    // An empty input is always passed as a null pointer with zero length, so the sum depends on
    // the bytes alone.
    return XXH3_64bits_withSeed(size > 0 ? data : nullptr, size > 0 ? size_t(size) : 0, seed);
}

quint64 ProductListStamp::key() const
{
    // The four stamp texts are joined with newlines and hashed with FormatVersion as the seed, so
    // a new format changes every key.
    const QByteArray shape = (databaseId + u'\n' + installType + u'\n' + optionColumn + u'\n' + similarColumn).toUtf8();
    return ListChecksum(shape.constData(), shape.size(), ProductList::FormatVersion);
}

// ---------------------------------------------------------------- building

ListText ProductList::Builder::text(const QString &s)
{
    const QByteArray utf8 = s.toUtf8();
    // The offset is the store's size before the append: with 10 bytes stored, "ABC" gives offset
    // 10, length 3.
    const ListText t{quint32(m_texts.size()), quint32(utf8.size())};
    m_texts.insert(m_texts.end(), utf8.cbegin(), utf8.cend());
    return t;
}

// The query's columns must come in this order: id, code, description, detail, reference, class,
// supplier, package, package quantity, unit situations, auto filter, the next text column, then
// the option and similar columns when present.
void ProductList::Builder::append(const QSqlQuery &q, bool hasOption, bool hasSimilar)
{
    ProductListRecord r;
    // Zeroing the whole record, padding included, keeps the bytes that save writes and sums the
    // same for the same data.
    std::memset(&r, 0, sizeof r);
    r.INDEX = qint32(m_records.size());
    r.ITP_PRO_IDENTI = q.value(0).toInt();
    r.ITP_PRO_CODEXT = text(q.value(1).toString());
    r.ITP_PRO_DESCRI = text(q.value(2).toString());
    r.ITP_PRO_DESDET = text(q.value(3).toString());
    r.PRO_CODREF = text(q.value(4).toString());
    // A medicine of no controlled class is "SC", like every uncontrolled one.
    const QString sigpor = q.value(5).toString();
    r.ITP_SIGPOR = text(sigpor == QLatin1String("MED") ? QStringLiteral("SC") : sigpor);
    r.ITP_FOR_IDENTI = q.value(6).toInt();
    r.ITP_EMBVEN = text(q.value(7).toString());
    r.ITP_QTDEMB = q.value(8).toDouble();
    std::memset(r.PRO_SITP, ' ', sizeof r.PRO_SITP);
    const QString sitpro = q.value(9).toString();
    int column = 0;
    // The situations text is split on ';' into at most 25 columns, each keeping the first
    // character of its entry when it is ASCII and a blank otherwise; "S;;N" sets columns 1 and 3
    // to 'S' and 'N' and leaves column 2 blank.
    for (qsizetype start = 0; start <= sitpro.size() && column < 25; ++column) {
        qsizetype end = sitpro.indexOf(u';', start);
        if (end < 0)
            end = sitpro.size();
        const QString entry = sitpro.mid(start, end - start).trimmed();
        if (!entry.isEmpty() && entry.at(0).unicode() < 128)
            r.PRO_SITP[column] = char(entry.at(0).unicode());
        start = end + 1;
    }
    r.PRO_FILAUT = text(q.value(10).toString());
    r.PRO_FARPOP = text(q.value(11).toString());
    int next = 12;
    if (hasOption)
        r.OPTION_COLUMN = text(q.value(next++).toString());
    if (hasSimilar)
        r.SIMILAR_COLUMN = text(q.value(next).toString());
    m_records.push_back(r);
}

std::unique_ptr<ProductList> ProductList::Builder::finish()
{
    auto list = std::make_unique<ProductList>();
    list->m_records = std::move(m_records);
    list->m_texts = std::move(m_texts);
    list->m_keys.reserve(list->m_records.size());
    for (const ProductListRecord &r : list->m_records)
        list->m_keys.push_back({r.ITP_PRO_IDENTI, r.INDEX});
    // A stable sort keeps rows of one product id in row order, so indexOfProduct finds the first
    // of them.
    std::stable_sort(list->m_keys.begin(), list->m_keys.end(),
                     [](const Key &a, const Key &b) { return a.productId < b.productId; });
    list->finishLoading();
    // The builder is left empty and can build another list.
    m_records = {};
    m_texts = {};
    return list;
}

void ProductList::finishLoading()
{
    // States are kept only when there is one per row; otherwise the list starts with none set.
    if (m_state.size() != m_records.size()) {
        m_state.clear();
        m_stateSet = false;
    }
    m_prices.clear();
    // An empty filter makes every row visible in row order.
    setFilter(ProductListFilter{});
}

// ---------------------------------------------------------------- reading rows

bool ProductList::inside(const ListText &t) const
{
    // Computed in 64 bits so an offset near the top of quint32 plus a length cannot wrap round and
    // pass.
    return quint64(t.offset) + t.length <= m_texts.size();
}

QString ProductList::text(const ListText &t) const
{
    // A text outside the store reads as an empty string.
    if (!inside(t))
        return {};
    return QString::fromUtf8(m_texts.data() + t.offset, qsizetype(t.length));
}

int ProductList::indexOfProduct(int productId) const
{
    const auto it = std::lower_bound(m_keys.begin(), m_keys.end(), productId,
                                     [](const Key &k, int id) { return k.productId < id; });
    // Returns -1 for an id that is not in the list.
    return it != m_keys.end() && it->productId == productId ? it->index : -1;
}

size_t ProductList::memoryBytes() const
{
    // Counts capacities rather than sizes, so reserved but unused space is included.
    size_t bytes = m_records.capacity() * sizeof(ProductListRecord) + m_keys.capacity() * sizeof(Key)
        + m_texts.capacity() + m_state.capacity() * sizeof(ProductListState)
        + m_visible.capacity() * sizeof(int);
    // Each cached price is a node of the map (the item, its key and link).
    bytes += m_prices.bucket_count() * sizeof(void *) + m_prices.size() * (sizeof(OrderItem) + 2 * sizeof(void *));
    return bytes;
}

void ProductList::clearStates()
{
    // With no state set the rows are already zero and the fill is skipped.
    if (m_stateSet)
        std::fill(m_state.begin(), m_state.end(), ProductListState{});
    m_stateSet = false;
}

OrderItem ProductList::itemOf(int index) const
{
    const ProductListRecord &r = record(index);
    const ProductListState &s = state(index);
    OrderItem item;
    // Values not taken from the record or the state stay zero, and the situation is always "A".
    item.ZeroValues();
    item.ITP_PRO_IDENTI = r.ITP_PRO_IDENTI;
    item.ITP_PRO_CODEXT = text(r.ITP_PRO_CODEXT);
    item.ITP_PRO_DESCRI = text(r.ITP_PRO_DESCRI);
    item.ITP_FOR_IDENTI = r.ITP_FOR_IDENTI;
    item.ITP_SIGPOR = text(r.ITP_SIGPOR);
    item.ITP_EMBVEN = text(r.ITP_EMBVEN);
    item.ITP_QTDEMB = r.ITP_QTDEMB;
    item.ITP_SITPRO = QStringLiteral("A");
    item.ITP_QTDPED = s.ITP_QTDPED;
    item.ITP_COMFAL = s.ITP_COMFAL;
    item.ITP_AJTFLX = s.ITP_AJTFLX;
    item.ITP_AUTPER = s.ITP_AUTPER;
    item.ITP_IFLAPL = s.ITP_IFLAPL;
    return item;
}

// ---------------------------------------------------------------- filter

namespace {

// A filter's texts as the store holds them, so a row is tested without
// making a string of it.
struct FilterBytes {
    // The texts are converted to UTF-8 once per filter, so each row is compared byte for byte
    // against the store.
    explicit FilterBytes(const ProductListFilter &f)
        : autoFilter(f.autoFilter.toUtf8())
        , similarTo(f.similarTo ? f.similarTo->toUtf8() : QByteArray())
    {
    }
    QByteArray autoFilter;
    QByteArray similarTo;
};

} // namespace

bool ProductList::sameText(const ListText &t, const QByteArray &value) const
{
    // The length is compared first and the bounds second, so memcmp only runs over bytes inside
    // the store; the match is exact and case-sensitive.
    return t.length == quint32(value.size()) && inside(t)
        && std::memcmp(m_texts.data() + t.offset, value.constData(), t.length) == 0;
}

bool ProductList::passes(int index, const ProductListFilter &f) const
{
    // Converts the filter's texts on every call; setFilter converts them once for all rows.
    return passes(index, f, FilterBytes(f));
}

template <class Bytes>
bool ProductList::passes(int index, const ProductListFilter &f, const Bytes &b) const
{
    const ProductListRecord &r = record(index);
    // A mark of zero means no mark test.
    if (f.mark && state(index).promotionMark != f.mark)
        return false;
    // unitColumn 1 to 25 picks a situation column (3 reads PRO_SITP[2]); 'S' there hides the row,
    // any other value leaves the test out.
    if (f.unitColumn >= 1 && f.unitColumn <= 25 && r.PRO_SITP[f.unitColumn - 1] == 'S')
        return false;
    // A supplier id of zero means any supplier.
    if (f.supplierId != 0 && r.ITP_FOR_IDENTI != f.supplierId)
        return false;
    if (!f.autoFilter.isEmpty() && !sameText(r.PRO_FILAUT, b.autoFilter))
        return false;
    if (f.similarTo && !sameText(r.SIMILAR_COLUMN, b.similarTo))
        return false;
    // The option column is decoded to a QString and compared with the filter's text.
    if (f.optionIs && text(r.OPTION_COLUMN) != *f.optionIs)
        return false;
    return true;
}

void ProductList::setFilter(const ProductListFilter &filter)
{
    m_filter = filter;
    if (filter.empty()) {
        // Every row, in order: nothing to do when that is what is shown.
        if (!m_allVisible) {
            // After this, further empty filters leave m_visible alone until a non-empty one clears
            // the flag.
            m_visible.resize(m_records.size());
            std::iota(m_visible.begin(), m_visible.end(), 0);
            m_allVisible = true;
        }
        return;
    }
    m_allVisible = false;
    m_visible.clear();
    // Room is reserved for every row, the most that can pass.
    m_visible.reserve(m_records.size());
    const FilterBytes bytes(filter);
    for (int i = 0; i < rowCount(); ++i)
        if (passes(i, filter, bytes))
            m_visible.push_back(i);
}

// ---------------------------------------------------------------- price cache

void ProductList::storePrices(int index, const OrderItem &priced)
{
    // A later price for the same row replaces the earlier one.
    m_prices.insert_or_assign(index, priced);
}

void ProductList::clearPrices()
{
    m_prices.clear();
}

// ---------------------------------------------------------------- files

bool ProductList::save(const QString &path, const ProductListStamp &stamp, bool withQuantities) const
{
    // Rows not yet given a state are all zero.
    const std::vector<ProductListState> noStates(withQuantities && m_state.empty() ? m_records.size() : 0);
    // When states exist they are written even if fewer than the rows; when there are none and
    // quantities are wanted, one zero state per row is written.
    const std::vector<ProductListState> &states = m_state.empty() ? noStates : m_state;
    const qint64 stateBytes = qint64(states.size() * sizeof(ProductListState));
    FileHeader h;
    std::memset(&h, 0, sizeof h);
    std::memcpy(h.magic, Magic, sizeof Magic);
    h.byteOrder = ByteOrderMark;
    h.formatVersion = FormatVersion;
    h.recordSize = sizeof(ProductListRecord);
    h.rowCount = quint32(m_records.size());
    h.flags = withQuantities ? WithQuantities : 0;
    h.textSize = quint64(m_texts.size());
    h.catalogueDate = dateKey(stamp.catalogueDate);
    h.stampKey = stamp.key();
    const qint64 recordBytes = qint64(m_records.size() * sizeof(ProductListRecord));
    const qint64 keyBytes = qint64(m_keys.size() * sizeof(Key));
    // The seed and the order of the pieces must stay as load reads them.
    StreamChecksum sum(1);
    sum.add(m_records.data(), recordBytes);
    sum.add(m_keys.data(), keyBytes);
    sum.add(m_texts.data(), qint64(m_texts.size()));
    if (withQuantities)
        sum.add(states.data(), stateBytes);
    h.checksum = sum.finish();

    // A reader never sees half a file: the rows go to a temporary file
    // that replaces the old one only once complete.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Writing zero bytes counts as success, so an empty list or store still saves.
    auto put = [&file](const void *p, qint64 n) { return n == 0 || file.write(static_cast<const char *>(p), n) == n; };
    const bool ok = put(&h, sizeof h)
        && put(m_records.data(), recordBytes)
        && put(m_keys.data(), keyBytes)
        && put(m_texts.data(), qint64(m_texts.size()))
        && (!withQuantities || put(states.data(), stateBytes));
    if (!ok) {
        // Leaves any earlier file at the path untouched.
        file.cancelWriting();
        return false;
    }
    // False when the finished file could not replace the old one.
    return file.commit();
}

// The reason given through `why`, when asked for, is one of missing, foreign, format, stale or
// damaged.
std::unique_ptr<ProductList> ProductList::load(const QString &path, const ProductListStamp &stamp, QString *why)
{
    auto refuse = [why](const char *reason) -> std::unique_ptr<ProductList> {
        if (why)
            *why = QString::fromLatin1(reason);
        return nullptr;
    };
    QFile file(path);
    // Unbuffered because every read goes straight into the list's own buffer.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return refuse("missing");
    FileHeader h;
    if (file.read(reinterpret_cast<char *>(&h), sizeof h) != sizeof h || std::memcmp(h.magic, Magic, sizeof Magic) != 0
        || h.byteOrder != ByteOrderMark)
        return refuse("foreign");
    if (h.formatVersion != FormatVersion || h.recordSize != sizeof(ProductListRecord))
        return refuse("format");
    if (h.catalogueDate != dateKey(stamp.catalogueDate) || h.stampKey != stamp.key())
        return refuse("stale");

    const quint64 rows = h.rowCount;
    const bool withQuantities = h.flags & WithQuantities;
    const quint64 stateBytes = withQuantities ? rows * sizeof(ProductListState) : 0;
    // The size must match exactly: 64 header bytes plus a record and a key per row, the text store
    // and, when flagged, a state per row; an empty list without states is 64 bytes.
    const quint64 expected = sizeof h + rows * (sizeof(ProductListRecord) + sizeof(Key)) + h.textSize + stateBytes;
    // Checked before any vector is sized from the header.
    if (h.textSize > quint64(0x7fffffff) || quint64(file.size()) != expected)
        return refuse("damaged");

    // The file is read a piece at a time into one buffer, which stays in
    // the processor's cache while it is summed and copied into the list.
    auto list = std::make_unique<ProductList>();
    StreamChecksum sum(1);
    std::vector<char> piece(256 * 1024);
    // Reads `count` items of the target's type in pieces of as many whole items as fit in 256 KiB,
    // summing the raw bytes before appending them.
    auto get = [&file, &sum, &piece](auto &to, quint64 count) {
        using T = typename std::decay_t<decltype(to)>::value_type;
        to.reserve(count);
        const quint64 most = piece.size() / sizeof(T);
        for (quint64 done = 0; done < count;) {
            const quint64 n = std::min(count - done, most);
            const qint64 bytes = qint64(n * sizeof(T));
            if (file.read(piece.data(), bytes) != bytes)
                return false;
            sum.add(piece.data(), bytes);
            const T *first = reinterpret_cast<const T *>(piece.data());
            to.insert(to.end(), first, first + n);
            done += n;
        }
        return true;
    };
    // Pieces are read in the order save wrote them; the checksum is compared only after all of
    // them.
    if (!get(list->m_records, rows) || !get(list->m_keys, rows) || !get(list->m_texts, h.textSize)
        || (withQuantities && !get(list->m_state, rows)) || sum.finish() != h.checksum)
        return refuse("damaged");
    // A key outside the rows or out of order would misplace a product. A
    // text is checked against the store where it is read (a file whose
    // checksum holds has none outside it unless it was forged).
    for (size_t i = 0; i < list->m_keys.size(); ++i) {
        const Key &k = list->m_keys[i];
        if (k.index < 0 || quint64(k.index) >= rows || (i > 0 && list->m_keys[i - 1].productId > k.productId))
            return refuse("damaged");
    }
    // States read from the file count as set, so clearStates will zero them.
    list->m_stateSet = withQuantities;
    list->finishLoading();
    return list;
}

} // namespace vesk

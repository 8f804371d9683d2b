#include "ProductList.h"

#include <QFile>
#include <QSaveFile>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <numeric>

#if defined(Q_OS_UNIX)
#include <sys/mman.h>
#endif

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define VESK_LIST_HASH_X86 1
#endif

namespace vesk {

namespace {

// The cache file: this header, then the row records, the product keys,
// the text store and, when flagged, the rows' state. The header names the
// format and what the rows were built from; the checksum covers the rest.
struct FileHeader {
    char magic[8];
    quint32 byteOrder;
    quint32 formatVersion;
    quint32 recordSize;
    quint32 rowCount;
    quint32 flags;
    quint32 reserved;
    quint64 textSize;
    qint64 catalogueDate;
    quint64 shapeKey;
    quint64 checksum;
};
static_assert(sizeof(FileHeader) == 64, "the cache file's header layout");

constexpr char Magic[8] = {'V', 'E', 'S', 'K', 'L', 'I', 'S', 'T'};
constexpr quint32 ByteOrderMark = 0x01020304;
constexpr quint32 WithQuantities = 1;

inline quint64 rotl(quint64 v, int r)
{
    return (v << r) | (v >> (64 - r));
}

qint64 dateKey(const QDateTime &d)
{
    return d.isValid() ? d.toMSecsSinceEpoch() : -1;
}

} // namespace

namespace {

constexpr quint64 HashK = 0x9E3779B97F4A7C15ULL;
constexpr quint64 StirK = 0x9E3779B1ULL;

quint64 loadWord(const char *p)
{
    quint64 w;
    std::memcpy(&w, p, 8);
    return w;
}

// One stripe of 64 bytes into the lanes: the word goes to the neighbour
// lane as it is and, keyed, as the product of its halves to its own.
inline void stripePlain(quint64 *acc, const quint64 *key, const char *p)
{
    for (int l = 0; l < ListHasher::Lanes; ++l) {
        const quint64 w = loadWord(p + 8 * l);
        const quint64 k = w ^ key[l];
        acc[l ^ 1] += w;
        acc[l] += (k & 0xffffffffULL) * (k >> 32);
    }
}

inline void stirPlain(quint64 *acc, const quint64 *key)
{
    for (int l = 0; l < ListHasher::Lanes; ++l)
        acc[l] = ((acc[l] ^ (acc[l] >> 47)) ^ key[l]) * StirK;
}

#if defined(VESK_LIST_HASH_X86)
// Four lanes to a register, on processors that have them (chosen once at
// run time): the same sums again.
__attribute__((target("avx2"))) void blocksAvx2(quint64 *accLanes, const quint64 *keyLanes, const char *data, qint64 blocks)
{
    __m256i acc[2], key[2];
    for (int j = 0; j < 2; ++j) {
        acc[j] = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(accLanes + 4 * j));
        key[j] = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(keyLanes + 4 * j));
    }
    const __m256i stir = _mm256_set1_epi64x(qint64(StirK));
    for (; blocks > 0; --blocks) {
#pragma GCC unroll 4
        for (int s = 0; s < ListHasher::BlockBytes / ListHasher::StripeBytes; ++s, data += ListHasher::StripeBytes) {
            for (int j = 0; j < 2; ++j) {
                const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(data + 32 * j));
                const __m256i k = _mm256_xor_si256(w, key[j]);
                const __m256i high = _mm256_shuffle_epi32(k, _MM_SHUFFLE(3, 3, 1, 1));
                const __m256i swapped = _mm256_shuffle_epi32(w, _MM_SHUFFLE(1, 0, 3, 2));
                acc[j] = _mm256_add_epi64(acc[j], _mm256_add_epi64(_mm256_mul_epu32(k, high), swapped));
            }
        }
        for (int j = 0; j < 2; ++j) {
            const __m256i a = _mm256_xor_si256(_mm256_xor_si256(acc[j], _mm256_srli_epi64(acc[j], 47)), key[j]);
            const __m256i low = _mm256_mul_epu32(a, stir);
            const __m256i high = _mm256_slli_epi64(_mm256_mul_epu32(_mm256_srli_epi64(a, 32), stir), 32);
            acc[j] = _mm256_add_epi64(low, high);
        }
    }
    for (int j = 0; j < 2; ++j)
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(accLanes + 4 * j), acc[j]);
}

// All eight lanes in one register. (GCC 12 takes the undefined first
// operand inside the AVX-512 shuffle and multiply intrinsics for an
// uninitialised variable.)
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
__attribute__((target("avx512f"))) void blocksAvx512(quint64 *accLanes, const quint64 *keyLanes, const char *data, qint64 blocks)
{
    __m512i acc = _mm512_loadu_si512(accLanes);
    const __m512i key = _mm512_loadu_si512(keyLanes);
    const __m512i stir = _mm512_set1_epi64(qint64(StirK));
    for (; blocks > 0; --blocks) {
#pragma GCC unroll 4
        for (int s = 0; s < ListHasher::BlockBytes / ListHasher::StripeBytes; ++s, data += ListHasher::StripeBytes) {
            const __m512i w = _mm512_loadu_si512(data);
            const __m512i k = _mm512_xor_si512(w, key);
            const __m512i high = _mm512_shuffle_epi32(k, _MM_PERM_DDBB);
            const __m512i swapped = _mm512_shuffle_epi32(w, _MM_PERM_BADC);
            acc = _mm512_add_epi64(acc, _mm512_add_epi64(_mm512_mul_epu32(k, high), swapped));
        }
        const __m512i a = _mm512_xor_si512(_mm512_xor_si512(acc, _mm512_srli_epi64(acc, 47)), key);
        const __m512i low = _mm512_mul_epu32(a, stir);
        const __m512i high = _mm512_slli_epi64(_mm512_mul_epu32(_mm512_srli_epi64(a, 32), stir), 32);
        acc = _mm512_add_epi64(low, high);
    }
    _mm512_storeu_si512(accLanes, acc);
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

bool cpuHas(const char *feature)
{
    __builtin_cpu_init();
    if (std::strcmp(feature, "avx2") == 0)
        return __builtin_cpu_supports("avx2");
    return __builtin_cpu_supports("avx512f");
}
#endif

#if defined(__SSE2__)
void blocksSse2(quint64 *accLanes, const quint64 *keyLanes, const char *data, qint64 blocks)
{
    // Two lanes to a register: the same sums as the plain form.
    __m128i acc[4], key[4];
    for (int j = 0; j < 4; ++j) {
        acc[j] = _mm_loadu_si128(reinterpret_cast<const __m128i *>(accLanes + 2 * j));
        key[j] = _mm_loadu_si128(reinterpret_cast<const __m128i *>(keyLanes + 2 * j));
    }
    const __m128i stir = _mm_set1_epi64x(qint64(StirK));
    for (; blocks > 0; --blocks) {
        for (int s = 0; s < ListHasher::BlockBytes / ListHasher::StripeBytes; ++s, data += ListHasher::StripeBytes) {
            for (int j = 0; j < 4; ++j) {
                const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + 16 * j));
                const __m128i k = _mm_xor_si128(w, key[j]);
                const __m128i high = _mm_shuffle_epi32(k, _MM_SHUFFLE(3, 3, 1, 1));
                const __m128i swapped = _mm_shuffle_epi32(w, _MM_SHUFFLE(1, 0, 3, 2));
                acc[j] = _mm_add_epi64(acc[j], _mm_add_epi64(_mm_mul_epu32(k, high), swapped));
            }
        }
        for (int j = 0; j < 4; ++j) {
            const __m128i a = _mm_xor_si128(_mm_xor_si128(acc[j], _mm_srli_epi64(acc[j], 47)), key[j]);
            const __m128i low = _mm_mul_epu32(a, stir);
            const __m128i high = _mm_slli_epi64(_mm_mul_epu32(_mm_srli_epi64(a, 32), stir), 32);
            acc[j] = _mm_add_epi64(low, high);
        }
    }
    for (int j = 0; j < 4; ++j)
        _mm_storeu_si128(reinterpret_cast<__m128i *>(accLanes + 2 * j), acc[j]);
}
#endif

void blocksPlain(quint64 *acc, const quint64 *key, const char *data, qint64 blocks)
{
    for (; blocks > 0; --blocks) {
        for (int s = 0; s < ListHasher::BlockBytes / ListHasher::StripeBytes; ++s, data += ListHasher::StripeBytes)
            stripePlain(acc, key, data);
        stirPlain(acc, key);
    }
}

} // namespace

ListHasher::ListHasher(quint64 seed)
    : ListHasher(seed, Kind::Plain)
{
    static const Kind fastest = available().back();
    m_kind = fastest;
}

ListHasher::ListHasher(quint64 seed, Kind kind)
    : m_kind(kind)
{
    for (int l = 0; l < Lanes; ++l) {
        const quint64 k = rotl((seed + quint64(l + 1) * HashK) * 0xC2B2AE3D27D4EB4FULL, 31) * HashK;
        m_key[l] = k;
        m_acc[l] = rotl(k, 23) ^ seed;
    }
}

// ---------------------------------------------------------------- zeroed memory

void *AllocateZeroed(size_t bytes)
{
#if defined(Q_OS_UNIX)
    // A large block is mapped from the system: its pages are zero and are
    // only given memory when first written.
    if (bytes >= LargeZeroedBlock) {
        void *p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            throw std::bad_alloc();
        return p;
    }
#endif
    if (void *p = std::calloc(bytes ? bytes : 1, 1))
        return p;
    throw std::bad_alloc();
}

void FreeZeroed(void *p, size_t bytes) noexcept
{
#if defined(Q_OS_UNIX)
    if (bytes >= LargeZeroedBlock) {
        ::munmap(p, bytes);
        return;
    }
#endif
    std::free(p);
}

// ---------------------------------------------------------------- checksum

std::vector<ListHasher::Kind> ListHasher::available()
{
    std::vector<Kind> kinds{Kind::Plain};
#if defined(__SSE2__)
    kinds.push_back(Kind::Sse2);
#endif
#if defined(VESK_LIST_HASH_X86)
    static const bool avx2 = cpuHas("avx2");
    static const bool avx512 = cpuHas("avx512f");
    if (avx2)
        kinds.push_back(Kind::Avx2);
    if (avx512)
        kinds.push_back(Kind::Avx512);
#endif
    return kinds;
}

void ListHasher::addBlocks(const char *data, qint64 blocks)
{
    switch (m_kind) {
#if defined(VESK_LIST_HASH_X86)
    case Kind::Avx512:
        blocksAvx512(m_acc, m_key, data, blocks);
        return;
    case Kind::Avx2:
        blocksAvx2(m_acc, m_key, data, blocks);
        return;
#endif
#if defined(__SSE2__)
    case Kind::Sse2:
        blocksSse2(m_acc, m_key, data, blocks);
        return;
#endif
    default:
        blocksPlain(m_acc, m_key, data, blocks);
        return;
    }
}

void ListHasher::add(const char *data, qint64 size)
{
    if (size <= 0)
        return; // an empty column may come with no buffer at all
    m_size += size;
    if (m_fill > 0) {
        const int take = int(std::min<qint64>(BlockBytes - m_fill, size));
        std::memcpy(m_pending + m_fill, data, size_t(take));
        m_fill += take;
        data += take;
        size -= take;
        if (m_fill < BlockBytes)
            return;
        addBlocks(m_pending, 1);
        m_fill = 0;
    }
    addBlocks(data, size / BlockBytes);
    data += size / BlockBytes * BlockBytes;
    size %= BlockBytes;
    std::memcpy(m_pending, data, size_t(size));
    m_fill = int(size);
}

quint64 ListHasher::finish() const
{
    quint64 acc[Lanes];
    std::memcpy(acc, m_acc, sizeof acc);
    int i = 0;
    for (; i + StripeBytes <= m_fill; i += StripeBytes)
        stripePlain(acc, m_key, m_pending + i);
    quint64 tail = 0;
    for (; i < m_fill; ++i)
        tail = rotl((tail ^ quint8(m_pending[i])) * HashK, 13);
    quint64 h = quint64(m_size) * HashK;
    for (quint64 l : acc)
        h = rotl((h ^ l) * HashK, 27);
    h = (h ^ tail) * HashK;
    return h ^ (h >> 32);
}

quint64 ListChecksum(const char *data, qint64 size, quint64 seed)
{
    ListHasher h(seed);
    h.add(data, size);
    return h.finish();
}

quint64 ProductListStamp::shapeKey() const
{
    const QByteArray shape = (installType + u'\n' + optionColumn + u'\n' + similarColumn).toUtf8();
    return ListChecksum(shape.constData(), shape.size(), ProductList::FormatVersion);
}

// ---------------------------------------------------------------- building

ListText ProductList::Builder::text(const QString &s)
{
    const QByteArray utf8 = s.toUtf8();
    const ListText t{quint32(m_texts.size()), quint32(utf8.size())};
    m_texts.insert(m_texts.end(), utf8.cbegin(), utf8.cend());
    return t;
}

void ProductList::Builder::append(const QSqlQuery &q, bool hasOption, bool hasSimilar)
{
    ProductListRecord r;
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
    std::stable_sort(list->m_keys.begin(), list->m_keys.end(),
                     [](const Key &a, const Key &b) { return a.productId < b.productId; });
    list->finishLoading();
    m_records = {};
    m_texts = {};
    return list;
}

void ProductList::finishLoading()
{
    if (m_state.size() != m_records.size()) {
        m_state = decltype(m_state)(m_records.size());
        m_stateSet = false;
    }
    m_prices.clear();
    setFilter(ProductListFilter{});
}

// ---------------------------------------------------------------- reading rows

bool ProductList::inside(const ListText &t) const
{
    return quint64(t.offset) + t.length <= m_texts.size();
}

QString ProductList::text(const ListText &t) const
{
    if (!inside(t))
        return {};
    return QString::fromUtf8(m_texts.data() + t.offset, qsizetype(t.length));
}

int ProductList::indexOfProduct(int productId) const
{
    const auto it = std::lower_bound(m_keys.begin(), m_keys.end(), productId,
                                     [](const Key &k, int id) { return k.productId < id; });
    return it != m_keys.end() && it->productId == productId ? it->index : -1;
}

size_t ProductList::memoryBytes() const
{
    size_t bytes = m_records.capacity() * sizeof(ProductListRecord) + m_keys.capacity() * sizeof(Key)
        + m_texts.capacity() + m_state.capacity() * sizeof(ProductListState)
        + m_visible.capacity() * sizeof(int);
    // Each cached price is a node of the map (the item, its key and link).
    bytes += m_prices.bucket_count() * sizeof(void *) + m_prices.size() * (sizeof(OrderItem) + 2 * sizeof(void *));
    return bytes;
}

void ProductList::clearStates()
{
    if (m_stateSet)
        std::fill(m_state.begin(), m_state.end(), ProductListState{});
    m_stateSet = false;
}

OrderItem ProductList::itemOf(int index) const
{
    const ProductListRecord &r = record(index);
    const ProductListState &s = state(index);
    OrderItem item;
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
    return t.length == quint32(value.size()) && inside(t)
        && std::memcmp(m_texts.data() + t.offset, value.constData(), t.length) == 0;
}

bool ProductList::passes(int index, const ProductListFilter &f) const
{
    return passes(index, f, FilterBytes(f));
}

template <class Bytes>
bool ProductList::passes(int index, const ProductListFilter &f, const Bytes &b) const
{
    const ProductListRecord &r = record(index);
    if (f.mark && state(index).promotionMark != f.mark)
        return false;
    if (f.unitColumn >= 1 && f.unitColumn <= 25 && r.PRO_SITP[f.unitColumn - 1] == 'S')
        return false;
    if (f.supplierId != 0 && r.ITP_FOR_IDENTI != f.supplierId)
        return false;
    if (!f.autoFilter.isEmpty() && !sameText(r.PRO_FILAUT, b.autoFilter))
        return false;
    if (f.similarTo && !sameText(r.SIMILAR_COLUMN, b.similarTo))
        return false;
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
            m_visible.resize(m_records.size());
            std::iota(m_visible.begin(), m_visible.end(), 0);
            m_allVisible = true;
        }
        return;
    }
    m_allVisible = false;
    m_visible.clear();
    m_visible.reserve(m_records.size());
    const FilterBytes bytes(filter);
    for (int i = 0; i < rowCount(); ++i)
        if (passes(i, filter, bytes))
            m_visible.push_back(i);
}

// ---------------------------------------------------------------- price cache

void ProductList::storePrices(int index, const OrderItem &priced)
{
    m_prices.insert_or_assign(index, priced);
}

void ProductList::clearPrices()
{
    m_prices.clear();
}

// ---------------------------------------------------------------- files

bool ProductList::save(const QString &path, const ProductListStamp &stamp, bool withQuantities) const
{
    const qint64 stateBytes = qint64(m_state.size() * sizeof(ProductListState));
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
    h.shapeKey = stamp.shapeKey();
    const qint64 recordBytes = qint64(m_records.size() * sizeof(ProductListRecord));
    const qint64 keyBytes = qint64(m_keys.size() * sizeof(Key));
    ListHasher sum(1);
    sum.add(reinterpret_cast<const char *>(m_records.data()), recordBytes);
    sum.add(reinterpret_cast<const char *>(m_keys.data()), keyBytes);
    sum.add(m_texts.data(), qint64(m_texts.size()));
    if (withQuantities)
        sum.add(reinterpret_cast<const char *>(m_state.data()), stateBytes);
    h.checksum = sum.finish();

    // A reader never sees half a file: the rows go to a temporary file
    // that replaces the old one only once complete.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    auto put = [&file](const void *p, qint64 n) { return n == 0 || file.write(static_cast<const char *>(p), n) == n; };
    const bool ok = put(&h, sizeof h)
        && put(m_records.data(), recordBytes)
        && put(m_keys.data(), keyBytes)
        && put(m_texts.data(), qint64(m_texts.size()))
        && (!withQuantities || put(m_state.data(), stateBytes));
    if (!ok) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

std::unique_ptr<ProductList> ProductList::load(const QString &path, const ProductListStamp &stamp, QString *why)
{
    auto refuse = [why](const char *reason) -> std::unique_ptr<ProductList> {
        if (why)
            *why = QString::fromLatin1(reason);
        return nullptr;
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return refuse("missing");
    FileHeader h;
    if (file.read(reinterpret_cast<char *>(&h), sizeof h) != sizeof h || std::memcmp(h.magic, Magic, sizeof Magic) != 0
        || h.byteOrder != ByteOrderMark)
        return refuse("foreign");
    if (h.formatVersion != FormatVersion || h.recordSize != sizeof(ProductListRecord))
        return refuse("format");
    if (h.catalogueDate != dateKey(stamp.catalogueDate) || h.shapeKey != stamp.shapeKey())
        return refuse("stale");

    const quint64 rows = h.rowCount;
    const bool withQuantities = h.flags & WithQuantities;
    const quint64 stateBytes = withQuantities ? rows * sizeof(ProductListState) : 0;
    const quint64 expected = sizeof h + rows * (sizeof(ProductListRecord) + sizeof(Key)) + h.textSize + stateBytes;
    if (h.textSize > quint64(0x7fffffff) || quint64(file.size()) != expected)
        return refuse("damaged");

    auto list = std::make_unique<ProductList>();
    list->m_records.resize(rows);
    list->m_keys.resize(rows);
    list->m_texts.resize(size_t(h.textSize));
    if (withQuantities)
        list->m_state.resize(rows);

    // The file is read in pieces straight into the list, each summed while
    // it is still in the cache from its read. The keys are checked as they
    // come: a key outside the rows or out of order would misplace a
    // product. A text is checked against the store where it is read (a
    // file whose checksum holds has none outside it unless it was forged).
    ListHasher sum(1);
    static constexpr qint64 Piece = 256 * 1024;
    auto get = [&file, &sum](void *p, qint64 n, auto &&check) {
        char *to = static_cast<char *>(p);
        for (qint64 done = 0; done < n;) {
            const qint64 piece = std::min<qint64>(n - done, Piece);
            if (file.read(to + done, piece) != piece)
                return false;
            sum.add(to + done, piece);
            if (!check(done, piece))
                return false;
            done += piece;
        }
        return true;
    };
    const Key *keys = list->m_keys.data();
    auto checkKeys = [keys, rows](qint64 from, qint64 bytes) {
        static_assert(Piece % sizeof(Key) == 0, "whole keys to a piece");
        const qint64 first = from / qint64(sizeof(Key));
        const qint64 end = first + bytes / qint64(sizeof(Key));
        bool ok = true; // branch-free over the piece, tested once
        for (qint64 i = first; i < end; ++i)
            ok &= (quint64(quint32(keys[i].index)) < rows) & (i == 0 || keys[i - 1].productId <= keys[i].productId);
        return ok;
    };
    auto unchecked = [](qint64, qint64) { return true; };
    if (!get(list->m_records.data(), qint64(rows * sizeof(ProductListRecord)), unchecked)
        || !get(list->m_keys.data(), qint64(rows * sizeof(Key)), checkKeys)
        || !get(list->m_texts.data(), qint64(h.textSize), unchecked)
        || !get(list->m_state.data(), qint64(stateBytes), unchecked)
        || sum.finish() != h.checksum)
        return refuse("damaged");
    list->m_stateSet = withQuantities;
    list->finishLoading();
    return list;
}

} // namespace vesk

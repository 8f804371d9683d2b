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
    quint64 stampKey;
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
constexpr int MixTurn = 8; // bits the place sum turns by at every stripe

quint64 loadWord(const char *p)
{
    quint64 w;
    std::memcpy(&w, p, 8);
    return w;
}

// Every lane adds its word to its running sum, and its place sum turns by
// a byte and adds the running sum: a word counts once in the first and,
// turned by where it stands, once per later stripe in the second, so
// words moved, swapped or changed in pairs still change the sums.
void stripesPlain(quint64 *sum, quint64 *mix, const char *data, qint64 stripes)
{
    for (; stripes > 0; --stripes, data += ListHasher::StripeBytes) {
        for (int l = 0; l < ListHasher::Lanes; ++l) {
            sum[l] += loadWord(data + 8 * l);
            mix[l] = rotl(mix[l], MixTurn) + sum[l];
        }
    }
}

#if defined(VESK_LIST_HASH_X86)
// Four lanes to a register, on processors that have them (chosen once at
// run time); the turn by a byte is a byte shuffle.
__attribute__((target("avx2"))) void stripesAvx2(quint64 *sumLanes, quint64 *mixLanes, const char *data, qint64 stripes)
{
    static_assert(ListHasher::Lanes == 16 && MixTurn == 8, "four registers, a byte's turn");
    // Named registers, not an array: GCC keeps an array of them in memory.
    const auto *sums = reinterpret_cast<const __m256i *>(sumLanes);
    const auto *mixes = reinterpret_cast<const __m256i *>(mixLanes);
    __m256i sum0 = _mm256_loadu_si256(sums), sum1 = _mm256_loadu_si256(sums + 1);
    __m256i sum2 = _mm256_loadu_si256(sums + 2), sum3 = _mm256_loadu_si256(sums + 3);
    __m256i mix0 = _mm256_loadu_si256(mixes), mix1 = _mm256_loadu_si256(mixes + 1);
    __m256i mix2 = _mm256_loadu_si256(mixes + 2), mix3 = _mm256_loadu_si256(mixes + 3);
    const __m256i turn = _mm256_setr_epi8(7, 0, 1, 2, 3, 4, 5, 6, 15, 8, 9, 10, 11, 12, 13, 14, //
                                          7, 0, 1, 2, 3, 4, 5, 6, 15, 8, 9, 10, 11, 12, 13, 14);
    for (; stripes > 0; --stripes, data += ListHasher::StripeBytes) {
        const auto *words = reinterpret_cast<const __m256i *>(data);
        sum0 = _mm256_add_epi64(sum0, _mm256_loadu_si256(words));
        sum1 = _mm256_add_epi64(sum1, _mm256_loadu_si256(words + 1));
        sum2 = _mm256_add_epi64(sum2, _mm256_loadu_si256(words + 2));
        sum3 = _mm256_add_epi64(sum3, _mm256_loadu_si256(words + 3));
        mix0 = _mm256_add_epi64(_mm256_shuffle_epi8(mix0, turn), sum0);
        mix1 = _mm256_add_epi64(_mm256_shuffle_epi8(mix1, turn), sum1);
        mix2 = _mm256_add_epi64(_mm256_shuffle_epi8(mix2, turn), sum2);
        mix3 = _mm256_add_epi64(_mm256_shuffle_epi8(mix3, turn), sum3);
    }
    auto *sumsOut = reinterpret_cast<__m256i *>(sumLanes);
    auto *mixesOut = reinterpret_cast<__m256i *>(mixLanes);
    _mm256_storeu_si256(sumsOut, sum0);
    _mm256_storeu_si256(sumsOut + 1, sum1);
    _mm256_storeu_si256(sumsOut + 2, sum2);
    _mm256_storeu_si256(sumsOut + 3, sum3);
    _mm256_storeu_si256(mixesOut, mix0);
    _mm256_storeu_si256(mixesOut + 1, mix1);
    _mm256_storeu_si256(mixesOut + 2, mix2);
    _mm256_storeu_si256(mixesOut + 3, mix3);
}

// Eight lanes to a register. (GCC 12 takes the undefined first operand
// inside the AVX-512 rotate intrinsic for an uninitialised variable.)
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
__attribute__((target("avx512f"))) void stripesAvx512(quint64 *sumLanes, quint64 *mixLanes, const char *data, qint64 stripes)
{
    __m512i sum0 = _mm512_loadu_si512(sumLanes), sum1 = _mm512_loadu_si512(sumLanes + 8);
    __m512i mix0 = _mm512_loadu_si512(mixLanes), mix1 = _mm512_loadu_si512(mixLanes + 8);
    for (; stripes > 0; --stripes, data += ListHasher::StripeBytes) {
        sum0 = _mm512_add_epi64(sum0, _mm512_loadu_si512(data));
        sum1 = _mm512_add_epi64(sum1, _mm512_loadu_si512(data + 64));
        mix0 = _mm512_add_epi64(_mm512_rol_epi64(mix0, MixTurn), sum0);
        mix1 = _mm512_add_epi64(_mm512_rol_epi64(mix1, MixTurn), sum1);
    }
    _mm512_storeu_si512(sumLanes, sum0);
    _mm512_storeu_si512(sumLanes + 8, sum1);
    _mm512_storeu_si512(mixLanes, mix0);
    _mm512_storeu_si512(mixLanes + 8, mix1);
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
// Two lanes to a register; the turn made of two shifts.
void stripesSse2(quint64 *sumLanes, quint64 *mixLanes, const char *data, qint64 stripes)
{
    __m128i sum[8], mix[8];
    for (int j = 0; j < 8; ++j) {
        sum[j] = _mm_loadu_si128(reinterpret_cast<const __m128i *>(sumLanes + 2 * j));
        mix[j] = _mm_loadu_si128(reinterpret_cast<const __m128i *>(mixLanes + 2 * j));
    }
    for (; stripes > 0; --stripes, data += ListHasher::StripeBytes) {
        for (int j = 0; j < 8; ++j) {
            sum[j] = _mm_add_epi64(sum[j], _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + 16 * j)));
            const __m128i turned = _mm_or_si128(_mm_slli_epi64(mix[j], MixTurn), _mm_srli_epi64(mix[j], 64 - MixTurn));
            mix[j] = _mm_add_epi64(turned, sum[j]);
        }
    }
    for (int j = 0; j < 8; ++j) {
        _mm_storeu_si128(reinterpret_cast<__m128i *>(sumLanes + 2 * j), sum[j]);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(mixLanes + 2 * j), mix[j]);
    }
}
#endif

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
        m_sum[l] = k;
        m_mix[l] = rotl(k, 23) ^ seed;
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

void ListHasher::addStripes(const char *data, qint64 stripes)
{
    switch (m_kind) {
#if defined(VESK_LIST_HASH_X86)
    case Kind::Avx512:
        stripesAvx512(m_sum, m_mix, data, stripes);
        return;
    case Kind::Avx2:
        stripesAvx2(m_sum, m_mix, data, stripes);
        return;
#endif
#if defined(__SSE2__)
    case Kind::Sse2:
        stripesSse2(m_sum, m_mix, data, stripes);
        return;
#endif
    default:
        stripesPlain(m_sum, m_mix, data, stripes);
        return;
    }
}

void ListHasher::add(const char *data, qint64 size)
{
    if (size <= 0)
        return; // an empty column may come with no buffer at all
    m_size += size;
    if (m_fill > 0) {
        const int take = int(std::min<qint64>(StripeBytes - m_fill, size));
        std::memcpy(m_pending + m_fill, data, size_t(take));
        m_fill += take;
        data += take;
        size -= take;
        if (m_fill < StripeBytes)
            return;
        addStripes(m_pending, 1);
        m_fill = 0;
    }
    addStripes(data, size / StripeBytes);
    data += size / StripeBytes * StripeBytes;
    size %= StripeBytes;
    std::memcpy(m_pending, data, size_t(size));
    m_fill = int(size);
}

quint64 ListHasher::finish() const
{
    quint64 sum[Lanes], mix[Lanes];
    std::memcpy(sum, m_sum, sizeof sum);
    std::memcpy(mix, m_mix, sizeof mix);
    // The last bytes make a stripe padded with zeros; the length tells
    // them from the zeros.
    if (m_fill > 0) {
        char last[StripeBytes] = {};
        std::memcpy(last, m_pending, size_t(m_fill));
        stripesPlain(sum, mix, last, 1);
    }
    quint64 h = quint64(m_size) * HashK;
    for (int l = 0; l < Lanes; ++l) {
        h = rotl((h ^ sum[l]) * HashK, 27);
        h = rotl((h ^ mix[l]) * HashK, 27);
    }
    h = (h ^ (h >> 29)) * HashK;
    return h ^ (h >> 32);
}

quint64 ListChecksum(const char *data, qint64 size, quint64 seed)
{
    ListHasher h(seed);
    h.add(data, size);
    return h.finish();
}

quint64 ProductListStamp::key() const
{
    const QByteArray shape = (databaseId + u'\n' + installType + u'\n' + optionColumn + u'\n' + similarColumn).toUtf8();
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
    h.stampKey = stamp.key();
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

namespace {

// Whether the keys from `first` to `end` (product and row, in pairs) point
// inside the rows and go up by product. Branch-free, tested once.
bool keysInOrderPlain(const qint32 *keys, qint64 first, qint64 end, quint64 rows)
{
    bool ok = true;
    for (qint64 i = first; i < end; ++i)
        ok &= (keys[2 * i + 1] >= 0) & (quint64(keys[2 * i + 1]) < rows) & (i == 0 || keys[2 * i - 2] <= keys[2 * i]);
    return ok;
}

#if defined(VESK_LIST_HASH_X86)
// Four keys to a register, each beside the one before it.
__attribute__((target("avx2"))) bool keysInOrderAvx2(const qint32 *keys, qint64 first, qint64 end, quint64 rows)
{
    if (first == 0) {
        if (!keysInOrderPlain(keys, 0, std::min<qint64>(end, 1), rows))
            return false;
        first = 1;
    }
    const __m256i products = _mm256_setr_epi32(-1, 0, -1, 0, -1, 0, -1, 0);
    const __m256i places = _mm256_setr_epi32(0, -1, 0, -1, 0, -1, 0, -1);
    // A row is good when it is at least 0 and below min(rows, 2^31).
    const __m256i last = _mm256_set1_epi32(qint32(std::min<quint64>(rows, 0x80000000ULL) - 1));
    const __m256i zero = _mm256_setzero_si256();
    __m256i bad = zero;
    qint64 i = first;
    for (; i + 4 <= end; i += 4) {
        const __m256i key = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(keys + 2 * i));
        const __m256i before = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(keys + 2 * i - 2));
        const __m256i outside = _mm256_or_si256(_mm256_cmpgt_epi32(zero, key), _mm256_cmpgt_epi32(key, last));
        bad = _mm256_or_si256(bad, _mm256_and_si256(_mm256_cmpgt_epi32(before, key), products));
        bad = _mm256_or_si256(bad, _mm256_and_si256(outside, places));
    }
    return _mm256_testz_si256(bad, bad) && keysInOrderPlain(keys, i, end, rows);
}
#endif

bool keysInOrder(const qint32 *keys, qint64 first, qint64 end, quint64 rows)
{
#if defined(VESK_LIST_HASH_X86)
    static const bool avx2 = cpuHas("avx2");
    if (avx2)
        return keysInOrderAvx2(keys, first, end, rows);
#endif
    return keysInOrderPlain(keys, first, end, rows);
}

} // namespace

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
    if (h.catalogueDate != dateKey(stamp.catalogueDate) || h.stampKey != stamp.key())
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
    static_assert(sizeof(Key) == 2 * sizeof(qint32) && offsetof(Key, index) == sizeof(qint32), "product, row");
    const qint32 *keys = reinterpret_cast<const qint32 *>(list->m_keys.data());
    auto checkKeys = [keys, rows](qint64 from, qint64 bytes) {
        static_assert(Piece % sizeof(Key) == 0, "whole keys to a piece");
        const qint64 first = from / qint64(sizeof(Key));
        return keysInOrder(keys, first, first + bytes / qint64(sizeof(Key)), rows);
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

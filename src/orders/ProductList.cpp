#include "ProductList.h"

#include <QFile>
#include <QSaveFile>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <cstring>
#include <numeric>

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
}

ListHasher::ListHasher(quint64 seed)
    : m_lane{seed ^ HashK, seed + HashK, rotl(seed, 17) ^ 0xC2B2AE3D27D4EB4FULL, seed * HashK + 1}
{
}

void ListHasher::add(const char *data, qint64 size)
{
    // Four independent lanes keep the multiplier busy; each word is mixed
    // in by a multiply and a rotation, so any changed bit spreads.
    auto mix = [this](const char *block) {
        quint64 w[4];
        std::memcpy(w, block, 32);
        for (int l = 0; l < 4; ++l)
            m_lane[l] = rotl((m_lane[l] ^ w[l]) * HashK, 31);
    };
    if (size <= 0)
        return; // an empty column may come with no buffer at all
    m_size += size;
    if (m_fill > 0) {
        const int take = int(std::min<qint64>(32 - m_fill, size));
        std::memcpy(m_pending + m_fill, data, size_t(take));
        m_fill += take;
        data += take;
        size -= take;
        if (m_fill < 32)
            return;
        mix(m_pending);
        m_fill = 0;
    }
    for (; size >= 32; data += 32, size -= 32)
        mix(data);
    std::memcpy(m_pending, data, size_t(size));
    m_fill = int(size);
}

quint64 ListHasher::finish() const
{
    quint64 tail = 0;
    for (int i = 0; i < m_fill; ++i)
        tail = rotl((tail ^ quint8(m_pending[i])) * HashK, 13);
    quint64 h = quint64(m_size) * HashK;
    for (quint64 l : m_lane)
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
    m_texts.append(utf8);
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
    m_state.assign(m_records.size(), ProductListState{});
    m_prices.clear();
    m_prices.resize(m_records.size());
    m_filter = ProductListFilter{};
    m_visible.resize(m_records.size());
    std::iota(m_visible.begin(), m_visible.end(), 0);
}

// ---------------------------------------------------------------- reading rows

QString ProductList::text(const ListText &t) const
{
    return QString::fromUtf8(m_texts.constData() + t.offset, qsizetype(t.length));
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
        + size_t(m_texts.capacity()) + m_state.capacity() * sizeof(ProductListState)
        + m_prices.capacity() * sizeof(m_prices[0]) + m_visible.capacity() * sizeof(int);
    for (const auto &p : m_prices)
        if (p)
            bytes += sizeof(OrderItem);
    return bytes;
}

void ProductList::clearStates()
{
    std::fill(m_state.begin(), m_state.end(), ProductListState{});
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

bool ProductList::passes(int index, const ProductListFilter &f) const
{
    const ProductListRecord &r = record(index);
    if (f.mark && state(index).promotionMark != f.mark)
        return false;
    if (f.unitColumn >= 1 && f.unitColumn <= 25 && r.PRO_SITP[f.unitColumn - 1] == 'S')
        return false;
    if (f.supplierId != 0 && r.ITP_FOR_IDENTI != f.supplierId)
        return false;
    if (!f.autoFilter.isEmpty() && text(r.PRO_FILAUT) != f.autoFilter)
        return false;
    if (f.similarTo && text(r.SIMILAR_COLUMN) != *f.similarTo)
        return false;
    if (f.optionIs && text(r.OPTION_COLUMN) != *f.optionIs)
        return false;
    return true;
}

void ProductList::setFilter(const ProductListFilter &filter)
{
    m_filter = filter;
    m_visible.clear();
    m_visible.reserve(m_records.size());
    for (int i = 0; i < rowCount(); ++i)
        if (passes(i, filter))
            m_visible.push_back(i);
}

// ---------------------------------------------------------------- price cache

void ProductList::storePrices(int index, const OrderItem &priced)
{
    m_prices[size_t(index)] = std::make_unique<OrderItem>(priced);
}

void ProductList::clearPrices()
{
    for (auto &p : m_prices)
        p.reset();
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
    sum.add(m_texts.constData(), m_texts.size());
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
        && put(m_texts.constData(), m_texts.size())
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
    list->m_texts = QByteArray(qsizetype(h.textSize), Qt::Uninitialized);
    std::vector<ProductListState> states(withQuantities ? rows : 0);
    // Each piece is summed while it is still in the cache from its read.
    ListHasher sum(1);
    auto get = [&file, &sum](void *p, qint64 n) {
        char *to = static_cast<char *>(p);
        while (n > 0) {
            const qint64 piece = std::min<qint64>(n, 256 * 1024);
            if (file.read(to, piece) != piece)
                return false;
            sum.add(to, piece);
            to += piece;
            n -= piece;
        }
        return true;
    };
    if (!get(list->m_records.data(), qint64(rows * sizeof(ProductListRecord)))
        || !get(list->m_keys.data(), qint64(rows * sizeof(Key)))
        || !get(list->m_texts.data(), qint64(h.textSize))
        || !get(states.data(), qint64(stateBytes))
        || sum.finish() != h.checksum)
        return refuse("damaged");

    // Even a file whose checksum holds is checked row by row before use:
    // no offset may point outside the text store, no key outside the rows.
    const quint64 textSize = h.textSize;
    auto inside = [textSize](const ListText &t) { return quint64(t.offset) + t.length <= textSize; };
    for (quint64 i = 0; i < rows; ++i) {
        const ProductListRecord &r = list->m_records[i];
        if (quint64(r.INDEX) != i || !inside(r.ITP_PRO_CODEXT) || !inside(r.ITP_PRO_DESCRI) || !inside(r.ITP_PRO_DESDET)
            || !inside(r.PRO_CODREF) || !inside(r.ITP_SIGPOR) || !inside(r.ITP_EMBVEN) || !inside(r.PRO_FILAUT)
            || !inside(r.PRO_FARPOP) || !inside(r.OPTION_COLUMN) || !inside(r.SIMILAR_COLUMN))
            return refuse("damaged");
        const Key &k = list->m_keys[i];
        if (k.index < 0 || quint64(k.index) >= rows || (i > 0 && list->m_keys[i - 1].productId > k.productId))
            return refuse("damaged");
    }
    list->finishLoading();
    if (withQuantities)
        list->m_state = std::move(states);
    return list;
}

} // namespace vesk

/*
 * Builds a shared, read-only snapshot of the reference tables: products with id, code, reference
 * and barcode indexes, price lists and price group overrides, order types, payment terms,
 * statuses, field copies, options and the commercial rules. Product texts live in one TextPool:
 * code fields are interned and the four longer texts appended, and rows keep offsets and lengths.
 * The indexes hold row numbers keyed by hash and compare the row's current text or id on lookup,
 * so collisions are settled by content. Load corrects the MDE_FILTRA marks first, then Read fills
 * the tables in a fixed order, shrinks storage and stamps the load time. Lookups return pointers
 * into the vectors, or null or 0 when absent.
 */
#include "ReferenceData.h"

#include "common/Clock.h"
#include "common/DbDateTime.h"
#include "common/Interaction.h"
#include "common/Sql.h"
#include "common/VeskError.h"

#include "rules/RoundPrice.h"

#include <QSqlQuery>

#include <algorithm>

namespace vesk {

namespace {

// Reads column `i` of the current row as text; a NULL value gives an empty string.
QString text(const QSqlQuery &q, int i)
{
    return q.value(i).toString();
}

} // namespace

// The pool exists before any row is added; every product row keeps a raw pointer to it, so it must
// live as long as the rows.
ReferenceData::ReferenceData() : m_pool(std::make_unique<TextPool>()) {}

std::shared_ptr<const ReferenceData> ReferenceData::Load(const QSqlDatabase &db, const QString &companyConfig,
                                                         Interaction &ui)
{
    // A failure here is shown and loading goes on with the marks as they are.
    try {
        UpdateFilterMarks(db);
    } catch (const VeskError &e) {
        ui.error(e.message());
    }
    // The load time stamped on the snapshot is the moment of reading, after the marks were
    // updated.
    return Read(db, companyConfig, Clock::now());
}

void ReferenceData::UpdateFilterMarks(const QSqlDatabase &db)
{
    // Loading the rules of a database whose marks are right writes nothing.
    Sql::Transaction tx(db);
    // A method is marked 'S' when TPD_METPRO has product rows for it, else 'N'; the WHERE clause
    // touches only rows whose mark differs, with NULL compared as '' so it is always rewritten.
    Sql::exec(db, QStringLiteral(
        "UPDATE TPD_METDES SET MDE_FILTRA = CASE WHEN EXISTS (SELECT 1 FROM TPD_METPRO "
        "WHERE MPR_MDE_IDENTI = TPD_METDES.MDE_IDENTI) THEN 'S' ELSE 'N' END "
        "WHERE COALESCE(MDE_FILTRA, '') <> CASE WHEN EXISTS (SELECT 1 FROM TPD_METPRO "
        "WHERE MPR_MDE_IDENTI = TPD_METDES.MDE_IDENTI) THEN 'S' ELSE 'N' END"));
    tx.commit();
}

std::shared_ptr<const ReferenceData> ReferenceData::Read(const QSqlDatabase &db, const QString &companyConfig,
                                                         const QDateTime &loadedAt)
{
    auto data = std::make_shared<ReferenceData>();
    data->loadProducts(db);
    data->loadPrices(db);
    data->loadHeaders(db, companyConfig);
    data->loadOptions(db);
    data->commercial.Load(db, companyConfig);
    // Squeezing comes after every table is loaded, since nothing more is appended to a snapshot
    // that Read returns.
    data->squeeze();
    data->loadedAt = loadedAt;
    return data;
}

void ReferenceData::squeeze()
{
    m_pool->squeeze();
    products.shrink_to_fit();
    m_barcodes.shrink_to_fit();
    priceListRows.shrink_to_fit();
    listNumbers.shrink_to_fit();
}

// ---- catalogue ----

namespace {

std::size_t textHash(QStringView text)
{
    // One hash for codes, references and barcodes alike; each index compares its own text on a
    // hit.
    return KeyHash(0).add(text).value();
}

std::size_t priceHash(int productId, std::uint32_t list, std::uint32_t packaging)
{
    // Keyed on pool ids, not texts, so list and packaging must already be interned to form the
    // same hash.
    return KeyHash(0).add(productId).add(int(list)).add(int(packaging)).value();
}

std::uint16_t clampedLength(qsizetype n)
{
    // Lengths are stored in 16 bits; longer texts are cut to 65535 characters.
    return std::uint16_t(std::min<qsizetype>(n, 0xffff));
}

} // namespace

void ReferenceData::placeTexts(ProductRow &row, const ProductFields &f)
{
    row.pool = m_pool.get();
    row.PRO_IDENTI = f.PRO_IDENTI;
    row.PRO_FOR_IDENTI = f.PRO_FOR_IDENTI;
    row.PRO_QTDEMB = f.PRO_QTDEMB;
    row.PRO_ALQIPI = f.PRO_ALQIPI;
    row.PRO_BASIPI = f.PRO_BASIPI;
    row.PRO_PTAIPI = f.PRO_PTAIPI;
    // Interned in this fixed order into `row.codes`, one pool id per code field.
    const QString *codes[ProductRow::CodeCount] = {&f.PRO_SIGPOR, &f.PRO_EMBVEN, &f.PRO_QTDMAX, &f.PRO_SITPRO,
                                                   &f.PRO_SITREG, &f.PRO_GRPITE, &f.PRO_FARCON, &f.PRO_CLAFIS,
                                                   &f.PRO_SITFIS, &f.PRO_FARPOP, &f.PRO_FILAUT, &f.PRO_FLXAUT};
    for (std::size_t i = 0; i < row.codes.size(); ++i)
        row.codes[i] = m_pool->intern(*codes[i]);
    const QString *texts[ProductRow::TextCount] = {&f.PRO_CODEXT, &f.PRO_DESCRI, &f.PRO_CODREF, &f.PRO_CODBAR};
    // Only the offset of the first text is stored, with each text's length, so the four texts are
    // appended one after another.
    row.textAt = 0;
    for (std::size_t i = 0; i < row.textLength.size(); ++i) {
        const std::uint16_t n = clampedLength(texts[i]->size());
        const std::uint32_t at = m_pool->append(QStringView(*texts[i]).left(n));
        if (i == 0)
            row.textAt = at;
        row.textLength[i] = n;
    }
}

const ProductRow &ReferenceData::addProduct(const ProductFields &fields)
{
    ProductRow row;
    placeTexts(row, fields);
    const int index = int(products.size());
    products.push_back(row);
    // This reference stays valid only until the next push; it is used only within this call.
    const ProductRow &p = products.back();
    auto sameId = [&](int i) { return products[std::size_t(i)].PRO_IDENTI == p.PRO_IDENTI; };
    // A repeated id replaces the earlier row in the id index, so the later row wins for productOf;
    // the earlier row stays in `products`.
    if (m_byId.find(std::size_t(p.PRO_IDENTI), sameId) < 0)
        m_byId.insert(std::size_t(p.PRO_IDENTI), index);
    else
        m_byId.replace(std::size_t(p.PRO_IDENTI), index, sameId);
    // The first product holding a code wins, as a seek on the index would.
    const QStringView code = p.PRO_CODEXT();
    // Code and reference indexes keep the first holder instead; loadProducts reads in id order, so
    // the lowest id wins.
    if (!code.isEmpty() && !productByCode(code))
        m_byCode.insert(textHash(code), index);
    const QStringView ref = p.PRO_CODREF();
    if (!ref.isEmpty() && !productByRef(ref))
        m_byRef.insert(textHash(ref), index);
    return p;
}

void ReferenceData::setProduct(std::size_t index, const ProductFields &fields)
{
    // The code indexes hold row numbers and compare the rows' texts: a
    // product whose codes change is found by its new codes once indexed.
    ProductRow &row = products[index];
    const QString oldCode = row.PRO_CODEXT().toString();
    const QString oldRef = row.PRO_CODREF().toString();
    // The row keeps its id whatever the fields say, so the id index stays right.
    ProductFields f = fields;
    f.PRO_IDENTI = row.PRO_IDENTI;
    placeTexts(row, f);
    // Old codes stay in the indexes, but lookups compare the row's current text, so they stop
    // matching this row.
    if (row.PRO_CODEXT() != oldCode && !row.PRO_CODEXT().isEmpty() && !productByCode(row.PRO_CODEXT()))
        m_byCode.insert(textHash(row.PRO_CODEXT()), int(index));
    if (row.PRO_CODREF() != oldRef && !row.PRO_CODREF().isEmpty() && !productByRef(row.PRO_CODREF()))
        m_byRef.insert(textHash(row.PRO_CODREF()), int(index));
}

ProductFields ReferenceData::fieldsOf(const ProductRow &p) const
{
    // Copies every field back out of the pool as owned strings.
    ProductFields f;
    f.PRO_IDENTI = p.PRO_IDENTI;
    f.PRO_CODEXT = p.PRO_CODEXT().toString();
    f.PRO_DESCRI = p.PRO_DESCRI().toString();
    f.PRO_CODREF = p.PRO_CODREF().toString();
    f.PRO_SIGPOR = p.PRO_SIGPOR();
    f.PRO_FOR_IDENTI = p.PRO_FOR_IDENTI;
    f.PRO_EMBVEN = p.PRO_EMBVEN();
    f.PRO_QTDEMB = p.PRO_QTDEMB;
    f.PRO_QTDMAX = p.PRO_QTDMAX();
    f.PRO_SITPRO = p.PRO_SITPRO();
    f.PRO_SITREG = p.PRO_SITREG();
    f.PRO_GRPITE = p.PRO_GRPITE();
    f.PRO_FARCON = p.PRO_FARCON();
    f.PRO_CODBAR = p.PRO_CODBAR().toString();
    f.PRO_CLAFIS = p.PRO_CLAFIS();
    f.PRO_SITFIS = p.PRO_SITFIS();
    f.PRO_FARPOP = p.PRO_FARPOP();
    f.PRO_ALQIPI = p.PRO_ALQIPI;
    f.PRO_BASIPI = p.PRO_BASIPI;
    f.PRO_PTAIPI = p.PRO_PTAIPI;
    f.PRO_FILAUT = p.PRO_FILAUT();
    f.PRO_FLXAUT = p.PRO_FLXAUT();
    return f;
}

void ReferenceData::addBarcode(const QString &barcode, int productId)
{
    const std::uint16_t n = clampedLength(barcode.size());
    const QStringView code = QStringView(barcode).left(n);
    const std::size_t hash = textHash(code);
    // A barcode already held keeps its first product; loadProducts reads barcodes ordered by
    // product id, so the lowest id wins.
    if (m_byBarcode.find(hash, [&](int i) {
            const Barcode &b = m_barcodes[std::size_t(i)];
            return m_pool->text(b.at, b.length) == code;
        }) >= 0)
        return;
    m_barcodes.push_back({m_pool->append(code), n, productId});
    m_byBarcode.insert(hash, int(m_barcodes.size()) - 1);
}

const ProductRow *ReferenceData::productOf(int id) const
{
    // The id itself serves as the hash; the comparer settles which row holds it.
    const int i = m_byId.find(std::size_t(id), [&](int row) { return products[std::size_t(row)].PRO_IDENTI == id; });
    return i < 0 ? nullptr : &products[std::size_t(i)];
}

const ProductRow *ReferenceData::productByCode(QStringView code) const
{
    const int i = m_byCode.find(textHash(code), [&](int row) { return products[std::size_t(row)].PRO_CODEXT() == code; });
    return i < 0 ? nullptr : &products[std::size_t(i)];
}

const ProductRow *ReferenceData::productByRef(QStringView code) const
{
    const int i = m_byRef.find(textHash(code), [&](int row) { return products[std::size_t(row)].PRO_CODREF() == code; });
    return i < 0 ? nullptr : &products[std::size_t(i)];
}

int ReferenceData::productIdByBarcode(QStringView barcode) const
{
    const int i = m_byBarcode.find(textHash(barcode), [&](int row) {
        const Barcode &b = m_barcodes[std::size_t(row)];
        return m_pool->text(b.at, b.length) == barcode;
    });
    // 0 when no barcode matches.
    return i < 0 ? 0 : m_barcodes[std::size_t(i)].productId;
}

void ReferenceData::loadProducts(const QSqlDatabase &db)
{
    const int count = Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM TPD_PRODUT")).toInt();
    // Sized from a separate count; a negative or failed count reserves nothing.
    products.reserve(std::size_t(std::max(count, 0)));
    m_byId.reserve(std::size_t(std::max(count, 0)));
    m_byCode.reserve(std::size_t(std::max(count, 0)));
    QSqlQuery q = Sql::exec(db, QStringLiteral(
        "SELECT PRO_IDENTI, PRO_CODEXT, PRO_DESCRI, PRO_CODREF, PRO_SIGPOR, PRO_FOR_IDENTI, PRO_EMBVEN, "
        "PRO_QTDEMB, PRO_QTDMAX, PRO_SITPRO, PRO_SITREG, PRO_GRPITE, PRO_FARCON, PRO_CODBAR, PRO_CLAFIS, PRO_SITFIS, "
        "PRO_FARPOP, PRO_ALQIPI, PRO_BASIPI, PRO_PTAIPI, PRO_FILAUT, PRO_FLXAUT FROM TPD_PRODUT ORDER BY PRO_IDENTI"));
    // Reused for every row; each field is overwritten on every pass.
    ProductFields p;
    while (q.next()) {
        p.PRO_IDENTI = q.value(0).toInt();
        p.PRO_CODEXT = text(q, 1);
        p.PRO_DESCRI = text(q, 2);
        p.PRO_CODREF = text(q, 3);
        p.PRO_SIGPOR = text(q, 4);
        p.PRO_FOR_IDENTI = q.value(5).toInt();
        p.PRO_EMBVEN = text(q, 6);
        p.PRO_QTDEMB = q.value(7).toDouble();
        p.PRO_QTDMAX = text(q, 8);
        p.PRO_SITPRO = text(q, 9);
        p.PRO_SITREG = text(q, 10);
        p.PRO_GRPITE = text(q, 11);
        p.PRO_FARCON = text(q, 12);
        p.PRO_CODBAR = text(q, 13);
        p.PRO_CLAFIS = text(q, 14);
        p.PRO_SITFIS = text(q, 15);
        p.PRO_FARPOP = text(q, 16);
        p.PRO_ALQIPI = q.value(17).toDouble();
        p.PRO_BASIPI = q.value(18).toDouble();
        p.PRO_PTAIPI = q.value(19).toDouble();
        p.PRO_FILAUT = text(q, 20);
        p.PRO_FLXAUT = text(q, 21);
        addProduct(p);
    }
    QSqlQuery b = Sql::exec(db, QStringLiteral("SELECT BAR_CODBAR, BAR_PRO_IDENTI FROM TPD_CODBAR ORDER BY BAR_CODBAR, BAR_PRO_IDENTI"));
    while (b.next())
        addBarcode(text(b, 0), b.value(1).toInt());
    QSqlQuery a = Sql::exec(db, QStringLiteral("SELECT PAL_PRO_IDENTI, PAL_TIPALV, PAL_REQUER FROM TPD_PROALV ORDER BY PAL_PRO_IDENTI, PAL_TIPALV"));
    while (a.next())
        permitsByProduct[a.value(0).toInt()].push_back({text(a, 1), text(a, 2)});
}

// ---- prices ----

void ReferenceData::addPriceList(int productId, const QString &list, const QString &packaging, QStringView prices,
                                 QStringView maximums)
{
    // `first` is where this row's entries start in `listNumbers`: its price entries, then its
    // maximum entries, back to back.
    PriceListRow row;
    row.productId = productId;
    row.list = m_pool->intern(list);
    row.packaging = m_pool->intern(packaging);
    row.first = std::uint32_t(listNumbers.size());
    // Every entry of the lists, in order; an entry that is no number is no
    // price (0), as is a column past the list's end.
    auto parse = [this](QStringView text) {
        std::uint16_t n = 0;
        qsizetype start = 0;
        // Splits on ';', one entry per field, e.g. "10;x;12" gives three entries and returns 3. An
        // empty text still gives one entry, since an entry is pushed before the end is tested. At
        // most 65535 entries are kept.
        while (n < 0xffff) {
            qsizetype end = text.indexOf(u';', start);
            if (end < 0)
                end = text.size();
            listNumbers.push_back(ListNumber(text.mid(start, end - start)));
            ++n;
            if (end == text.size())
                break;
            start = end + 1;
        }
        return n;
    };
    row.prices = parse(prices);
    row.maximums = parse(maximums);
    const std::size_t hash = priceHash(productId, row.list, row.packaging);
    auto same = [&](int i) {
        const PriceListRow &r = priceListRows[std::size_t(i)];
        return r.productId == productId && r.list == row.list && r.packaging == row.packaging;
    };
    priceListRows.push_back(row);
    const int index = int(priceListRows.size()) - 1;
    // A repeated key replaces the index entry; the earlier row stays in `priceListRows`. The query
    // below has no ORDER BY, so the row the database returns last wins.
    if (m_priceIndex.find(hash, same) >= 0)
        m_priceIndex.replace(hash, index, same); // a later row of the same key wins
    else
        m_priceIndex.insert(hash, index);
}

const PriceListRow *ReferenceData::priceListOf(int productId, const QString &list, const QString &packaging) const
{
    // `find` only looks the text up and adds nothing; a list or packaging never interned cannot
    // have a row, so null is returned without hashing.
    const std::int64_t l = m_pool->find(list);
    const std::int64_t p = l < 0 ? -1 : m_pool->find(packaging);
    if (p < 0)
        return nullptr;
    const int i = m_priceIndex.find(priceHash(productId, std::uint32_t(l), std::uint32_t(p)), [&](int row) {
        const PriceListRow &r = priceListRows[std::size_t(row)];
        return r.productId == productId && r.list == std::uint32_t(l) && r.packaging == std::uint32_t(p);
    });
    return i < 0 ? nullptr : &priceListRows[std::size_t(i)];
}

void ReferenceData::loadPrices(const QSqlDatabase &db)
{
    QSqlQuery g = Sql::exec(db, QStringLiteral("SELECT GRP_GRPPRC, GRP_COLUNA FROM TPD_GRPPRC"));
    // A repeated price group keeps the column of the last row read.
    while (g.next())
        priceGroupColumn.insert(text(g, 0), g.value(1).toInt());
    const int count = Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM TPD_TABPRE")).toInt();
    priceListRows.reserve(std::size_t(std::max(count, 0)));
    m_priceIndex.reserve(std::size_t(std::max(count, 0)));
    QSqlQuery t = Sql::exec(db, QStringLiteral(
        "SELECT TBP_PRO_IDENTI, TBP_LISPRE, TBP_EMBVEN, TBP_TABPRE, TBP_PMAXC FROM TPD_TABPRE"));
    while (t.next())
        addPriceList(t.value(0).toInt(), text(t, 1), text(t, 2), text(t, 3), text(t, 4));
    QSqlQuery r = Sql::exec(db, QStringLiteral(
        "SELECT RPR_ZNTUNI, RPR_ZNTCLI, RPR_PRO_IDENTI, RPR_GRPITE, RPR_GRPPRC FROM TPD_RESPRE"));
    while (r.next()) {
        const OverrideKey key = overrideKey(text(r, 0), text(r, 1), r.value(2).toInt(), text(r, 3));
        // For overrides the first row of a key is kept, unlike price lists.
        if (!priceGroupOverrides.contains(key))
            priceGroupOverrides.insert(key, text(r, 4));
    }
}

void ReferenceData::loadHeaders(const QSqlDatabase &db, const QString &companyConfig)
{
    // Order types for the company configuration, read as a number, plus the type 'NG', in
    // DPA_PARNB1 order; orderTypeOf returns the first match, so this order decides between
    // duplicates.
    QSqlQuery t = Sql::exec(db, QStringLiteral(
        "SELECT DPA_IDENTI, DPA_DESRED, DPA_PARCH1, DPA_PARCH2, DPA_PARCH3 FROM TPD_DETPAR "
        "WHERE CPA_CPA_IDENTI = 'PED_TIPPED' AND (DPA_PARNB3 = ? OR DPA_IDENTI = 'NG') ORDER BY DPA_PARNB1"),
        {companyConfig.toDouble()});
    while (t.next())
        orderTypes.push_back({text(t, 0), text(t, 1), text(t, 2), text(t, 3), text(t, 4)});
    QSqlQuery c = Sql::exec(db, QStringLiteral(
        "SELECT CPG_IDENTI, CPG_CODEXT, CPG_DESCRI, CPG_DESREP, CPG_DATINI, CPG_DATFIM, CPG_CATEG1, CPG_CATEG2, "
        "CPG_CATEG3, CPG_GRPCON, CPG_GRPDES, CPG_STATUS, CPG_TIPLIM, CPG_VLRLIM, CPG_CTRMIN "
        "FROM TPD_CONPGT ORDER BY CPG_CODEXT"));
    while (c.next()) {
        PaymentTermRow t;
        t.CPG_IDENTI = c.value(0).toInt();
        t.CPG_CODEXT = text(c, 1);
        t.CPG_DESCRI = text(c, 2);
        t.CPG_DESREP = text(c, 3);
        t.CPG_DATINI = DbDateTime::fromValue(c.value(4));
        t.CPG_DATFIM = DbDateTime::fromValue(c.value(5));
        t.CPG_CATEG1 = text(c, 6);
        t.CPG_CATEG2 = text(c, 7);
        t.CPG_CATEG3 = text(c, 8);
        t.CPG_GRPCON = text(c, 9);
        t.CPG_GRPDES = text(c, 10);
        t.CPG_STATUS = text(c, 11);
        t.CPG_TIPLIM = text(c, 12);
        t.CPG_VLRLIM = c.value(13).toDouble();
        // CPG_CTRMIN is set only when the column is not NULL, so its default means "not given".
        if (!c.value(14).isNull())
            t.CPG_CTRMIN = text(c, 14);
        // The position is recorded before the push, so it is the new row's index.
        paymentTermById.insert(t.CPG_IDENTI, int(paymentTerms.size()));
        paymentTerms.push_back(std::move(t));
    }
    QSqlQuery st = Sql::exec(db, QStringLiteral(
        "SELECT DPA_IDENTI, DPA_DESRED FROM TPD_DETPAR WHERE CPA_CPA_IDENTI = 'PED_STATUS'"));
    while (st.next())
        statusNames.insert(text(st, 0), text(st, 1));
    QSqlQuery f = Sql::exec(db, QStringLiteral(
        "SELECT CFC_IDENTI, CFC_NOMTAB, CFC_TABPAD, CFC_CAMPAD, CFC_NOMCAM FROM TPD_CFGCAM ORDER BY CFC_IDENTI"));
    while (f.next())
        fieldCopies.push_back({f.value(0).toInt(), text(f, 1), text(f, 2), text(f, 3), text(f, 4)});
}

void ReferenceData::loadOptions(const QSqlDatabase &db)
{
    QSqlQuery f = Sql::exec(db, QStringLiteral(
        "SELECT DPA_DESRED, DPA_DESCRI FROM TPD_DETPAR WHERE CPA_CPA_IDENTI = 'OPC_FILTRO' AND DPA_IDENTI = '0'"));
    // Only the first row is read; without one the filter option fields keep their defaults.
    if (f.next()) {
        filterOptionColumn = text(f, 0);
        filterOptionCaption = text(f, 1);
    }
    QSqlQuery s = Sql::exec(db, QStringLiteral(
        "SELECT DPA_PARCH1, DPA_DESCRI FROM TPD_DETPAR WHERE CPA_CPA_IDENTI = 'OPC_FILSIM' ORDER BY DPA_IDENTI"));
    if (s.next()) {
        similarColumn = text(s, 0);
        similarCaption = text(s, 1);
    }
    // Any DREP tax regime row switches the pass-on mode; otherwise it keeps its default.
    if (Sql::scalar(db, QStringLiteral("SELECT 1 FROM TPD_REGTRB WHERE TRB_TIPTRB = 'DREP'")).isValid())
        passOnMode = QStringLiteral("ALIQUOTA");
}

const OrderTypeRow *ReferenceData::orderTypeOf(const QString &code) const
{
    // Linear scan; the first type with the code wins.
    for (const auto &t : orderTypes)
        if (t.DPA_IDENTI == code)
            return &t;
    return nullptr;
}

const PaymentTermRow *ReferenceData::paymentTermOf(int id) const
{
    const auto it = paymentTermById.constFind(id);
    // The map holds vector positions, set as terms were pushed, so the pointer stays valid while
    // `paymentTerms` is not grown.
    return it == paymentTermById.cend() ? nullptr : &paymentTerms[size_t(*it)];
}

} // namespace vesk

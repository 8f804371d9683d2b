// The catalogue behind the order screen's product list, and the list's
// files in the cache folder.
#include "ProductCatalogue.h"

#include "common/DbDateTime.h"
#include "common/Sql.h"
#include "database/DatabaseSchema.h"
#include "database/UGlobal.h"
#include "rules/ReferenceData.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>

namespace vesk {

namespace {

const char *const CacheFile = "CACHE.DAT";
const char *const FilterFile = "CACHEFILTER.DAT";
const char *const OrderFile = "CACHEORDER.DAT";

// A text searched for as typed: LIKE's wildcards in it are plain characters.
QString likeContaining(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size() + 2);
    for (QChar c : text) {
        if (c == u'\\' || c == u'%' || c == u'_')
            escaped += u'\\';
        escaped += c;
    }
    return u'%' + escaped + u'%';
}

} // namespace

ProductCatalogue::ProductCatalogue(QSqlDatabase db, const TGlobal &global) : m_db(std::move(db)), m_global(global) {}

ProductCatalogue::~ProductCatalogue() = default;

QString ProductCatalogue::path(File file) const
{
    // Without a cache folder (tests, tools) the list lives in memory only.
    if (m_global.CacheDir.isEmpty())
        return {};
    const char *name = file == File::Whole ? CacheFile : file == File::Search ? FilterFile : OrderFile;
    return m_global.CacheDir + QLatin1String(name);
}

QString ProductCatalogue::checkedProductColumn(const QString &name) const
{
    // Option columns come from the parameter table: only a plain name that
    // the catalogue table really has may reach the statement.
    static const QRegularExpression plain(QStringLiteral("^[A-Z][A-Z0-9_]{0,29}$"));
    const QString n = name.trimmed().toUpper();
    if (n.isEmpty() || !plain.match(n).hasMatch() || !Sql::columnExists(m_db, QStringLiteral("TPD_PRODUT"), n))
        return {};
    return n;
}

std::pair<QVariant, QString> ProductCatalogue::stampValues()
{
    // Asked on every opening of an order: the statement is prepared once
    // and let go of after each read, so it holds no lock between reads.
    const QString sql = QStringLiteral(
        "SELECT SIS_DATATU, (SELECT DPA_PARCH1 FROM TPD_DETPAR WHERE CPA_CPA_IDENTI = ? AND DPA_IDENTI = '1') "
        "FROM TPD_SISTEM");
    const QVariantList values{QString::fromLatin1(DatabaseSchema::IdentityGroup)};
    if (!m_dateQuery) {
        auto q = std::make_shared<QSqlQuery>(m_db);
        q->setForwardOnly(!Sql::onServer(m_db)); // see Sql::exec
        if (!q->prepare(sql))
            return {Sql::scalar(m_db, sql, values), QString()}; // says what went wrong
        q->addBindValue(values.first());
        m_dateQuery = std::move(q);
    }
    if (!m_dateQuery->exec()) {
        m_dateQuery.reset();
        return {Sql::scalar(m_db, sql, values), QString()};
    }
    std::pair<QVariant, QString> found;
    if (m_dateQuery->next())
        found = {m_dateQuery->value(0), m_dateQuery->value(1).toString()};
    m_dateQuery->finish();
    return found;
}

ProductListStamp ProductCatalogue::stamp(const std::shared_ptr<const ReferenceData> &ref)
{
    ProductListStamp stamp;
    // The date is read every time (a data update moves it) but parsed only
    // when its text changed (no text at all is no date, as at the start).
    const auto [date, databaseId] = stampValues();
    const QString dateText = date.toString();
    if (dateText != m_dateText) {
        m_date = DbDateTime::fromValue(date);
        m_dateText = dateText;
    }
    stamp.catalogueDate = m_date;
    // An older database gets its id the first time its list is made.
    stamp.databaseId = databaseId.isEmpty() ? DatabaseSchema::identity(m_db) : databaseId;
    stamp.installType = m_global.InstallType;
    // The option columns change only with the reference data.
    if (m_columnsRef.lock() != ref) {
        m_optionColumn = checkedProductColumn(ref->filterOptionColumn);
        m_similarColumn = checkedProductColumn(ref->similarColumn);
        m_columnsRef = ref;
    }
    stamp.optionColumn = m_optionColumn;
    stamp.similarColumn = m_similarColumn;
    return stamp;
}

void ProductCatalogue::discardSearchFiles()
{
    const QString filter = path(File::Search);
    if (!filter.isEmpty())
        QFile::remove(filter);
    discardBeforeSearchFile();
}

void ProductCatalogue::discardBeforeSearchFile()
{
    const QString order = path(File::BeforeSearch);
    if (!order.isEmpty())
        QFile::remove(order);
}

std::unique_ptr<ProductList> ProductCatalogue::read(const std::shared_ptr<const ReferenceData> &ref,
                                                    const QString *search,
                                                    const std::function<void(int, int)> &progress)
{
    const ProductListStamp stamp = this->stamp(ref);
    QString columns = QStringLiteral(
        "PRO_IDENTI, PRO_CODEXT, PRO_DESCRI, PRO_DESDET, PRO_CODREF, PRO_SIGPOR, PRO_FOR_IDENTI, PRO_EMBVEN, "
        "PRO_QTDEMB, PRO_SITPRO, PRO_FILAUT, PRO_FARPOP");
    const bool hasOption = !stamp.optionColumn.isEmpty();
    const bool hasSimilar = !stamp.similarColumn.isEmpty();
    if (hasOption)
        columns += QStringLiteral(", ") + stamp.optionColumn;
    if (hasSimilar)
        columns += QStringLiteral(", ") + stamp.similarColumn;
    columns += QStringLiteral(", PRO_SITREG");
    const int sitregColumn = 12 + int(hasOption) + int(hasSimilar);

    // An operator buys only from the suppliers it represents.
    const bool operatorInstall = m_global.InstallType == QLatin1String("3");
    QSet<int> suppliers;
    if (operatorInstall) {
        QSqlQuery s = Sql::exec(m_db, QStringLiteral("SELECT DISTINCT OFO_FOR_IDENTI FROM TPD_OPLFOR"));
        while (s.next())
            suppliers.insert(s.value(0).toInt());
    }

    QSqlQuery q(m_db);
    if (search) {
        // The typed text is bound, never part of the statement. A product
        // is found once, however many of its barcodes match; one without
        // any barcode is not found. Descriptions match in either case, on
        // every engine (the server's LIKE minds the case).
        const QString like = likeContaining(*search);
        q = Sql::exec(m_db, QStringLiteral("SELECT ") + columns + QStringLiteral(
            " FROM TPD_PRODUT WHERE EXISTS (SELECT 1 FROM TPD_CODBAR WHERE BAR_PRO_IDENTI = PRO_IDENTI) AND ("
            "EXISTS (SELECT 1 FROM TPD_CODBAR WHERE BAR_PRO_IDENTI = PRO_IDENTI AND BAR_CODBAR LIKE ? ESCAPE '\\') "
            "OR UPPER(PRO_DESDET) LIKE UPPER(?) ESCAPE '\\' OR UPPER(PRO_DESCRI) LIKE UPPER(?) ESCAPE '\\' "
            "OR PRO_CODEXT = ?) "
            "ORDER BY PRO_DESCRI, PRO_IDENTI"),
            {like, like, like, *search});
    } else {
        q = Sql::exec(m_db, QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM TPD_PRODUT ORDER BY PRO_DESCRI, PRO_IDENTI"));
    }

    ProductList::Builder builder;
    const int total = search ? 0 : int(ref->products.size());
    int read = 0;
    while (q.next()) {
        if (progress && !search && ++read % 2000 == 0)
            progress(read, total + 1);
        if (q.value(sitregColumn).toString() == QLatin1String("D"))
            continue;
        if (operatorInstall && !suppliers.contains(q.value(6).toInt()))
            continue;
        builder.append(q, hasOption, hasSimilar);
    }
    return builder.finish();
}

} // namespace vesk

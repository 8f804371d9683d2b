/*
 * Looks up products for the order reader, by product code or by bar code, and keeps every answer,
 * found or not, in a hash per kind keyed by the code's integer value. Each kind's one-row
 * statement is prepared on first use and reused for every later code. Once a kind has
 * kReadWholeAfter distinct codes remembered, the next new code reads that kind's whole table in
 * one statement, and from then on a code missing from memory counts as no product without asking
 * the database. forget empties both memories, including that whole-table state. Results are string
 * codes, and the text of a database failure is kept for lastError.
 */
#include "UDmClient.h"

#include "RecordFormat.h"
#include "common/Sql.h"
#include "common/VeskError.h"

#include <QSqlError>

namespace vesk::leiautex {

namespace {

// Every product by code and by bar code, a code's products in the order a
// single look-up takes the first of.
const char *const kWholeCodes = "SELECT PRO_CODEXT, PRO_IDENTI, PRO_CODEXT, PRO_DESCRI FROM TPD_PRODUT "
                                "WHERE PRO_CODEXT IS NOT NULL ORDER BY PRO_IDENTI";
// Key, id, code and description, as in kWholeCodes. A bar code shared by several products keeps
// the lowest id, which is the first row the single look-up returns.
const char *const kWholeBarCodes = "SELECT BAR.BAR_CODBAR, PRO.PRO_IDENTI, PRO.PRO_CODEXT, PRO.PRO_DESCRI "
                                   "FROM TPD_CODBAR BAR JOIN TPD_PRODUT PRO ON PRO.PRO_IDENTI = BAR.BAR_PRO_IDENTI "
                                   "ORDER BY PRO.PRO_IDENTI";

} // namespace

TdmClient::TdmClient(QSqlDatabase db) : m_db(std::move(db)) {}

TdmClient::~TdmClient() = default;

bool TdmClient::run(QSqlQuery &q, const QString &key, Product &out, bool &found)
{
    // The key is the code's canonical digits (QString::number of the integer), so only a
    // PRO_CODEXT or BAR_CODBAR written exactly so can match.
    q.bindValue(0, key);
    if (!q.exec()) {
        m_lastError = q.lastError().text();
        return false;
    }
    // Only the first row counts; both single statements order by PRO_IDENTI, so it is the lowest
    // id.
    found = q.next();
    if (found) {
        out.id = q.value(0).toLongLong();
        out.code = q.value(1).toString();
        out.description = q.value(2).toString();
    }
    // Releases the result so the same prepared statement can be bound and run again for the next
    // code.
    q.finish();
    return true;
}

void TdmClient::forget()
{
    m_knownCodes = Known();
    m_knownBarCodes = Known();
}

bool TdmClient::readWhole(Known &known, const char *wholeSql)
{
    try {
        QSqlQuery q = Sql::exec(m_db, QString::fromLatin1(wholeSql));
        while (q.next()) {
            // Only a code a single look-up can match: the number's own digits.
            const QString code = q.value(0).toString();
            bool ok = false;
            const qint64 n = code.toLongLong(&ok);
            // Skips text such as "007" or "+7", which parse to 7 but which a single look-up
            // binding "7" would never match. It also skips a code already remembered, so the first
            // row per code, the lowest id, wins.
            if (!ok || QString::number(n) != code || known.answers.contains(n))
                continue;
            Answer answer;
            answer.found = true;
            answer.product.id = q.value(1).toLongLong();
            answer.product.code = q.value(2).toString();
            answer.product.description = q.value(3).toString();
            known.answers.insert(n, std::move(answer));
        }
    } catch (const VeskError &e) {
        m_lastError = e.message();
        return false;
    }
    // Set only after every row is read. A failed read may leave some rows added but keeps asking
    // the database one code at a time.
    known.whole = true;
    return true;
}

bool TdmClient::lookUp(QSqlQuery &q, Known &known, const char *wholeSql, qint64 key, Product &out, bool &found)
{
    // Reading the whole table happens once per kind and file, on the first new code after 1000 are
    // remembered; codes already remembered need no read.
    if (!known.whole && known.answers.size() >= kReadWholeAfter && !known.answers.contains(key)
        && !readWhole(known, wholeSql))
        return false;
    const auto it = known.answers.constFind(key);
    if (it != known.answers.cend()) {
        found = it->found;
        if (found)
            out = it->product;
        return true;
    }
    Answer answer;
    // With the whole table in memory the answer stays "not found" without a query, and that
    // negative answer is remembered like any other.
    if (!known.whole && !run(q, QString::number(key), answer.product, answer.found))
        return false;
    found = answer.found;
    if (found)
        out = answer.product;
    known.answers.insert(key, std::move(answer));
    return true;
}

QString TdmClient::findByCode(const QString &code, Product &out)
{
    const QString c = code.trimmed();
    if (c.isEmpty())
        return QStringLiteral("-1");
    // Text that is not a plain integer cannot be a product code here, so the bar-code result, such
    // as "-2", is returned as it stands.
    const auto n = RecordFormat::strictInteger(c);
    if (!n)
        return findByBarCode(c, out);
    if (!m_byCode) {
        m_byCode = std::make_unique<QSqlQuery>(m_db);
        // Dropping the failed statement lets the next call try to prepare it again instead of
        // using a statement that was never prepared.
        m_byCode->setForwardOnly(!Sql::onServer(m_db)); // see Sql::exec
        if (!m_byCode->prepare(QStringLiteral(
                "SELECT PRO_IDENTI, PRO_CODEXT, PRO_DESCRI FROM TPD_PRODUT WHERE PRO_CODEXT = ? ORDER BY PRO_IDENTI"))) {
            m_lastError = m_byCode->lastError().text();
            // Dropping the failed statement lets the next call try to prepare it again instead of
            // using a statement that was never prepared.
            m_byCode.reset();
            return QStringLiteral("-4");
        }
    }
    bool found = false;
    if (!lookUp(*m_byCode, m_knownCodes, kWholeCodes, *n, out, found))
        return QStringLiteral("-4");
    if (found)
        return QStringLiteral("0");
    // Pharmacy systems often write the bar code where the product code
    // belongs; a number that is no product code may still be a bar code.
    return findByBarCode(c, out) == QLatin1String("0") ? QStringLiteral("0") : QStringLiteral("-3");
}

QString TdmClient::findByBarCode(const QString &barCode, Product &out)
{
    const QString c = barCode.trimmed();
    if (c.isEmpty())
        return QStringLiteral("-101");
    const auto n = RecordFormat::strictInteger(c);
    if (!n)
        return QStringLiteral("-2");
    if (!m_byBarCode) {
        m_byBarCode = std::make_unique<QSqlQuery>(m_db);
        m_byBarCode->setForwardOnly(!Sql::onServer(m_db));
        if (!m_byBarCode->prepare(QStringLiteral(
                "SELECT PRO.PRO_IDENTI, PRO.PRO_CODEXT, PRO.PRO_DESCRI "
                "FROM TPD_CODBAR BAR JOIN TPD_PRODUT PRO ON PRO.PRO_IDENTI = BAR.BAR_PRO_IDENTI "
                "WHERE BAR.BAR_CODBAR = ? ORDER BY PRO.PRO_IDENTI"))) {
            m_lastError = m_byBarCode->lastError().text();
            // Dropped so that the next call prepares it again.
            m_byBarCode.reset();
            return QStringLiteral("-103");
        }
    }
    bool found = false;
    if (!lookUp(*m_byBarCode, m_knownBarCodes, kWholeBarCodes, *n, out, found))
        return QStringLiteral("-103");
    return found ? QStringLiteral("0") : QStringLiteral("-102");
}

} // namespace vesk::leiautex

/*
 * Holds the run's settings object: `load` reads the installation's settings row, then the
 * company's configuration code, then two named parameters, each into public fields with defaults.
 * Only a settings row that cannot be read stops the load, by throwing; a failing company code is
 * shown through `Interaction`, and a missing parameter becomes empty text. `refreshFromSystemRow`
 * later re-reads just four of those fields. `setDataDir` derives the working folders from one data
 * folder, and `isDataUpToDate` compares the clock with the validity the settings row gave.
 */
#include "UGlobal.h"

#include "common/Clock.h"
#include "common/DbDateTime.h"
#include "common/FailureLog.h"
#include "common/Interaction.h"
#include "common/Sql.h"
#include "common/VeskError.h"

#include <QDir>
#include <QSqlQuery>
#include <QSqlRecord>

namespace vesk {

namespace {

// Appends "/" unless the folder is empty or already ends with one, so "dados" becomes "dados/" and
// an empty folder stays empty.
QString withSeparator(QString dir)
{
    if (!dir.isEmpty() && !dir.endsWith(u'/'))
        dir += u'/';
    return dir;
}

// Reads the named column of the current row and compares its text, so a NULL column gives false.
bool flag(const QSqlQuery &q, const char *column)
{
    // Only the exact "S" counts: "s" is not set.
    return q.value(QLatin1String(column)).toString() == QLatin1String("S");
}

} // namespace

void TGlobal::setDataDir(const QString &dataDir)
{
    // Backslashes become "/" before the separator is added. For example, "C:\dados" gives DataDir
    // "C:/dados/" and ImageDir "C:/dados/IMG/".
    DataDir = withSeparator(QDir::fromNativeSeparators(dataDir));
    ImageDir = DataDir + QStringLiteral("IMG/");
    MarketingDir = DataDir + QStringLiteral("IMGMKT/");
    CacheDir = DataDir + QStringLiteral("CACHE/");
    // `mkpath` results are not checked, so a folder that cannot be created goes unnoticed here.
    for (const QString &d : {DataDir, ImageDir, MarketingDir, CacheDir})
        QDir().mkpath(d);
}

void TGlobal::load(const QSqlDatabase &db, Interaction &ui)
{
    try {
        readSystemRow(db);
    } catch (const VeskError &e) {
        // Only this step's failure is wrapped and rethrown. It leaves the company code, blocking
        // mode and search delay at their defaults.
        throw VeskError(QStringLiteral("Não foi possivel ler as conf. do sistema\n") + e.message());
    }
    readCompanyConfig(db, ui);
    readQtyBlockMode(db);
    readSearchDelay(db);
}

void TGlobal::readSystemRow(const QSqlDatabase &db)
{
    QSqlQuery q = Sql::exec(db, QStringLiteral(
        "SELECT SIS_HISTOR, SIS_MAXITP, SIS_QBINAT, SIS_QBRPSI, SIS_QBRFOR, SIS_ENVFEC, "
        "SIS_PRDINA, SIS_DATATU, SIS_DIACON, SIS_TIPUSU FROM TPD_SISTEM"));
    // Only the first row is read. Any further rows are ignored.
    if (!q.next())
        return; // an empty table keeps the defaults
    HistoryDays = q.value(0).isNull() ? -1 : q.value(0).toInt();
    const int maxItems = q.value(1).toInt();
    // Values under 100, including a NULL read as 0, become 990. For example, 50 gives 990 and 250
    // stays 250.
    MaxItems = maxItems < 100 ? 990 : maxItems;
    SplitInactive = flag(q, "SIS_QBINAT");
    SplitSpecial = flag(q, "SIS_QBRPSI");
    SplitSuppliers = flag(q, "SIS_QBRFOR");
    SendOnClose = flag(q, "SIS_ENVFEC");
    ShowInactive = flag(q, "SIS_PRDINA");
    const QDateTime updated = DbDateTime::fromValue(q.value(7));
    // Days of validity: a value that is no number, or one past any sense,
    // leaves the data out of date rather than valid for ever.
    bool daysOk = false;
    const qint64 days = q.value(8).toLongLong(&daysOk);
    // The validity is the last update plus the day count. For example, an update with 30 days is
    // valid until 30 days later at the same time. A missing update, a non-numeric count, or a
    // count outside 0..3660 gives an invalid time, which `isDataUpToDate` treats as out of date.
    DataValidUntil = updated.isValid() && daysOk && days >= 0 && days <= 3660 ? updated.addDays(days) : QDateTime();
    InstallType = q.value(9).toString().trimmed();
}

// Leaves MaxItems, the send and show flags, the validity and the install type as the last `load`
// set them.
void TGlobal::refreshFromSystemRow(const QSqlDatabase &db)
{
    QSqlQuery q = Sql::exec(db, QStringLiteral(
        "SELECT SIS_HISTOR, SIS_QBINAT, SIS_QBRPSI, SIS_QBRFOR FROM TPD_SISTEM"));
    if (!q.next())
        return;
    HistoryDays = q.value(0).isNull() ? -1 : q.value(0).toInt();
    SplitInactive = flag(q, "SIS_QBINAT");
    SplitSpecial = flag(q, "SIS_QBRPSI");
    SplitSuppliers = flag(q, "SIS_QBRFOR");
}

void TGlobal::readCompanyConfig(const QSqlDatabase &db, Interaction &ui)
{
    try {
        // The company's identifier from the settings row selects which EMP_CFGPAR row to read. A
        // NULL identifier is bound as a null string.
        const QVariant company = Sql::scalar(db, QStringLiteral("SELECT SIS_EMPRES FROM TPD_SISTEM"));
        const QVariant v = Sql::scalar(db,
            QStringLiteral("SELECT DPA_PARNB3 FROM TPD_DETPAR WHERE CPA_CPA_IDENTI = 'EMP_CFGPAR' AND DPA_IDENTI = ?"),
            {company.isNull() ? QString() : company.toString()});
        if (v.isValid() && !v.isNull())
            CompanyConfig = QString::number(v.toDouble(), 'g', 15); // every digit of a long code
    } catch (const VeskError &e) {
        ui.error(QStringLiteral("Não foi possivel ler o parametro EMP_OPCCAR: ") + FailureLog::shown(e));
    }
}

void TGlobal::readQtyBlockMode(const QSqlDatabase &db)
{
    QtyBlockMode = ReadParameter(db, QStringLiteral("PRO_BLQQTD")).trimmed();
}

void TGlobal::readSearchDelay(const QSqlDatabase &db)
{
    bool ok = false;
    // A decimal comma is accepted: "0,25" becomes 0.25 seconds.
    const double seconds = ReadParameter(db, QStringLiteral("TIMER_PESQ")).trimmed().replace(u',', u'.').toDouble(&ok);
    // A delay is a few seconds at most: a huge or negative value (or one
    // that is no number) falls back to the default instead of overflowing.
    SearchDelayMs = ok && seconds >= 0 && seconds <= 60 ? static_cast<int>(seconds * 1000.0 + 0.5) : 200;
}

bool TGlobal::isDataUpToDate() const
{
    return isDataUpToDate(Clock::now());
}

bool TGlobal::isDataUpToDate(const QDateTime &now) const
{
    // The moment equal to the validity still counts as up to date.
    return DataValidUntil.isValid() && now <= DataValidUntil;
}

QString TGlobal::ReadParameter(const QSqlDatabase &db, const QString &group)
{
    try {
        const QVariant v = Sql::scalar(db,
            QStringLiteral("SELECT DPA_PARCH1 FROM TPD_DETPAR WHERE CPA_CPA_IDENTI = ?"), {group});
        // When several rows share the group, the value comes from whichever row `Sql::scalar`
        // returns.
        return v.isValid() ? v.toString() : QString();
    } catch (const DbError &) {
        // Only DbError is turned into empty text here. Other exceptions pass to the caller.
        return {};
    }
}

} // namespace vesk

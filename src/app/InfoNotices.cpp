/*
 * Builds the information panel's notices from database queries and, for files to buy, from a
 * listing of the import folder. The overloads without a date pass the clock's today to the dated
 * ones, which hold the logic and can be driven with a fixed day. Files to buy are recent files of
 * the folder, not of a skipped extension, whose upper-cased names match the file-name part of no
 * path recorded in TPD_ARQIMP.
 */
#include "InfoNotices.h"

#include "common/Clock.h"
#include "common/DbDateTime.h"
#include "common/Sql.h"
#include "database/UGlobal.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QSqlQuery>

namespace vesk::InfoNotices {

namespace {

// Programs, libraries and pictures are never order files.
const QStringList kSkippedExtensions{
    QStringLiteral("EXE"), QStringLiteral("BAT"), QStringLiteral("DLL"), QStringLiteral("COM"),
    QStringLiteral("DAT"), QStringLiteral("JPG"), QStringLiteral("JPEG"), QStringLiteral("INI")};

QSet<QString> boughtFileNames(const QSqlDatabase &db)
{
    QSet<QString> names;
    QSqlQuery q = Sql::exec(db, QStringLiteral("SELECT ARI_NOMARQ FROM TPD_ARQIMP"));
    while (q.next()) {
        // The reader records full paths, written on either kind of system.
        const QString path = q.value(0).toString();
        // Keeps what follows the last backslash and then the last slash, upper-cased:
        // "C:\imp\ped1.txt" becomes "PED1.TXT".
        names.insert(path.section(u'\\', -1).section(u'/', -1).toUpper());
    }
    return names;
}

bool isOrderFileCandidate(const QFileInfo &file, const QDate &oldest)
{
    const QString name = file.fileName();
    const int dot = int(name.lastIndexOf(u'.'));
    // A name without a dot has an empty extension and is not skipped; any extension holding an
    // underscore is.
    const QString extension = dot >= 0 ? name.mid(dot + 1).toUpper() : QString();
    if (kSkippedExtensions.contains(extension) || extension.contains(u'_'))
        return false;
    return file.lastModified().date() >= oldest;
}

} // namespace

std::vector<AdminMessage> currentMessages(const QSqlDatabase &db, const QString &kind)
{
    // Messages without a start or end date are open on that side; deleted ones ('D') never show.
    const QString now = DbDateTime::nowText();
    QSqlQuery q = Sql::exec(db, QStringLiteral(
        "SELECT MES_TITULO, MES_DESCRI FROM TPD_ADMMES "
        "WHERE MES_TIPMES = ? AND (MES_SITREG IS NULL OR MES_SITREG <> 'D') "
        "AND (MES_DATINI IS NULL OR MES_DATINI <= ?) AND (MES_DATFIM IS NULL OR MES_DATFIM >= ?) "
        "ORDER BY MES_DATINI"), {kind, now, now});
    std::vector<AdminMessage> messages;
    while (q.next())
        messages.push_back({q.value(0).toString(), q.value(1).toString()});
    return messages;
}

// Without a date: the clock's today.
QString outOfDate(const TGlobal &global)
{
    return outOfDate(global, Clock::today());
}

QString permits(const QSqlDatabase &db)
{
    return permits(db, Clock::today());
}

int filesToBuyCount(const QSqlDatabase &db, const QString &dir)
{
    return filesToBuyCount(db, dir, Clock::today());
}

QString filesToBuy(const QSqlDatabase &db, const QString &dir)
{
    return filesToBuy(db, dir, Clock::today());
}

QString outOfDate(const TGlobal &global, const QDate &today)
{
    // An invalid validity date always gives the notice; the last valid day itself still counts as
    // up to date.
    if (global.DataValidUntil.isValid() && today <= global.DataValidUntil.date())
        return QString();
    return QStringLiteral("Vesk desatualizado!\nClique \"Enviar e Receber\"");
}

QString permits(const QSqlDatabase &db, const QDate &today)
{
    // An expiry up to 30 days ahead, or already past, counts; a row with an empty expiry text is
    // left out.
    QSqlQuery q = Sql::exec(db, QStringLiteral(
        "SELECT a.CAV_NUMALV, c.CLI_CODEXT FROM TPD_CLIALV a "
        "LEFT JOIN TPD_CLIENT c ON c.CLI_IDENTI = a.CAV_CLI_IDENTI "
        "WHERE a.CAV_DATVEN IS NOT NULL AND CAST(a.CAV_DATVEN AS TEXT) <> '' AND substr(CAST(a.CAV_DATVEN AS TEXT), 1, 10) <= ?"),
        {DbDateTime::toText(today.addDays(30))});
    int count = 0;
    QString number;
    QString store;
    while (q.next()) {
        // All rows are counted but only the first is kept, since two or more give the general
        // text.
        if (++count == 1) {
            number = q.value(0).toString();
            store = q.value(1).toString();
        }
    }
    if (count == 0)
        return QString();
    if (count > 1)
        return QStringLiteral("Existem alvarás vencidos ou prestes a vencer nos próximos dias");
    return QStringLiteral("O alvará ") + number + QStringLiteral(" da loja ") + store
        + QStringLiteral(" está vencido ou prestes a vencer nos próximos dias");
}

int filesToBuyCount(const QSqlDatabase &db, const QString &dir, const QDate &today)
{
    // An unset or missing folder yields no files, before the database is read.
    if (dir.isEmpty() || !QFileInfo(dir).isDir())
        return 0;
    const QSet<QString> bought = boughtFileNames(db);
    // A file changed 5 days ago still counts and one changed 6 days ago does not; names are
    // matched case-insensitively through upper case.
    const QDate oldest = today.addDays(-5);
    int count = 0;
    for (const QFileInfo &file : QDir(dir).entryInfoList(QDir::Files)) {
        if (isOrderFileCandidate(file, oldest) && !bought.contains(file.fileName().toUpper()))
            ++count;
    }
    return count;
}

QString filesToBuy(const QSqlDatabase &db, const QString &dir, const QDate &today)
{
    const int count = filesToBuyCount(db, dir, today);
    if (count < 1)
        return QString();
    return QStringLiteral("Existe(m) ") + QString::number(count) + QStringLiteral(" arquivo(s) no diretório de importação ")
        + QStringLiteral("pronto(s) para ser(em) comprado(s). Utilize a compra por arquivo !");
}

QString openOrders(const QSqlDatabase &db)
{
    // Statuses 0, 1 and 2 are the orders not yet sent.
    const int count = Sql::scalar(db, QStringLiteral(
        "SELECT COUNT(*) FROM TPD_PEDIDO WHERE PED_STATUS IN ('0', '1', '2')")).toInt();
    return count > 0 ? QStringLiteral("Existem pedidos a serem transmitidos !") : QString();
}

QString importDir(const QSqlDatabase &db)
{
    return Sql::scalar(db, QStringLiteral("SELECT SIS_DIRIMP FROM TPD_SISTEM")).toString();
}

} // namespace vesk::InfoNotices

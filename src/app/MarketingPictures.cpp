/*
 * Keeps the marketing folder in line with TPD_IMGMKT. The table is re-read on each call rather
 * than cached. download, namedFiles and prune all map a row's address to a file through localName,
 * so a row whose address yields no usable name is ignored everywhere. slideList reads only the
 * folder and falls back to the program's picture when the folder holds none.
 */
#include "MarketingPictures.h"

#include "HttpDownload.h"
#include "common/Sql.h"
#include "database/UGlobal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

namespace vesk {

namespace {

struct PictureRow {
    QString address;
    QString status;
    // The untrimmed value is kept so that the UPDATE's WHERE matches the row even when the address
    // carries surrounding spaces.
    QVariant stored; // the address as the row holds it, to find the row again
};

QList<PictureRow> pictureRows(const QSqlDatabase &db)
{
    QList<PictureRow> rows;
    QSqlQuery q = Sql::exec(db, QStringLiteral("SELECT IMG_URLIMG, IMG_STATUS FROM TPD_IMGMKT"));
    while (q.next())
        rows << PictureRow{q.value(0).toString().trimmed(), q.value(1).toString(), q.value(0)};
    return rows;
}

} // namespace

MarketingPictures::MarketingPictures(QSqlDatabase db, QString marketingDir, QString programDir)
    : m_db(std::move(db)), m_dir(std::move(marketingDir)), m_programDir(std::move(programDir))
{
}

QString MarketingPictures::localName(const QString &address)
{
    // Both separators are cut. For example, "host/img/a.jpg" gives "a.jpg", "host\pics\b.jpg"
    // gives "b.jpg", and "host/" gives "", which is rejected below.
    QString name = address.section(u'/', -1).section(u'\\', -1).trimmed();
    // Any name containing "..", even "x..jpg", is rejected, so no file can land outside the
    // folder.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.contains(QLatin1String("..")))
        return QString();
    return name;
}

int MarketingPictures::download(HttpDownload &http)
{
    QDir().mkpath(m_dir);
    int downloaded = 0;
    for (const PictureRow &row : pictureRows(m_db)) {
        const QString name = localName(row.address);
        if (name.isEmpty())
            continue;
        const QString file = QDir(m_dir).filePath(name);
        // A missing file is fetched whatever the status. An existing file is fetched again only
        // while its row says "0".
        if (QFileInfo::exists(file) && row.status != QLatin1String("0"))
            continue;
        // A failed download keeps the row asking for another attempt. There
        // are no dial-up connections to hang up afterwards on this platform.
        if (!http.get(QStringLiteral("http://") + row.address, file))
            continue;
        // The row is marked only after a successful get, so a failed one is retried on the next
        // call.
        Sql::exec(m_db, QStringLiteral("UPDATE TPD_IMGMKT SET IMG_STATUS = '1' WHERE IMG_URLIMG = ?"), {row.stored});
        ++downloaded;
    }
    return downloaded;
}

QStringList MarketingPictures::namedFiles() const
{
    QStringList names;
    for (const PictureRow &row : pictureRows(m_db)) {
        const QString name = localName(row.address);
        if (!name.isEmpty())
            names << name;
    }
    return names;
}

void MarketingPictures::prune()
{
    const QStringList named = namedFiles();
    const QDir dir(m_dir);
    // Only "*.jpg" files are considered, and the name comparison is case-sensitive, so "A.JPG"
    // named as "a.jpg" would be deleted.
    for (const QString &file : dir.entryList({QStringLiteral("*.jpg")}, QDir::Files)) {
        if (!named.contains(file))
            QFile::remove(dir.filePath(file));
    }
}

QStringList MarketingPictures::slideList() const
{
    const QDir dir(m_dir);
    QStringList list;
    for (const QString &file : dir.entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name))
        list << dir.filePath(file);
    if (list.isEmpty())
        list << QDir(m_programDir).filePath(QStringLiteral("fundo.jpg"));
    return list;
}

int MarketingPictures::slideInterval(const QSqlDatabase &db)
{
    bool ok = false;
    int ms = 0;
    try {
        // A missing parameter that throws, or a value such as "abc" or "0", falls back to 5000 ms.
        ms = TGlobal::ReadParameter(db, QStringLiteral("TMR_IMGMKT")).trimmed().toInt(&ok);
    } catch (const std::exception &) {
        ok = false;
    }
    return ok && ms > 0 ? ms : 5000;
}

} // namespace vesk

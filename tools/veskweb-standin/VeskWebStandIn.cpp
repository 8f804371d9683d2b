// What the real module does, reduced to what the program relies on: it is
// called with the connection string and a mode, leaves new data in the
// database, and may ask for a restart. It records each call in
// "veskweb-standin.log" beside the database; a file "veskweb-restart" there
// makes it ask for a restart instead of bringing data.
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>
#include <QWidget>

namespace {

QString dataSourceOf(const QString &connectionString)
{
    for (const QString &part : connectionString.split(u';')) {
        const QString key = part.section(u'=', 0, 0).trimmed();
        if (key.compare(QLatin1String("Data Source"), Qt::CaseInsensitive) == 0)
            return part.section(u'=', 1).trimmed();
    }
    return QString();
}

void record(const QString &folder, int mode, bool restart)
{
    QFile log(QDir(folder).filePath(QStringLiteral("veskweb-standin.log")));
    if (log.open(QIODevice::WriteOnly | QIODevice::Append))
        log.write(QStringLiteral("mode=%1 restart=%2\n").arg(mode).arg(restart ? 1 : 0).toUtf8());
}

// New data from the distributor: the data is valid again from now on.
void bringData(const QString &database)
{
    const QString name = QStringLiteral("veskweb-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(database);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        if (db.open()) {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("UPDATE TPD_SISTEM SET SIS_DATATU = ?"));
            q.addBindValue(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
            q.exec();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
}

} // namespace

extern "C" __attribute__((visibility("default"))) void ShowFrmVeskWeb(QApplication *, QWidget *,
                                                                      const QString *connectionString, int mode,
                                                                      bool *restart)
{
    const QString database = connectionString ? dataSourceOf(*connectionString) : QString();
    const QString folder = QFileInfo(database).absolutePath();
    const bool wantsRestart = QFileInfo::exists(QDir(folder).filePath(QStringLiteral("veskweb-restart")));
    if (restart)
        *restart = wantsRestart;
    if (!wantsRestart && QFileInfo::exists(database))
        bringData(database);
    record(folder, mode, wantsRestart);
}

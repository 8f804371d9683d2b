// A layout-file library for the main window's tests: records each call
// beside the database, and misbehaves on request (a "leiautex-throw" file
// there makes it throw, "leiautex-close" makes it close the connection).
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariantList>

#include <stdexcept>

namespace {

QString folderOf(const QSqlDatabase *db)
{
    return QFileInfo(db->databaseName()).absolutePath();
}

bool misbehave(const QSqlDatabase *db, const QString &line)
{
    const QDir dir(folderOf(db));
    QFile log(dir.filePath(QStringLiteral("leiautex-calls.log")));
    if (log.open(QIODevice::WriteOnly | QIODevice::Append))
        log.write((line + u'\n').toUtf8());
    if (QFileInfo::exists(dir.filePath(QStringLiteral("leiautex-throw"))))
        throw std::runtime_error("falha");
    if (QFileInfo::exists(dir.filePath(QStringLiteral("leiautex-close"))))
        const_cast<QSqlDatabase *>(db)->close();
    return true;
}

} // namespace

extern "C" __attribute__((visibility("default"))) bool ShowFrmLeiautex(QApplication *, QSqlDatabase *connection,
                                                                       const QVariantList *params,
                                                                       const QVariantList *, QString *)
{
    QStringList values;
    for (const QVariant &v : *params)
        values << v.toString();
    return misbehave(connection, QStringLiteral("ShowFrmLeiautex ") + values.join(u','));
}

extern "C" __attribute__((visibility("default"))) bool ShowFrmCadLayOut(QApplication *, QSqlDatabase *connection)
{
    return misbehave(connection, QStringLiteral("ShowFrmCadLayOut"));
}

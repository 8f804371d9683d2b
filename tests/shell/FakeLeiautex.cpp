// A layout-file library for the main window's tests: records each call
// (its parameters, and its extra values after a bar) beside the database, and misbehaves on request (a "leiautex-throw" file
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
                                                                       const QVariantList *extra, QString *)
{
    QStringList values;
    for (const QVariant &v : *params)
        values << v.toString();
    QString line = QStringLiteral("ShowFrmLeiautex ") + values.join(u',');
    // Extra values, when there are any, after a bar.
    if (extra && !extra->isEmpty()) {
        QStringList more;
        for (const QVariant &v : *extra)
            more << v.toString();
        line += QStringLiteral(" |") + more.join(u',');
    }
    return misbehave(connection, line);
}

extern "C" __attribute__((visibility("default"))) bool ShowFrmCadLayOut(QApplication *, QSqlDatabase *connection)
{
    return misbehave(connection, QStringLiteral("ShowFrmCadLayOut"));
}

// A layout-file library for the main window's tests: records each call
// (its parameters, and its extra values after a bar) beside the database, and misbehaves on request (a "leiautex-throw" file
// there makes it throw, "leiautex-close" makes it close the connection).
// With a "leiautex-output" file there, the product export writes the
// snapshot's file into TMP beside the database, as the real library does,
// and answers the name that file holds as the one the person chose.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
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
                                                                       const QVariantList *extra, QString *output)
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
    const bool result = misbehave(connection, line);
    const QDir dir(folderOf(connection));
    QFile chosen(dir.filePath(QStringLiteral("leiautex-output")));
    if (output && chosen.open(QIODevice::ReadOnly)) {
        // The file is named by the snapshot's first row: "DIC" + unit +
        // term + store + the moment as yyyymmddhhnnss.
        QSqlQuery q(*connection);
        q.exec(QStringLiteral("SELECT PCA_UNI_CODEXT, PCA_CPG_CODEXT, PCA_CLI_CODEXT, PCA_DATCRI, PCA_PRO_CODEXT, PCA_ITP_VLRLIQ "
                              "FROM TPD_PCACHE ORDER BY PCA_PRO_CODEXT"));
        QByteArray body;
        QString name;
        while (q.next()) {
            if (name.isEmpty()) {
                QString stamp = q.value(3).toString().left(19);
                stamp.remove(u'-').remove(u':').remove(u' ').remove(u'T');
                name = QStringLiteral("DIC") + q.value(0).toString().trimmed() + q.value(1).toString().trimmed() + q.value(2).toString().trimmed()
                       + stamp + QStringLiteral(".TXT");
            }
            body += (q.value(4).toString() + u';' + QString::number(q.value(5).toDouble(), 'f', 2) + QStringLiteral("\r\n")).toUtf8();
        }
        if (!name.isEmpty()) {
            dir.mkpath(QStringLiteral("TMP"));
            QFile file(dir.filePath(QStringLiteral("TMP/") + name));
            if (file.open(QIODevice::WriteOnly))
                file.write(body);
        }
        *output = QString::fromUtf8(chosen.readAll()).trimmed();
    }
    return result;
}

extern "C" __attribute__((visibility("default"))) bool ShowFrmCadLayOut(QApplication *, QSqlDatabase *connection)
{
    return misbehave(connection, QStringLiteral("ShowFrmCadLayOut"));
}

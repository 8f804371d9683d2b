// The demonstration's file exchange: the sample layouts, the import and
// export folders beside the database, and one order file waiting in the
// import folder, so that buying by file works on a new demo database.
#include "DemoContext.h"
#include "SampleLayouts.h"

#include "common/Sql.h"
#include "common/VeskError.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>

namespace vesk::demo {

namespace {

QList<QPair<QString, int>> someProducts(DemoContext &c, int count)
{
    QList<QPair<QString, int>> items;
    QSqlQuery q = Sql::exec(c.db, QStringLiteral(
        "SELECT PRO_CODEXT FROM TPD_PRODUT WHERE PRO_SITREG IS NULL OR PRO_SITREG <> 'D' ORDER BY PRO_IDENTI LIMIT ?"),
        {count});
    int qty = 1;
    while (q.next())
        items.append({q.value(0).toString(), qty++ % 6 + 1});
    return items;
}

} // namespace

void fillFileExchange(DemoContext &c, QStringList &written)
{
    batch::writeSampleLayouts(c.db, c.at(-10, 9));

    const QString imports = QDir(c.folder).filePath(QStringLiteral("Pedidos")) + u'/';
    const QString exports = QDir(c.folder).filePath(QStringLiteral("Retornos")) + u'/';
    Sql::exec(c.db, QStringLiteral("UPDATE TPD_SISTEM SET SIS_DIRIMP = ?, SIS_DIREXP = ? WHERE SIS_CODIGO = 1"),
              {imports, exports});
    QDir().mkpath(imports);
    QDir().mkpath(exports);

    const QString store = Sql::scalar(c.db, QStringLiteral(
        "SELECT CTR_CODCLI FROM TPD_CONTRO WHERE CTR_CODCLI IS NOT NULL ORDER BY CTR_CODCLI")).toString();
    if (store.isEmpty())
        return;
    const QString file = imports + QStringLiteral("PEDIDO_DEMO.TXT");
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly))
        throw VeskError(QStringLiteral("não foi possível gravar %1").arg(file));
    written << file;
    f.write(batch::sampleOrderFile(store, QStringLiteral("DEMO-0001"), someProducts(c, 5)));
}

} // namespace vesk::demo

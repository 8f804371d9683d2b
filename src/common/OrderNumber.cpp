#include "OrderNumber.h"

#include "Sql.h"
#include "VeskError.h"

namespace vesk::OrderNumber {

QString format(qint64 n)
{
    return QStringLiteral("%1").arg(n, 11, 10, QLatin1Char('0'));
}

QString next(const QSqlDatabase &db)
{
    Sql::Transaction tx(db);
    // Raised and read in one statement: the row stays locked until the
    // transaction ends, on a file and on a server alike.
    QSqlQuery q = Sql::exec(db, QStringLiteral(
        "UPDATE TPD_SISTEM SET SIS_SEQPED = COALESCE(SIS_SEQPED, 0) + 1 WHERE SIS_CODIGO = 1 RETURNING SIS_SEQPED"));
    qint64 n = 0;
    int rows = 0;
    while (q.next()) {
        n = q.value(0).toLongLong();
        ++rows;
    }
    q.finish();
    if (rows != 1)
        throw DbError(QStringLiteral("Não foi possível numerar o pedido: a tabela de configuração está vazia"));
    tx.commit();
    return format(n);
}

} // namespace vesk::OrderNumber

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
    const int changed = Sql::execCount(db, QStringLiteral(
        "UPDATE TPD_SISTEM SET SIS_SEQPED = COALESCE(SIS_SEQPED, 0) + 1 WHERE SIS_CODIGO = 1"));
    if (changed != 1)
        throw DbError(QStringLiteral("Não foi possível numerar o pedido: a tabela de configuração está vazia"));
    const qint64 n = Sql::scalar(db, QStringLiteral("SELECT SIS_SEQPED FROM TPD_SISTEM WHERE SIS_CODIGO = 1")).toLongLong();
    tx.commit();
    return format(n);
}

} // namespace vesk::OrderNumber

// vesk-batch close / close-all: the automatic closing without a screen.
// Each order's outcome (state, orders split off, notices, or the error that
// kept it open) is printed as JSON. The exit code is 0 when every order
// closed, 2 when some did not (an order already closed, by this station or
// another, is one that did not), 1 when the run could not start.
#include "BatchCommands.h"

#include "common/Interaction.h"
#include "common/Sql.h"
#include "common/VeskError.h"
#include "database/DatabaseSchema.h"
#include "database/UGlobal.h"
#include "orders/UDmPedido.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>

#include <cstdio>
#include <optional>

using namespace vesk;
using namespace vesk::batch;

namespace {

const char *CloseUsage = "close BANCO PEDIDO... [--rapido]";
const char *CloseAllUsage = "close-all [BANCO] [--loja CÓDIGO] [--rapido]";

QJsonObject refused(const QSqlDatabase &db, const QString &number, const QString &message)
{
    QVariant stored;
    try {
        stored = Sql::scalar(db, QStringLiteral("SELECT PED_STATUS FROM TPD_PEDIDO WHERE PED_PEDPAL = ?"), {number});
    } catch (const VeskError &) {
    }
    return {{QStringLiteral("PED_PEDPAL"), number},
            {QStringLiteral("resultado"), QStringLiteral("Erro: ") + message},
            {QStringLiteral("erro"), message},
            {QStringLiteral("PED_STATUS"), stored.isValid() ? stored.toString() : QString()},
            {QStringLiteral("separou"), false},
            {QStringLiteral("pedidos_separados"), QJsonArray()},
            {QStringLiteral("avisos"), QJsonArray()}};
}

QJsonObject closeOne(TdmPedido &engine, const QString &number, bool fast)
{
    QJsonObject o{{QStringLiteral("PED_PEDPAL"), number}};
    CloseOutcome out;
    try {
        o.insert(QStringLiteral("resultado"), engine.CloseOrderAutomatically(number, fast, &out));
    } catch (const VeskError &e) {
        o.insert(QStringLiteral("resultado"), QStringLiteral("Erro: ") + e.message());
        o.insert(QStringLiteral("erro"), e.message());
    }
    o.insert(QStringLiteral("PED_STATUS"), engine.hasOrder() && engine.qryPedido.PED_PEDPAL == number
                                               ? engine.qryPedido.PED_STATUS : out.status);
    o.insert(QStringLiteral("separou"), !out.splitOrders.isEmpty());
    o.insert(QStringLiteral("pedidos_separados"), QJsonArray::fromStringList(out.splitOrders));
    QStringList notices = out.notices;
    while (!notices.isEmpty() && notices.last().isEmpty())
        notices.removeLast();
    o.insert(QStringLiteral("avisos"), QJsonArray::fromStringList(notices));
    return o;
}

// The orders the automatic closing takes: open or read from a file, and
// not kit orders (no kit is NULL or the 0 the program stores).
QStringList openOrders(const QSqlDatabase &db, const QString &store)
{
    QStringList numbers;
    QString sql = QStringLiteral(
        "SELECT PED_PEDPAL FROM TPD_PEDIDO WHERE PED_STATUS IN ('0', '1') "
        "AND (PED_KCB_IDENTI IS NULL OR PED_KCB_IDENTI = 0)");
    QVariantList values;
    if (!store.isEmpty()) {
        sql += QStringLiteral(" AND PED_CLI_IDENTI IN (SELECT CLI_IDENTI FROM TPD_CLIENT WHERE CLI_CODEXT = ?)");
        values << store;
    }
    QSqlQuery q = Sql::exec(db, sql + QStringLiteral(" ORDER BY PED_PEDPAL"), values);
    while (q.next())
        numbers << q.value(0).toString();
    return numbers;
}

int runClose(const QString &path, const QStringList &requested, bool all, const QString &store, bool fast)
{
    if (!QFileInfo::exists(path))
        return fail(QStringLiteral("banco de dados não encontrado: %1").arg(path));
    const QString name = QStringLiteral("close-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    int rc = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(lockWaitOption());
        if (!db.open() || !DatabaseSchema::hasApplicationId(db))
            return fail(QStringLiteral("não é um banco de dados do Vesk: %1").arg(path));
        try {
            // Closing writes: a database of another version, or one damaged
            // in the middle, is refused before anything is read or written.
            DatabaseSchema::checkVersion(db);
            const QString found = DatabaseSchema::damage(db);
            if (!found.isEmpty())
                throw VeskError(DatabaseSchema::damageMessage(found));
            HeadlessInteraction ui;
            ui.quiet = true;
            TGlobal global;
            global.load(db, ui);
            // Whoever runs the tool on the database file holds it as its
            // administrator does: the engine closes automatically for
            // administrators only.
            global.UserType = QStringLiteral("0");
            // Closing reprices every item; on outdated data the engine would
            // refuse each change and close orders at their old prices.
            if (!global.isDataUpToDate())
                throw VeskError(QStringLiteral("Base de dados desatualizada, faça atualização da base para editar o pedido."));
            const QStringList numbers = all ? openOrders(db, store) : requested;
            // The engine (which loads the rules) is made only for an order
            // that may close: a run refused on its input writes nothing.
            std::optional<TdmPedido> engine;
            QJsonArray orders;
            for (const QString &number : numbers) {
                QJsonObject one;
                try {
                    // Read before the engine; the closing reads it again
                    // under the write lock, as another run may be closing
                    // the same orders.
                    TdmPedido::CheckClosable(db, number);
                    if (!engine)
                        engine.emplace(db, global, ui);
                    one = closeOne(*engine, number, fast);
                } catch (const VeskError &e) {
                    one = refused(db, number, e.message());
                }
                if (one.contains(QStringLiteral("erro")))
                    rc = 2;
                orders.append(one);
            }
            const QJsonObject out{{QStringLiteral("pedidos"), orders}, {QStringLiteral("rapido"), fast}};
            std::fputs(QJsonDocument(out).toJson(QJsonDocument::Indented).constData(), stdout);
        } catch (const VeskError &e) {
            // Another station holding the database past the wait is said
            // in words, not as the statement that met the lock.
            rc = fail(Sql::isBusy(e) ? QStringLiteral("O banco de dados está ocupado por outra estação (tempo de espera "
                                                      "esgotado). Nenhum pedido foi fechado; tente de novo.")
                                     : e.message());
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return rc;
}

const BatchCommand close("close", CloseUsage, [](const QStringList &args) {
    const Options o(args, {}, {QStringLiteral("rapido")});
    if (!o.ok())
        return fail(o.error());
    if (o.positional().size() < 2)
        return fail(QStringLiteral("uso: vesk-batch %1").arg(QString::fromUtf8(CloseUsage)));
    return runClose(o.positional().first(), o.positional().mid(1), false, {}, o.has(QStringLiteral("rapido")));
});

const BatchCommand closeAll("close-all", CloseAllUsage, [](const QStringList &args) {
    const Options o(args, {QStringLiteral("loja")}, {QStringLiteral("rapido")});
    if (!o.ok())
        return fail(o.error());
    if (o.positional().size() > 1)
        return fail(QStringLiteral("uso: vesk-batch %1").arg(QString::fromUtf8(CloseAllUsage)));
    return runClose(databaseArgument(o), {}, true, o.value(QStringLiteral("loja")), o.has(QStringLiteral("rapido")));
});

} // namespace

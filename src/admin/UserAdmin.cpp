/*
 * Reads and writes the TPD_USUARI table for the users screen, leaving the support user aside. List
 * and UserTypes feed the screen. CheckCode and CheckPassword return the message to show, empty
 * when valid, and Save runs the same checks again before writing, so the screen and the save apply
 * the same rules. Save inserts or updates inside one Sql::Transaction, hashes a new password with
 * UserPassword::hash and leaves the default mark on one row only. Delete and ToggleActive are
 * single statements that skip the support user without error.
 */
#include "UserAdmin.h"

#include "common/DbDateTime.h"
#include "common/Sql.h"
#include "common/VeskError.h"
#include "app/UserPassword.h"

#include <QSqlQuery>

namespace vesk::UserAdmin {

std::vector<UserRow> List(const QSqlDatabase &db)
{
    // With the support user excluded here, the screen can never select it for editing.
    QSqlQuery q = Sql::exec(db,
                            QStringLiteral("select USU_IDENTI, USU_DESCRI, USU_CODACE, USU_TIPACE, USU_STATUS, "
                                           "USU_PADRAO, USU_LEMBRA, USU_DICSEN, USU_SENACE from TPD_USUARI "
                                           "where USU_IDENTI <> ? order by USU_DESCRI, USU_IDENTI"),
                            {SupportUserId});
    std::vector<UserRow> out;
    while (q.next()) {
        UserRow u;
        u.USU_IDENTI = q.value(0).toInt();
        u.USU_DESCRI = q.value(1).toString();
        u.USU_CODACE = q.value(2).toString();
        u.USU_TIPACE = q.value(3).toString();
        u.USU_STATUS = q.value(4).toString();
        u.USU_PADRAO = q.value(5).toString();
        u.USU_LEMBRA = q.value(6).toString();
        u.USU_DICSEN = q.value(7).toString();
        // Only the fact that a digest is stored is kept; the digest itself stays in the query.
        u.hasPassword = !q.value(8).toString().isEmpty();
        out.push_back(u);
    }
    return out;
}

std::vector<std::pair<QString, QString>> UserTypes(const QSqlDatabase &db)
{
    QSqlQuery q = Sql::exec(db, QStringLiteral("select DPA_IDENTI, DPA_DESRED from TPD_DETPAR "
                                               "where CPA_CPA_IDENTI = 'USU_TIPACE' order by DPA_IDENTI"));
    std::vector<std::pair<QString, QString>> out;
    while (q.next())
        out.emplace_back(q.value(0).toString(), q.value(1).toString());
    return out;
}

QString CheckCode(const QSqlDatabase &db, int selfId, const QString &code)
{
    // A blank or whitespace-only code is refused before any query runs.
    if (code.trimmed().isEmpty())
        return QStringLiteral("Valor inválido para código de acesso, redigite");
    try {
        // Any other user's row with the same code makes the code taken; selfId keeps the user
        // being edited from matching itself.
        const QVariant other = Sql::scalar(
            db, QStringLiteral("select USU_IDENTI from TPD_USUARI where USU_CODACE = ? and USU_IDENTI <> ?"),
            {code, selfId});
        if (other.isValid())
            return QStringLiteral("Código de acesso já utilizado por outro usuário, redigite");
    } catch (const VeskError &) {
        return QStringLiteral("Erro ao conferir código de acesso, redigite");
    }
    return QString();
}

QString CheckPassword(const QString &password)
{
    if (password.trimmed().isEmpty())
        return QStringLiteral("Valor inválido para senha, redigite");
    return QString();
}

void Save(const QSqlDatabase &db, UserRow &user, const QString &password, int changedBy, const QDateTime &now)
{
    // The support user is refused even if a row with its identity is passed in.
    if (user.USU_IDENTI == SupportUserId)
        throw VeskError(QStringLiteral("Valor inválido"));
    // An empty password keeps the stored digest only for a saved user that already has one.
    // Example: user 5 with hasPassword true and "" keeps its digest, while a new user with ""
    // fails CheckPassword below.
    const bool keepPassword = password.isEmpty() && user.USU_IDENTI != 0 && user.hasPassword;
    if (user.USU_DESCRI.trimmed().isEmpty() || !CheckCode(db, user.USU_IDENTI, user.USU_CODACE).isEmpty()
        || (!keepPassword && !CheckPassword(password).isEmpty())) {
        throw VeskError(QStringLiteral("Valor inválido"));
    }
    // Only users of type "0" can be the default user.
    if (user.USU_TIPACE.trimmed() != QLatin1String("0") || user.USU_PADRAO.isEmpty())
        user.USU_PADRAO = QStringLiteral("0");
    if (user.USU_LEMBRA.isEmpty())
        user.USU_LEMBRA = QStringLiteral("0");

    Sql::Transaction tx(db);
    const QString changedAt = DbDateTime::toText(now);
    if (user.USU_IDENTI == 0) {
        // The next identity is the highest plus one, read inside the transaction; identities 1, 2
        // and 7 give 8, and an empty table gives 1.
        user.USU_IDENTI = Sql::scalar(db, QStringLiteral("select 1 + coalesce(max(USU_IDENTI), 0) from TPD_USUARI")).toInt();
        user.USU_STATUS = QStringLiteral("0");
        Sql::exec(db,
                  QStringLiteral("insert into TPD_USUARI (USU_IDENTI, USU_DESCRI, USU_CODACE, USU_SENACE, USU_TIPACE, "
                                 "USU_STATUS, USU_PADRAO, USU_LEMBRA, USU_DICSEN, USU_USUALT, USU_DATALT) "
                                 "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                  {user.USU_IDENTI, user.USU_DESCRI, user.USU_CODACE, UserPassword::hash(password), user.USU_TIPACE,
                   user.USU_STATUS, user.USU_PADRAO, user.USU_LEMBRA, user.USU_DICSEN, changedBy, changedAt});
    } else {
        Sql::exec(db,
                  QStringLiteral("update TPD_USUARI set USU_DESCRI = ?, USU_CODACE = ?, USU_TIPACE = ?, USU_PADRAO = ?, "
                                 "USU_LEMBRA = ?, USU_DICSEN = ?, USU_USUALT = ?, USU_DATALT = ? where USU_IDENTI = ?"),
                  {user.USU_DESCRI, user.USU_CODACE, user.USU_TIPACE, user.USU_PADRAO, user.USU_LEMBRA, user.USU_DICSEN,
                   changedBy, changedAt, user.USU_IDENTI});
        // The password column is written only when a new password was typed; otherwise the stored
        // digest stays untouched.
        if (!keepPassword) {
            Sql::exec(db, QStringLiteral("update TPD_USUARI set USU_SENACE = ? where USU_IDENTI = ?"),
                      {UserPassword::hash(password), user.USU_IDENTI});
        }
    }
    // At most one default user: the mark moves, in the same transaction.
    if (user.USU_PADRAO == QLatin1String("1")) {
        // Runs after this row is written and excludes it, so the row just saved is left as the
        // only default.
        Sql::exec(db, QStringLiteral("update TPD_USUARI set USU_PADRAO = '0' where USU_IDENTI <> ?"), {user.USU_IDENTI});
    }
    // Every branch above leaves a digest stored for this row, so a later Save with an empty
    // password keeps it.
    user.hasPassword = true;
    tx.commit();
}

void Delete(const QSqlDatabase &db, int id)
{
    if (id == SupportUserId)
        return;
    Sql::exec(db, QStringLiteral("delete from TPD_USUARI where USU_IDENTI = ?"), {id});
}

void ToggleActive(const QSqlDatabase &db, int id, int changedBy, const QDateTime &now)
{
    if (id == SupportUserId)
        return;
    // The case expression turns "0" into "1" and any other status, "1" included, into "0", in one
    // statement.
    Sql::exec(db,
              QStringLiteral("update TPD_USUARI set USU_STATUS = case when USU_STATUS = '0' then '1' else '0' end, "
                             "USU_USUALT = ?, USU_DATALT = ? where USU_IDENTI = ?"),
              {changedBy, DbDateTime::toText(now), id});
}

} // namespace vesk::UserAdmin

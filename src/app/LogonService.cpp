/*
 * Looks up users in TPD_USUARI and decides logons, with every user query sharing one column list
 * that readUser turns into a UserRecord. checkPassword ends in one of four results. Refused is
 * given when the table is empty, the password does not match, or a VeskError is caught and shown.
 * Locked is given for an administrator without a password. A user without a password sets one
 * after confirming it, and a matching stored password whose form needs upgrading is stored again
 * as a fresh digest. replacePlainPasswords computes all digests before opening its transaction.
 */
#include "LogonService.h"

#include "UserPassword.h"
#include "common/DbDateTime.h"
#include "common/Interaction.h"
#include "common/Sql.h"
#include "common/VeskError.h"
#include "database/UGlobal.h"

#include <QSqlQuery>

#include <utility>
#include <vector>

namespace vesk {

namespace {

// The column order here fixes the indexes 0 to 8 that readUser reads. The trailing space lets each
// caller append its WHERE clause directly.
const QString kUserSelect = QStringLiteral(
    "SELECT USU_IDENTI, USU_DESCRI, USU_CODACE, USU_SENACE, USU_TIPACE, USU_STATUS, USU_PADRAO, "
    "USU_LEMBRA, USU_DICSEN FROM TPD_USUARI ");

UserRecord readUser(const QSqlQuery &q)
{
    UserRecord u;
    u.USU_IDENTI = q.value(0).toInt();
    u.USU_DESCRI = q.value(1).toString();
    u.USU_CODACE = q.value(2).toString();
    u.USU_SENACE = q.value(3).toString();
    u.USU_TIPACE = q.value(4).toString();
    u.USU_STATUS = q.value(5).toString();
    u.USU_PADRAO = q.value(6).toString();
    u.USU_LEMBRA = q.value(7).toString();
    u.USU_DICSEN = q.value(8).toString();
    return u;
}

} // namespace

bool UserRecord::isAdministrator() const
{
    bool ok = false;
    // Only a type that parses as a number counts: "0" or "-1" give true, "2" gives false, and ""
    // or "A" fail to parse and give false.
    const int type = USU_TIPACE.trimmed().toInt(&ok);
    return ok && type <= 0;
}

const QString LogonService::LockedMessage = QStringLiteral(
    "Usuário administrador sem senha cadastrada: acesso não permitido. A senha é definida no cadastro de usuários "
    "(a do suporte, por vesk-batch set-support-password).");

LogonService::LogonService(QSqlDatabase db) : m_db(std::move(db)) {}

bool LogonService::usersEmpty() const
{
    return Sql::scalar(m_db, QStringLiteral("SELECT COUNT(*) FROM TPD_USUARI")).toInt() == 0;
}

int LogonService::replacePlainPasswords()
{
    std::vector<std::pair<int, QString>> plain;
    QSqlQuery q = Sql::exec(m_db, QStringLiteral("SELECT USU_IDENTI, USU_SENACE FROM TPD_USUARI WHERE USU_SENACE IS NOT NULL"));
    while (q.next()) {
        const QString stored = q.value(1).toString();
        // Blank values and values UserPassword already recognises as digests are skipped, so
        // running this twice replaces nothing the second time.
        if (!stored.trimmed().isEmpty() && !UserPassword::isHashed(stored))
            plain.emplace_back(q.value(0).toInt(), stored);
    }
    if (plain.empty())
        return 0;
    // The digests take a while: computed before the lock is taken.
    std::vector<QString> digests;
    for (const auto &user : plain)
        digests.push_back(UserPassword::hash(user.second));
    int replaced = 0;
    Sql::Transaction tx(m_db);
    for (size_t i = 0; i < plain.size(); ++i)
        replaced += Sql::execCount(m_db, QStringLiteral("UPDATE TPD_USUARI SET USU_SENACE = ? WHERE USU_IDENTI = ? AND USU_SENACE = ?"),
                                   {digests[i], plain[i].first, plain[i].second});
    tx.commit();
    return replaced;
}

std::optional<UserRecord> LogonService::defaultUser() const
{
    // Ordering by identity makes the lowest-numbered user win when several are marked default.
    QSqlQuery q = Sql::exec(m_db, kUserSelect + QStringLiteral("WHERE USU_PADRAO = '1' ORDER BY USU_IDENTI"));
    if (q.next())
        return readUser(q);
    return std::nullopt;
}

std::optional<UserRecord> LogonService::findByCode(const QString &code) const
{
    // The code is upper-cased before comparison, so a stored code holding lower-case letters never
    // matches.
    QSqlQuery q = Sql::exec(m_db, kUserSelect + QStringLiteral("WHERE USU_CODACE = ? ORDER BY USU_IDENTI"),
                            {code.toUpper()});
    if (q.next())
        return readUser(q);
    return std::nullopt;
}

std::vector<UserRecord> LogonService::pickList() const
{
    std::vector<UserRecord> users;
    QSqlQuery q = Sql::exec(m_db, kUserSelect + QStringLiteral(
        "WHERE USU_STATUS = '0' AND USU_IDENTI <> ? ORDER BY USU_DESCRI"), {SupportUserId});
    while (q.next())
        users.push_back(readUser(q));
    return users;
}

LogonService::Check LogonService::checkPassword(const UserRecord &user, const QString &typed,
                                                const std::function<std::optional<QString>()> &confirm,
                                                Interaction &ui)
{
    try {
        // An empty users table refuses every check, whatever the record passed in holds.
        if (usersEmpty())
            return Check::Refused;
        if (!user.hasPassword()) {
            if (user.isAdministrator())
                return Check::Locked;
            // A missing confirm callback is treated like a cancelled confirmation.
            const std::optional<QString> again = confirm ? confirm() : std::nullopt;
            if (!again || *again != typed) {
                ui.warning(QStringLiteral("Sua senha não foi confirmada"));
                return Check::NotConfirmed;
            }
            storePassword(user.USU_IDENTI, typed);
            return Check::Accepted;
        }
        if (!UserPassword::matches(user.USU_SENACE, typed))
            return Check::Refused;
        // The upgrade runs only after a successful match, so the typed text is known to be the
        // right password before it is stored again.
        if (UserPassword::needsUpgrade(user.USU_SENACE))
            storePassword(user.USU_IDENTI, typed);
        return Check::Accepted;
    } catch (const VeskError &e) {
        ui.error(e.message());
        return Check::Refused;
    }
}

void LogonService::storePassword(int userId, const QString &password)
{
    Sql::exec(m_db, QStringLiteral("UPDATE TPD_USUARI SET USU_SENACE = ? WHERE USU_IDENTI = ?"),
              {UserPassword::hash(password), userId});
}

void LogonService::applyLogon(TGlobal &global, const UserRecord &user)
{
    global.UserId = user.USU_IDENTI;
    global.UserType = user.USU_TIPACE;
    global.UserName = user.USU_DESCRI;
}

} // namespace vesk

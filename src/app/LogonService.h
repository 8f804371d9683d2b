#pragma once

#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace vesk {

class Interaction;
class TGlobal;

/// A row of `TPD_USUARI` as the logon reads it.
struct UserRecord {
    int USU_IDENTI = 0;
    QString USU_DESCRI;
    QString USU_CODACE;
    QString USU_SENACE;
    QString USU_TIPACE;
    QString USU_STATUS;
    QString USU_PADRAO;
    QString USU_LEMBRA;
    QString USU_DICSEN;

    bool isInactive() const { return USU_STATUS == QLatin1String("1"); }
    bool remembers() const { return USU_LEMBRA == QLatin1String("1"); }
    bool hasPassword() const { return !USU_SENACE.trimmed().isEmpty(); }
    /// Type "0" (or below): every function of the program.
    bool isAdministrator() const;
};

/// The logon rules without the dialog: the default user, looking up a code
/// and checking a password. The dialog "Validação de Acesso" and RunLogon
/// drive it; the support user comes from SupportAccount.
class LogonService {
public:
    /// Locked: an administrator without a password, who may not log on
    /// (nor choose a password at the logon, which anybody could do first).
    enum class Check { Accepted, Refused, NotConfirmed, Locked };

    static constexpr int SupportUserId = 1;

    explicit LogonService(QSqlDatabase db);

    bool usersEmpty() const;
    /// Replaces every password still stored as typed (demo data or an older
    /// installation; a user logged on by the remember option never types it)
    /// by its digest. Returns how many were replaced; a value changed
    /// meanwhile by another station is left to it.
    int replacePlainPasswords();
    /// The first user marked default, if any.
    std::optional<UserRecord> defaultUser() const;
    /// Exact, upper-case match on the access code, among all users.
    std::optional<UserRecord> findByCode(const QString &code) const;
    /// Active users other than the support user, by name (the pick list).
    std::vector<UserRecord> pickList() const;

    /// The password check of the dialog. A user without a password sets it
    /// now: `confirm` asks for it again (nullopt: cancelled); a different or
    /// cancelled confirmation shows "Sua senha não foi confirmada"; an
    /// administrator without one is locked out. A plain stored password
    /// that matches is replaced by its digest.
    Check checkPassword(const UserRecord &user, const QString &typed,
                        const std::function<std::optional<QString>()> &confirm, Interaction &ui);

    /// Stores a new password for a user, as a digest.
    void storePassword(int userId, const QString &password);

    /// The logon record: the three fields later screens read.
    static void applyLogon(TGlobal &global, const UserRecord &user);

    static const QString LockedMessage;

private:
    QSqlDatabase m_db;
};

} // namespace vesk

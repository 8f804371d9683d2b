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
};

/// The logon rules without the dialog: the built-in support user, the
/// default user, looking up a code and checking a password. The dialog
/// "Validação de Acesso" and RunLogon drive it.
class LogonService {
public:
    enum class Check { Accepted, Refused, NotConfirmed };

    static constexpr int SupportUserId = 1;

    /// `supportPassword` is the shipped setting for the support user; empty
    /// leaves that user without a password, to be set at its first logon.
    LogonService(QSqlDatabase db, QString supportPassword);

    bool usersEmpty() const;
    /// Creates the support user when the table is empty; failures are
    /// ignored (the dialog then finds nobody).
    void ensureSupportUser();
    /// The first user marked default, if any.
    std::optional<UserRecord> defaultUser() const;
    /// Exact, upper-case match on the access code, among all users.
    std::optional<UserRecord> findByCode(const QString &code) const;
    /// Active users other than the support user, by name (the pick list).
    std::vector<UserRecord> pickList() const;

    /// The password check of the dialog. A user without a password sets it
    /// now: `confirm` asks for it again (nullopt: cancelled); a different or
    /// cancelled confirmation shows "Sua senha não foi confirmada". A plain
    /// stored password that matches is replaced by its digest.
    Check checkPassword(const UserRecord &user, const QString &typed,
                        const std::function<std::optional<QString>()> &confirm, Interaction &ui);

    /// Stores a new password for a user, as a digest.
    void storePassword(int userId, const QString &password);

    /// The logon record: the three fields later screens read.
    static void applyLogon(TGlobal &global, const UserRecord &user);

private:
    QSqlDatabase m_db;
    QString m_supportPassword;
};

} // namespace vesk

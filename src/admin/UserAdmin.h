#pragma once

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

#include <utility>
#include <vector>

namespace vesk {

/// A user as the users screen edits it. The stored password is a digest:
/// the screen never shows it; a new password is typed in clear and hashed
/// when saved.
struct UserRow {
    int USU_IDENTI = 0; // 0: not saved yet
    QString USU_DESCRI;
    QString USU_CODACE;
    QString USU_TIPACE;
    QString USU_STATUS;
    QString USU_PADRAO = QStringLiteral("0");
    QString USU_LEMBRA = QStringLiteral("0");
    QString USU_DICSEN;
    bool hasPassword = false;
};

/// The users of the program (the support user, identity 1, is never
/// listed nor changed here): unique access codes, at most one default user
/// and only among users of type "0". Passwords need not differ between
/// users: telling whoever edits users that a typed password is someone
/// else's would give that password away.
namespace UserAdmin {

constexpr int SupportUserId = 1;

std::vector<UserRow> List(const QSqlDatabase &db);
/// The user types (code, name) of the parameter group "USU_TIPACE".
std::vector<std::pair<QString, QString>> UserTypes(const QSqlDatabase &db);

/// An empty text when the access code may be used by user `selfId`,
/// otherwise the message to show.
QString CheckCode(const QSqlDatabase &db, int selfId, const QString &code);
/// The same for a password typed in clear: it must not be blank.
QString CheckPassword(const QString &password);

/// Saves a user (a new one when USU_IDENTI is 0, which then gets the next
/// identity and status "0"). `password` is the new password in clear, empty
/// to keep the stored one. The default mark moves to this user when it is
/// set. Throws VeskError "Valor inválido" when a rule fails.
void Save(const QSqlDatabase &db, UserRow &user, const QString &password, int changedBy, const QDateTime &now);
void Delete(const QSqlDatabase &db, int id);
/// Active users get status "1", inactive ones "0".
void ToggleActive(const QSqlDatabase &db, int id, int changedBy, const QDateTime &now);

} // namespace UserAdmin
} // namespace vesk

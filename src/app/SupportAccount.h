#pragma once

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

namespace vesk {

/// The built-in support user (identity 1, access code "TESSALO", type "0").
/// No two installations share its password: it is set per installation
/// (`vesk-batch create-db` or `set-support-password`), or generated at the
/// first start and written once into the installation folder, readable
/// only by whoever holds that folder. The program never ships one.
namespace SupportAccount {

constexpr int UserId = 1;
inline const QString AccessCode = QStringLiteral("TESSALO");
/// The file beside the program that shows a generated password; it is
/// removed when the support user first logs on.
inline const QString NoticeFileName = QStringLiteral("SENHA_SUPORTE.TXT");

/// Ten characters the logon's password field takes (upper-case letters and
/// digits, without the look-alikes 0/O and 1/I), from the system's
/// cryptographic generator.
QString generatePassword();

/// The password as the logon dialog would type it (upper case), or a
/// VeskError saying why the dialog could never type it: empty or blank,
/// longer than ten characters, or holding characters other than printable
/// ASCII.
QString typedForm(const QString &password);

/// Gives the support user `password` (a digest is stored), creating the
/// user when missing; one write transaction. Throws VeskError, also for the
/// password all installations once shared.
void setPassword(const QSqlDatabase &db, const QString &password, const QDateTime &now);

/// At start: when the users table is empty, or the support user has no
/// password or still the one all installations once shared, generates one, writes the notice into `installationDir` and
/// stores its digest; the notice is not left behind when the store fails.
/// Returns the notice's path when a password was generated, else empty.
/// Throws VeskError.
QString ensureAtStart(const QSqlDatabase &db, const QString &installationDir, const QDateTime &now);

/// Removes the notice (the support user has logged on).
void forgetNotice(const QString &installationDir);

} // namespace SupportAccount
} // namespace vesk

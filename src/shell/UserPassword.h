#pragma once

#include <QString>

namespace vesk {

/// How user passwords are kept in `USU_SENACE`: salted PBKDF2 digests,
/// "PBKDF2$<iterations>$<salt>$<digest>" (base64), never the text itself.
/// Values written by older installations are plain text; they still match
/// and are replaced by a digest at the user's next successful logon.
namespace UserPassword {

QString hash(const QString &password);
bool isHashed(const QString &stored);
/// Exact comparison: "ABC " never matches "ABC".
bool matches(const QString &stored, const QString &typed);

} // namespace UserPassword
} // namespace vesk

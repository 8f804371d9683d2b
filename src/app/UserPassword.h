#pragma once

#include <QString>

namespace vesk {

/// How user passwords are kept in `USU_SENACE`: salted PBKDF2 digests,
/// "PBKDF2$<iterations>$<salt>$<digest>" (base64), never the text itself.
/// Values written by older installations are plain text (or digests of
/// fewer rounds); they still match and are replaced by a current digest at
/// the user's next successful logon. Comparisons take constant time.
namespace UserPassword {

/// PBKDF2-HMAC-SHA256 rounds of a new digest (current guidance).
constexpr int kIterations = 600'000;

QString hash(const QString &password);
/// A digest with a given salt (16 bytes or more): for data that must come
/// out the same on every run, such as the demonstration users.
QString hash(const QString &password, const QByteArray &salt);
bool isHashed(const QString &stored);
/// A clear-text value, or a digest of fewer rounds than today's: replaced
/// at the user's next successful logon.
bool needsUpgrade(const QString &stored);
/// Exact comparison: "ABC " never matches "ABC".
bool matches(const QString &stored, const QString &typed);

} // namespace UserPassword
} // namespace vesk

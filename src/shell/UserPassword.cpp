/*
 * Keeps user passwords as salted PBKDF2-SHA256 digests in four '$'-separated fields: scheme,
 * iterations, base64 salt and base64 32-byte digest. matches reads the iterations and salt from
 * the stored value and derives again. Values not in that form are compared as plain text.
 */
#include "UserPassword.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

namespace vesk::UserPassword {

namespace {

const QString kScheme = QStringLiteral("PBKDF2");
constexpr int kIterations = 60000;
constexpr int kDigestLength = 32;

QByteArray derive(const QString &password, const QByteArray &salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, iterations,
                                              kDigestLength);
}

bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    // Every byte pair is XORed into one accumulator with no early exit, so the time taken does not
    // depend on where a difference lies.
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

} // namespace

QString hash(const QString &password)
{
    QByteArray salt(16, Qt::Uninitialized);
    // Each call draws a new 16-byte salt, filled as four 32-bit words from the system generator.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()), salt.size() / 4);
    return QStringList{kScheme, QString::number(kIterations), QString::fromLatin1(salt.toBase64()),
                       QString::fromLatin1(derive(password, salt, kIterations).toBase64())}
        .join(u'$');
}

bool isHashed(const QString &stored)
{
    return stored.startsWith(kScheme + u'$') && stored.count(u'$') == 3;
}

bool matches(const QString &stored, const QString &typed)
{
    // An empty stored value matches nothing, not even an empty typed password.
    if (!isHashed(stored))
        return !stored.isEmpty() && stored == typed;
    const QStringList parts = stored.split(u'$');
    bool ok = false;
    const int iterations = parts.at(1).toInt(&ok);
    // A count that is not a number, or is zero or negative, makes the value match nothing.
    if (!ok || iterations <= 0)
        return false;
    const QByteArray salt = QByteArray::fromBase64(parts.at(2).toLatin1());
    const QByteArray digest = QByteArray::fromBase64(parts.at(3).toLatin1());
    return sameBytes(derive(typed, salt, iterations), digest);
}

} // namespace vesk::UserPassword

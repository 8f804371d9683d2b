#include "UserPassword.h"

#include <QRandomGenerator>
#include <QStringList>

#include <openssl/crypto.h>
#include <openssl/evp.h>

namespace vesk::UserPassword {

namespace {

const QString kScheme = QStringLiteral("PBKDF2");
constexpr int kDigestLength = 32;
// A stored value is data: a count beyond any sane setting would hold the
// logon for hours, so it simply does not match.
constexpr int kMaxIterations = 20'000'000;

// The crypto library's PBKDF2: several times faster than a generic HMAC
// loop, which is what lets the count follow current guidance and still
// keep a logon short.
QByteArray derive(const QString &password, const QByteArray &salt, int iterations)
{
    const QByteArray utf8 = password.toUtf8();
    QByteArray out(kDigestLength, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(utf8.constData(), int(utf8.size()), reinterpret_cast<const unsigned char *>(salt.constData()),
                          int(salt.size()), iterations, EVP_sha256(), kDigestLength,
                          reinterpret_cast<unsigned char *>(out.data()))
        != 1)
        return {};
    return out;
}

// Constant time for equal lengths; the length of a digest is no secret,
// and a clear-text value is compared through digests of both sides.
bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    return a.size() == b.size() && !a.isEmpty() && CRYPTO_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

int storedIterations(const QString &stored)
{
    bool ok = false;
    const int n = stored.section(u'$', 1, 1).toInt(&ok);
    return ok ? n : 0;
}

} // namespace

QString hash(const QString &password)
{
    QByteArray salt(16, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()), salt.size() / 4);
    return hash(password, salt);
}

QString hash(const QString &password, const QByteArray &salt)
{
    return QStringList{kScheme, QString::number(kIterations), QString::fromLatin1(salt.toBase64()),
                       QString::fromLatin1(derive(password, salt, kIterations).toBase64())}
        .join(u'$');
}

bool isHashed(const QString &stored)
{
    return stored.startsWith(kScheme + u'$') && stored.count(u'$') == 3;
}

bool needsUpgrade(const QString &stored)
{
    return !isHashed(stored) || storedIterations(stored) < kIterations;
}

bool matches(const QString &stored, const QString &typed)
{
    if (!isHashed(stored)) {
        // A clear-text value of an older installation: both sides go
        // through one round of the digest, so the comparison takes the same
        // time whatever their lengths.
        const QByteArray salt = QByteArrayLiteral("vesk-legacy");
        return !stored.isEmpty() && sameBytes(derive(stored, salt, 1), derive(typed, salt, 1));
    }
    const QStringList parts = stored.split(u'$');
    const int iterations = storedIterations(stored);
    if (iterations <= 0 || iterations > kMaxIterations)
        return false;
    const QByteArray salt = QByteArray::fromBase64(parts.at(2).toLatin1());
    const QByteArray digest = QByteArray::fromBase64(parts.at(3).toLatin1());
    return sameBytes(derive(typed, salt, iterations), digest);
}

} // namespace vesk::UserPassword

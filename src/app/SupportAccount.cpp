#include "SupportAccount.h"

#include "UserPassword.h"
#include "common/DbDateTime.h"
#include "common/Sql.h"
#include "common/VeskError.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QSqlQuery>

namespace vesk::SupportAccount {

namespace {

constexpr int kMaxLength = 10; // the logon's password field
const QString kDescription = QStringLiteral("Tessalo Consultoria");

// The password every installation shared before each got its own. A
// support user that still has it is given a new one at start, as one
// without a password is. Never written anywhere.
const QString kRetiredSharedPassword = QStringLiteral("KEV1958");

// What the users table says of the support user: whether the table is
// empty, whether the support user exists and what it stores as password.
struct State {
    bool tableEmpty = true;
    bool exists = false;
    QString stored;

    bool operator==(const State &) const = default;
    bool hasPassword() const { return !stored.trimmed().isEmpty(); }
    // Checking for the retired password costs one digest: done only for a
    // support user that has a password.
    bool needsPassword() const
    {
        return tableEmpty || (exists && (!hasPassword() || UserPassword::matches(stored, kRetiredSharedPassword)));
    }
};

State readState(const QSqlDatabase &db)
{
    State s;
    s.tableEmpty = Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM TPD_USUARI")).toInt() == 0;
    QSqlQuery q = Sql::exec(db, QStringLiteral("SELECT USU_SENACE FROM TPD_USUARI WHERE USU_IDENTI = ?"), {UserId});
    if (q.next()) {
        s.exists = true;
        s.stored = q.value(0).toString();
    }
    return s;
}

void store(const QSqlDatabase &db, bool exists, const QString &digest, const QDateTime &now)
{
    if (exists) {
        Sql::exec(db, QStringLiteral("UPDATE TPD_USUARI SET USU_SENACE = ?, USU_DATALT = ?, USU_USUALT = ? "
                                     "WHERE USU_IDENTI = ?"),
                  {digest, DbDateTime::toText(now), UserId, UserId});
        return;
    }
    Sql::exec(db, QStringLiteral(
        "INSERT INTO TPD_USUARI (USU_IDENTI, USU_DESCRI, USU_CODACE, USU_TIPACE, USU_PADRAO, USU_LEMBRA, "
        "USU_STATUS, USU_DATALT, USU_USUALT, USU_SENACE) VALUES (?, ?, ?, '0', '0', '0', '0', ?, ?, ?)"),
        {UserId, kDescription, AccessCode, DbDateTime::toText(now), UserId, digest});
}

QString noticePath(const QString &installationDir)
{
    return QDir(installationDir).filePath(NoticeFileName);
}

// Readable by the folder's owner only, from the first byte on.
void writeNotice(const QString &path, const QString &password)
{
    const QString text = QStringLiteral(
        "Senha do usuário de suporte desta instalação\r\n"
        "\r\n"
        "Código de acesso: %1\r\n"
        "Senha: %2\r\n"
        "\r\n"
        "Guarde a senha em lugar seguro: este arquivo é apagado no primeiro acesso do suporte.\r\n")
        .arg(AccessCode, password);
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    QSaveFile file(path);
    bool ok = file.open(QIODevice::WriteOnly);
    if (ok)
        file.setPermissions(ownerOnly); // the temporary copy, before the password is in it
    // A notice cut short by a full disk would hide the password: the flush
    // is checked, which commit() alone does not do.
    ok = ok && file.write(text.toUtf8()) >= 0 && file.flush() && file.commit();
    if (!ok)
        throw VeskError(QStringLiteral("Não foi possível gravar a senha do suporte em %1: %2").arg(path, file.errorString()));
    QFile::setPermissions(path, ownerOnly);
}

} // namespace

QString generatePassword()
{
    static const QString alphabet = QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZ23456789");
    QString out;
    for (int i = 0; i < kMaxLength; ++i)
        out += alphabet.at(int(QRandomGenerator::system()->bounded(quint32(alphabet.size()))));
    return out;
}

QString typedForm(const QString &password)
{
    if (password.trimmed().isEmpty())
        throw VeskError(QStringLiteral("A senha não pode ficar em branco."));
    if (password.size() > kMaxLength)
        throw VeskError(QStringLiteral("A senha pode ter no máximo %1 caracteres.").arg(kMaxLength));
    for (const QChar c : password) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            throw VeskError(QStringLiteral("A senha só pode ter letras sem acento, algarismos e sinais do teclado."));
    }
    return password.toUpper();
}

void setPassword(const QSqlDatabase &db, const QString &password, const QDateTime &now)
{
    // The digest takes a while: computed before the lock is taken.
    const QString typed = typedForm(password);
    if (typed == kRetiredSharedPassword)
        throw VeskError(QStringLiteral("Esta senha foi a mesma em todas as instalações: escolha outra."));
    const QString digest = UserPassword::hash(typed);
    Sql::Transaction tx(db);
    store(db, readState(db).exists, digest, now);
    tx.commit();
}

QString ensureAtStart(const QSqlDatabase &db, const QString &installationDir, const QDateTime &now)
{
    const State before = readState(db);
    if (!before.needsPassword())
        return QString();
    const QString password = generatePassword();
    const QString digest = UserPassword::hash(password);
    const QString path = noticePath(installationDir);
    Sql::Transaction tx(db);
    // Another station may have done it meanwhile: then it is left to that
    // one (no digest is worked out while the lock is held).
    const State state = readState(db);
    if (state != before)
        return QString();
    store(db, state.exists, digest, now);
    writeNotice(path, password);
    try {
        tx.commit();
    } catch (...) {
        QFile::remove(path);
        throw;
    }
    return path;
}

void forgetNotice(const QString &installationDir)
{
    QFile::remove(noticePath(installationDir));
}

} // namespace vesk::SupportAccount

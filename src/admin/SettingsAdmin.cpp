/*
 * Reads and writes the single settings row in TPD_SISTEM and the stores in TPD_CONTRO for the
 * settings screen. Save normalises the folders, validates with Check, creates the row when the
 * table is empty and updates it in one transaction. SaveStore updates one store's reference code,
 * and Reinstall clears the distributor's data and resets the load markers. Database errors come
 * out as VeskError from Sql.
 */
#include "SettingsAdmin.h"

#include "common/DbDateTime.h"
#include "common/Sql.h"
#include "common/VeskError.h"

#include <QDir>
#include <QSqlQuery>

namespace vesk::SettingsAdmin {

SystemSettings Load(const QSqlDatabase &db)
{
    // The left join keeps the row when the installation type has no entry in TPD_DETPAR, and
    // TIPUSU is then empty. The select list's order must match the reads below.
    QSqlQuery q = Sql::exec(
        db, QStringLiteral("select s.SIS_DIRIMP, s.SIS_DIREXP, s.SIS_HISTOR, d.DPA_DESRED, s.SIS_EMPRES, s.SIS_QBRPSI, "
                           "s.SIS_QBINAT, s.SIS_QBRFOR, s.SIS_ENVFEC, s.SIS_WSURL1, s.SIS_WSURL2, s.SIS_CODACE, "
                           "s.SIS_SENACE, s.SIS_FTP, s.SIS_FTPUSR, s.SIS_FTPPAS from TPD_SISTEM s "
                           "left join TPD_DETPAR d on d.DPA_IDENTI = s.SIS_TIPUSU and d.CPA_CPA_IDENTI = 'SIS_TIPUSU'"));
    SystemSettings s;
    // With no row, the defaults are returned with exists false.
    if (!q.next())
        return s;
    int i = 0;
    // Reads column i as text and moves on, so the order of the assignments below follows the
    // select list.
    auto next = [&] { return q.value(i++).toString(); };
    s.exists = true;
    s.SIS_DIRIMP = next();
    s.SIS_DIREXP = next();
    // A null or non-numeric value gives 0.
    s.SIS_HISTOR = q.value(i++).toInt();
    s.TIPUSU = next();
    s.SIS_EMPRES = next();
    s.SIS_QBRPSI = next();
    s.SIS_QBINAT = next();
    s.SIS_QBRFOR = next();
    s.SIS_ENVFEC = next();
    s.SIS_WSURL1 = next();
    s.SIS_WSURL2 = next();
    s.SIS_CODACE = next();
    s.SIS_SENACE = next();
    s.SIS_FTP = next();
    s.SIS_FTPUSR = next();
    s.SIS_FTPPAS = next();
    return s;
}

QString folder(const QString &typed)
{
    QString f = typed.trimmed();
    if (f.isEmpty())
        return f;
    // For example, " C:\Dados " becomes "C:\Dados/"; a path that already ends with a separator is
    // kept as is, and a blank one stays empty.
    if (!f.endsWith(u'/') && !f.endsWith(u'\\'))
        f += u'/';
    return f;
}

std::optional<Problem> Check(const SystemSettings &s)
{
    // Checks run in the screen's order and stop at the first failure; text that is blank after
    // trimming counts as empty.
    if (s.SIS_HISTOR < 0 || s.SIS_HISTOR > 180)
        return Problem{Field::History, QStringLiteral("Dias do histórico tem que estar entre 0 e 180")};
    if (s.SIS_WSURL1.trimmed().isEmpty())
        return Problem{Field::Server, QStringLiteral("Url do servidor não pode ficar em branco")};
    if (s.SIS_CODACE.trimmed().isEmpty())
        return Problem{Field::User, QStringLiteral("Usuário não pode ficar em branco")};
    if (s.SIS_SENACE.trimmed().isEmpty())
        return Problem{Field::Password, QStringLiteral("Senha não pode ficar em branco")};
    return std::nullopt;
}

std::optional<Problem> Save(const QSqlDatabase &db, SystemSettings &s, const QDateTime &now)
{
    s.SIS_DIRIMP = folder(s.SIS_DIRIMP);
    s.SIS_DIREXP = folder(s.SIS_DIREXP);
    if (auto problem = Check(s))
        return problem;
    Sql::Transaction tx(db);
    // The update below has no where clause and writes every row, so inserting code 1 into an empty
    // table gives it a row to write.
    if (!Sql::scalar(db, QStringLiteral("select count(*) from TPD_SISTEM")).toInt())
        Sql::exec(db, QStringLiteral("insert into TPD_SISTEM (SIS_CODIGO) values (1)"));
    // The read-only fields (installation type, company, FTP server) belong
    // to the distributor and are not written here.
    Sql::exec(db,
              QStringLiteral("update TPD_SISTEM set SIS_DIRIMP = ?, SIS_DIREXP = ?, SIS_HISTOR = ?, SIS_QBRPSI = ?, "
                             "SIS_QBINAT = ?, SIS_QBRFOR = ?, SIS_ENVFEC = ?, SIS_WSURL1 = ?, SIS_WSURL2 = ?, "
                             "SIS_CODACE = ?, SIS_SENACE = ?, SIS_DATALT = ?"),
              {s.SIS_DIRIMP, s.SIS_DIREXP, s.SIS_HISTOR, s.SIS_QBRPSI, s.SIS_QBINAT, s.SIS_QBRFOR, s.SIS_ENVFEC,
               s.SIS_WSURL1.trimmed(), s.SIS_WSURL2.trimmed(), s.SIS_CODACE, s.SIS_SENACE, DbDateTime::toText(now)});
    tx.commit();
    s.exists = true;
    return std::nullopt;
}

std::vector<InstalledStore> Stores(const QSqlDatabase &db)
{
    QSqlQuery q = Sql::exec(db, QStringLiteral("select CTR_CODCLI, CTR_CGCCLI, CTR_NOMCLI, CTR_CODREF from TPD_CONTRO "
                                               "order by CTR_CODCLI"));
    std::vector<InstalledStore> out;
    while (q.next())
        out.push_back({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()});
    return out;
}

std::optional<Problem> SaveStore(const QSqlDatabase &db, const InstalledStore &store, const QDateTime &now)
{
    if (store.CTR_CODCLI.trimmed().isEmpty())
        return Problem{Field::StoreCode, QStringLiteral("Código não pode ficar em branco")};
    // Matches on the code and on the tax id, with null taken as empty, so a store without a tax id
    // is found by an empty string. Updating no row is not reported.
    Sql::exec(db,
              QStringLiteral("update TPD_CONTRO set CTR_CODREF = ?, CTR_DATALT = ? where CTR_CODCLI = ? "
                             "and coalesce(CTR_CGCCLI, '') = ?"),
              {store.CTR_CODREF.trimmed(), DbDateTime::toText(now), store.CTR_CODCLI,
               store.CTR_CGCCLI.isEmpty() ? QVariant(QStringLiteral("")) : QVariant(store.CTR_CGCCLI)});
    return std::nullopt;
}

void Reinstall(const QSqlDatabase &db)
{
    Sql::Transaction tx(db);
    // Both deletes and the reset below commit together with tx or not at all.
    Sql::exec(db, QStringLiteral("delete from TPD_CTRIMP"));
    Sql::exec(db, QStringLiteral("delete from TPD_CLIENT"));
    try {
        // An old settings row without these columns does not stop the reload.
        Sql::Transaction step(db);
        Sql::exec(db, QStringLiteral("update TPD_SISTEM set SIS_DATATU = NULL, SIS_STCARG = '0'"));
        step.commit();
    } catch (const VeskError &) {
    }
    tx.commit();
}

} // namespace vesk::SettingsAdmin

/*
 * Keeps per-user folder settings in the native settings store and reconciles them with the folders
 * the database holds. read loads the keys present, applyDatabaseFolders lets database folders fill
 * or replace fields the user has not personalised, and save writes back only personalised ones.
 * DatabaseFolders::read takes folders from TPD_SISTEM and TPD_LAYCON, and FolderStore writes a
 * folder into those tables inside a transaction.
 */
#include "FolderSettings.h"

#include "common/DbDateTime.h"
#include "common/Interaction.h"
#include "common/Sql.h"
#include "common/VeskError.h"

#include <QDir>
#include <QSettings>
#include <QSqlQuery>

namespace vesk::leiautex {

namespace {

// read and save open the store under these same two names, so they see the same keys.
const QString kOrganisation = QStringLiteral("Brannox");
const QString kApplication = QStringLiteral("Quiravelton");

// Ties each settings key to the member it fills, so read loads them all in one loop.
struct Entry {
    const char *key;
    QString FolderSettings::*member;
};

const Entry kEntries[] = {
    {"ArqPersonaliza", &FolderSettings::personalise},
    {"ArqPersonalizaE", &FolderSettings::personaliseExport},
    {"ArqDirImpSistem", &FolderSettings::systemImport},
    {"ArqDirImp", &FolderSettings::importFolder},
    {"ArqDirBkp", &FolderSettings::backupFolder},
    {"ArqFilImp", &FolderSettings::importMask},
    {"ArqDirExp", &FolderSettings::exportFolder},
    {"ArqDirFal", &FolderSettings::shortageFolder},
    {"ArqDirPre", &FolderSettings::preInvoiceFolder},
    {"ArqDirNot", &FolderSettings::invoiceFolder},
    {"ArqCodPag", &FolderSettings::codePage},
};

// A folder as the database keeps it: trimmed, ending with a separator, or a
// single blank when empty.
QString storedFolder(const QString &folder)
{
    // Example: " dir " becomes "dir/"; a folder already ending in either separator is only
    // trimmed.
    QString f = folder.trimmed();
    if (f.isEmpty())
        return QStringLiteral(" ");
    if (!f.endsWith(u'/') && !f.endsWith(u'\\'))
        f += u'/';
    return f;
}

// QtCore keeps what QSettings read and wrote of a file after this library
// is unloaded, and hands it to the next one: every key and value given to
// it is a copy of its own, never text that lives in this library's
// constant data (a literal's characters vanish with the library).
void put(QSettings &s, const char *key, const QString &value)
{
    s.setValue(QString::fromLatin1(key), QString(value.constData(), value.size()));
}

} // namespace

bool FolderSettings::read(Interaction &ui)
{
    QSettings s(QSettings::NativeFormat, QSettings::UserScope, kOrganisation, kApplication);
    if (s.status() != QSettings::NoError) {
        ui.error(QStringLiteral("Erro ao ler configurações.: ") + QStringLiteral("arquivo de configurações ilegível"));
        return false;
    }
    for (const Entry &e : kEntries) {
        const QString key = QString::fromLatin1(e.key);
        // A missing key keeps the member's current value, and a blank ArqDirImp is skipped so it
        // cannot wipe an import folder already set.
        if (!s.contains(key))
            continue;
        const QString v = s.value(key).toString();
        if (key == QLatin1String("ArqDirImp") && v.trimmed().isEmpty())
            continue;
        this->*e.member = v;
    }
    if (importMask.trimmed().isEmpty())
        importMask = QStringLiteral("*.*");
    return true;
}

bool FolderSettings::save(Interaction &ui)
{
    QSettings s(QSettings::NativeFormat, QSettings::UserScope, kOrganisation, kApplication);
    // A missing backup folder becomes backupName() inside the system import folder, only when that
    // folder is known.
    if (backupFolder.trimmed().isEmpty() && !systemImport.trimmed().isEmpty())
        backupFolder = QDir(systemImport).filePath(backupName());
    if (importMask.trimmed().isEmpty())
        importMask = QStringLiteral("*.*");
    put(s, "ArqPersonaliza", personalise);
    put(s, "ArqPersonalizaE", personaliseExport);
    put(s, "ArqDirImpSistem", systemImport);
    // Import and export folders are stored only when personalised, so folders applyDatabaseFolders
    // may have filled from the database stay out of the store.
    if (importPersonalised())
        put(s, "ArqDirImp", importFolder);
    put(s, "ArqDirBkp", backupFolder);
    put(s, "ArqFilImp", importMask);
    if (exportPersonalised()) {
        put(s, "ArqDirExp", exportFolder);
        put(s, "ArqDirFal", shortageFolder);
        put(s, "ArqDirPre", preInvoiceFolder);
        put(s, "ArqDirNot", invoiceFolder);
    }
    s.sync();
    if (s.status() != QSettings::NoError) {
        ui.error(QStringLiteral("Erro ao ler configurações.: ") + QStringLiteral("não foi possível gravar as configurações"));
        return false;
    }
    return true;
}

void FolderSettings::applyCodePage(CodePage::Kind &kind, Interaction &ui) const
{
    // A blank name keeps the caller's kind; an unknown one switches to Windows-1252 and warns with
    // the trimmed name cut to 80 characters.
    if (codePage.trimmed().isEmpty())
        return;
    if (const auto found = CodePage::find(codePage)) {
        kind = *found;
        return;
    }
    kind = CodePage::Windows1252;
    ui.warning(QStringLiteral("Página de código desconhecida: %1.\rOs arquivos serão lidos e gravados em Windows-1252.")
                   .arg(codePage.trimmed().left(80)));
}

QString FolderSettings::exportFolderFor(const QString &kind, const QString &programFolder) const
{
    // The kind's own folder wins over exportFolder, which wins over programFolder: kind "3" with a
    // blank invoiceFolder and exportFolder "out" gives "out".
    QString folder = exportFolder.trimmed();
    QString own;
    if (kind == QLatin1String("2"))
        own = preInvoiceFolder.trimmed();
    else if (kind == QLatin1String("3") || kind == QLatin1String("6"))
        own = invoiceFolder.trimmed();
    else if (kind == QLatin1String("4"))
        own = shortageFolder.trimmed();
    if (!own.isEmpty())
        folder = own;
    return folder.isEmpty() ? programFolder : folder;
}

QString DatabaseFolders::plain(const QString &folder)
{
    QString f = folder.trimmed();
    // One character always remains, so "/" stays "/" while "dir//" becomes "dir".
    while (f.size() > 1 && (f.endsWith(u'/') || f.endsWith(u'\\')))
        f.chop(1);
    return f;
}

DatabaseFolders DatabaseFolders::read(QSqlDatabase db)
{
    DatabaseFolders out;
    QSqlQuery q = Sql::exec(db, QStringLiteral("SELECT SIS_DIRIMP, SIS_DIREXP FROM TPD_SISTEM"));
    if (q.next()) {
        out.import = plain(q.value(0).toString());
        out.general = plain(q.value(1).toString());
    }
    QString kind6;
    QSqlQuery k = Sql::exec(db, QStringLiteral(
        "SELECT LCF_TIPARQ, LCF_DIRETO FROM TPD_LAYCON WHERE LCF_INOUT = '1'"));
    // For repeated rows of one kind the last read wins.
    while (k.next()) {
        const QString kind = k.value(0).toString().trimmed();
        const QString folder = plain(k.value(1).toString());
        if (kind == QLatin1String("4")) out.shortage = folder;
        else if (kind == QLatin1String("2")) out.preInvoice = folder;
        else if (kind == QLatin1String("3")) out.invoice = folder;
        else if (kind == QLatin1String("6")) kind6 = folder;
    }
    // The kind "6" folder stands in only when kind "3" gave none.
    if (out.invoice.isEmpty())
        out.invoice = kind6;
    return out;
}

void applyDatabaseFolders(FolderSettings &f, const DatabaseFolders &db)
{
    const bool ownImport = f.importPersonalised();
    // The database import folder replaces the user's unless the import is personalised with a
    // non-blank folder; an empty database value never replaces anything.
    if ((!ownImport || f.importFolder.trimmed().isEmpty()) && !db.import.isEmpty())
        f.importFolder = db.import;
    if (f.systemImport.trimmed().isEmpty())
        f.systemImport = db.import;
    const bool ownExport = f.exportPersonalised();
    // Each export folder follows the import rule under the export personalisation flag.
    const auto take = [ownExport](QString &value, const QString &fromDb) {
        if ((!ownExport || value.trimmed().isEmpty()) && !fromDb.isEmpty())
            value = fromDb;
    };
    take(f.exportFolder, db.general);
    take(f.shortageFolder, db.shortage);
    take(f.preInvoiceFolder, db.preInvoice);
    take(f.invoiceFolder, db.invoice);
}

namespace FolderStore {

bool saveSystemImportFolder(QSqlDatabase db, Interaction &ui, const QString &folder)
{
    try {
        Sql::Transaction tx(db);
        // With no WHERE clause, every TPD_SISTEM row receives the folder.
        Sql::exec(db, QStringLiteral("UPDATE TPD_SISTEM SET SIS_DIRIMP = ?"), {storedFolder(folder)});
        tx.commit();
        return true;
    } catch (const VeskError &e) {
        ui.error(QStringLiteral("Erro na gravação do diretório na configuração geral do sistema\r") + e.message());
        return false;
    }
}

bool saveKindFolder(QSqlDatabase db, Interaction &ui, const QString &kind, const QString &folder, int userId)
{
    const QString value = storedFolder(folder);
    try {
        Sql::Transaction tx(db);
        // Kind "0" is the TPD_SISTEM folder that DatabaseFolders::read returns as general.
        if (kind == QLatin1String("0")) {
            Sql::exec(db, QStringLiteral("UPDATE TPD_SISTEM SET SIS_DIREXP = ?"), {value});
        } else {
            // Kinds "3" and "6" always receive the same folder, as either can supply the invoice
            // folder on reading.
            QStringList kinds{kind};
            if (kind == QLatin1String("3"))
                kinds << QStringLiteral("6");
            else if (kind == QLatin1String("6"))
                kinds << QStringLiteral("3");
            // A row is inserted only when none exists for the given kind itself: saving "6" with
            // no rows inserts a "6" row, then updates it and any "3" rows.
            const qint64 rows = Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM TPD_LAYCON WHERE LCF_TIPARQ = ?"), {kind}).toLongLong();
            if (rows == 0) {
                Sql::exec(db, QStringLiteral(
                    "INSERT INTO TPD_LAYCON (LCF_TIPARQ, LCF_INOUT, LCF_DIRETO, LCF_PRGCRI, LCF_USUCRI, LCF_DATCRI) "
                    "VALUES (?, '1', ?, 'frmExpArq', ?, ?)"),
                    {kind, value, userId, DbDateTime::nowText()});
            }
            for (const QString &k : kinds)
                Sql::exec(db, QStringLiteral("UPDATE TPD_LAYCON SET LCF_DIRETO = ? WHERE LCF_TIPARQ = ?"), {value, k});
        }
        tx.commit();
        return true;
    } catch (const VeskError &e) {
        // Any VeskError from the statements is reported and turned into false.
        ui.error(QStringLiteral("Erro na gravação do diretório na controle de layout(s)\r") + e.message());
        return false;
    }
}

} // namespace FolderStore
} // namespace vesk::leiautex

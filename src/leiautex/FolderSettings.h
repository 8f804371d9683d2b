#pragma once

#include "common/CodePage.h"

#include <QSqlDatabase>
#include <QString>

namespace vesk {
class Interaction;
}

namespace vesk::leiautex {

/// The folders of the library on this computer: the per-user settings store
/// (organisation "Brannox", application "Quiravelton"; one key path for
/// every screen) holds this computer's own folders, the database holds the
/// installation's.
struct FolderSettings {
    QString personalise;        // "ArqPersonaliza": "S" import folders are this computer's
    QString personaliseExport;  // "ArqPersonalizaE"
    QString systemImport;       // "ArqDirImpSistem"
    QString importFolder;       // "ArqDirImp"
    QString backupFolder;       // "ArqDirBkp"
    QString importMask = QStringLiteral("*.*");  // "ArqFilImp"
    QString exportFolder;       // "ArqDirExp"
    QString shortageFolder;     // "ArqDirFal"
    QString preInvoiceFolder;   // "ArqDirPre"
    QString invoiceFolder;      // "ArqDirNot"
    QString codePage;           // "ArqCodPag": code page of the text files

    bool importPersonalised() const { return personalise == QLatin1String("S"); }
    bool exportPersonalised() const { return personaliseExport == QLatin1String("S"); }

    /// The name of the backup folder beside the import folder.
    static QString backupName() { return QStringLiteral("BKP"); }

    /// Reads the stored values, leaving those not stored as they are. False
    /// (after the error box) when the store cannot be read.
    bool read(Interaction &ui);
    bool save(Interaction &ui);

    /// The code page "ArqCodPag" names, into `kind` (left as it is when
    /// blank). A name the converters do not know is reported, and the
    /// files stay in Windows-1252.
    void applyCodePage(CodePage::Kind &kind, Interaction &ui) const;

    /// The folder a return file of `kind` is written to: the kind's own
    /// folder when set, else the general one, else the program's folder.
    QString exportFolderFor(const QString &kind, const QString &programFolder) const;
};

/// The installation's folders as the database keeps them (trimmed, without
/// a final separator).
struct DatabaseFolders {
    QString import;      // SIS_DIRIMP
    QString general;     // SIS_DIREXP
    QString shortage;    // LCF_DIRETO of kind "4"
    QString preInvoice;  // of kind "2"
    QString invoice;     // of kind "3", else of kind "6"

    /// Throws DbError.
    static DatabaseFolders read(QSqlDatabase db);
    /// "C:\PED\" -> "C:\PED"; "/srv/ped/" -> "/srv/ped".
    static QString plain(const QString &folder);
};

/// Folders not personalised on this computer follow the database; blank
/// ones are filled from it in any case.
void applyDatabaseFolders(FolderSettings &folders, const DatabaseFolders &db);

namespace FolderStore {

/// SIS_DIRIMP, shared by every computer of the installation.
bool saveSystemImportFolder(QSqlDatabase db, Interaction &ui, const QString &folder);
/// SIS_DIREXP (kind "0") or the kind's LCF_DIRETO (invoices "3" and "6"
/// together); creates the kind's TPD_LAYCON row when missing.
bool saveKindFolder(QSqlDatabase db, Interaction &ui, const QString &kind, const QString &folder, int userId);

} // namespace FolderStore
} // namespace vesk::leiautex

#pragma once

#include "common/FtpClient.h"
#include "model/OrderItem.h"

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <functional>

namespace vesk {

class Interaction;
class TGlobal;

/// The product file of an order: the priced product list kept as a
/// snapshot (TPD_PCACHE) for the layout-file library to write, then sent
/// to the distributor's FTP server, read back and compared before the
/// person gets their copy.
namespace ProductFileExport {

/// What names one export.
struct Header {
    QString termCode;   // PED_CPG_CODEXT
    QString unitCode;   // PED_UNI_CODEXT
    QString storeWord;  // the store's code, see storeWord()
    QDateTime start;    // the moment the export started
};

/// The store's code at the head of an order's store text: the text up to
/// its first blank, trimmed ("0042 - FARMACIA" gives "0042"); empty when
/// the text has no blank.
QString storeWord(const QString &clientDescription);

/// "DIC" + unit + term + store + the start as "yyyymmddhhnnss" + ".TXT",
/// reduced to a plain file name.
QString fileName(const Header &header);

/// Empties TPD_PCACHE and writes one row per priced row whose net value is
/// above 0, in one transaction (progress is reported before it opens).
/// Returns the rows written; throws VeskError.
int BuildPriceSnapshot(QSqlDatabase db, const Header &header, const QList<OrderItem> &rows, Interaction &ui);

/// Every product of the catalogue priced for the store's default order
/// header, in the order of its code; products the store may not buy are
/// left out. The order this needs is made inside a transaction that is
/// rolled back, so nothing of it remains. Fills the header's codes and,
/// from the store's text, its store word. Throws VeskError.
QList<OrderItem> PriceCatalogue(QSqlDatabase db, TGlobal &global, Interaction &ui, int storeId, Header &header);

/// Sends a written product file to the server and checks the copy there.
class Upload {
public:
    /// `target` as FtpClient::parseAddress reads SIS_FTP; `ownFolder` is
    /// the installation's folder on the server.
    Upload(FtpTarget target, QString ownFolder);

    /// Runs between the upload and the read-back (tests change the remote
    /// copy there).
    std::function<void()> afterUpload;

    /// Uploads `localFile` into the installation's folder (never over a
    /// file of the same name), downloads it again and compares the MD5
    /// digests. False with `error` set to the message for the person.
    bool send(const QString &localFile, QString *error);
    /// The remote path of the last send.
    const QString &remotePath() const { return m_remote; }

private:
    FtpTarget m_target;
    QString m_ownFolder;
    QString m_remote;
};

/// The end of a successful export: the temporary file copied to the name
/// the person chose (an existing file there is never replaced) and
/// removed. False, with the reason, when the copy could not be made.
bool deliver(const QString &tempFile, const QString &chosenFile, QString *error);

/// One export of the order screen's product list: what it needs from the
/// program around it.
struct Run {
    QSqlDatabase db;
    Interaction *ui = nullptr;
    /// The file is written into "TMP" in this folder.
    QString programDir;
    /// The installation's own folder on the server.
    QString ownFolder;
    /// The installation accepts a server without TLS (TdmVesk::allowsPlainFtp).
    bool allowPlainFtp = false;
    /// Tests the server before anything is done (TdmVesk::TestFtp, which
    /// shows its own message); false stops the export.
    std::function<bool(const QString &address, const QString &user, const QString &password)> testServer;
    /// Has the layout-file library write the product file from the
    /// snapshot; returns the name the person chose to save it under (empty:
    /// none). Throws on a failure of the library.
    std::function<QString()> writeFile;
};

enum class Outcome {
    NotStarted,  // the server test failed: nothing was done
    Kept,        // failed before the upload: the order screen stays open
    Sent,        // sent, checked and copied where the person chose
    SendFailed,  // the upload or its check failed: the order screen closes
};

/// Snapshot, file, upload, check and copy, with every message to the
/// person; the temporary file never remains.
Outcome Export(const Run &run, const Header &header, const QList<OrderItem> &rows);

} // namespace ProductFileExport
} // namespace vesk

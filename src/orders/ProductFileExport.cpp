/*
 * Turns the store's priced catalogue into a product file and gets it to the distributor.
 * PriceCatalogue prices every product against a throwaway order and fills the Header;
 * BuildPriceSnapshot copies the rows with a positive net value into TPD_PCACHE; Export then has
 * the caller's writeFile produce the file in the program's TMP folder, sends it with Upload, which
 * reads it back and compares MD5 digests, and finally copies it with deliver to the name the
 * person chose. Export's branches map each failure point to an Outcome, and every path that leaves
 * the function after the temporary name is known removes that file.
 */
#include "ProductFileExport.h"

#include "common/DbDateTime.h"
#include "common/FailureLog.h"
#include "common/FileNames.h"
#include "common/Interaction.h"
#include "common/Sql.h"
#include "common/VeskError.h"
#include "database/UGlobal.h"
#include "database/UVeskConst.h"
#include "orders/UDmPedido.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

namespace vesk::ProductFileExport {

namespace {

QByteArray md5(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5);
}

} // namespace

// The blank is kept by left() and dropped by trimmed(), so "0042 - FARMACIA" gives "0042"; a text
// that starts with a blank gives an empty word.
QString storeWord(const QString &clientDescription)
{
    const qsizetype blank = clientDescription.indexOf(u' ');
    return blank < 0 ? QString() : clientDescription.left(blank + 1).trimmed();
}

QString fileName(const Header &h)
{
    // Each part is trimmed before joining, so padded database codes do not put blanks into the
    // name; the seconds in the start time keep two exports of one store apart.
    return plainFileName(QStringLiteral("DIC") + h.unitCode.trimmed() + h.termCode.trimmed() + h.storeWord.trimmed()
                     + h.start.toString(QStringLiteral("yyyyMMddHHmmss")))
        + QStringLiteral(".TXT");
}

int BuildPriceSnapshot(QSqlDatabase db, const Header &h, const QList<OrderItem> &rows, Interaction &ui)
{
    // Barcodes and suppliers are read once, not per row.
    QHash<int, QString> barCodes;
    QHash<int, QString> suppliers;
    {
        // The query is sorted by product and then code, and only the first code seen is kept, so a
        // product with several bar codes gets its lowest one.
        QSqlQuery q = Sql::exec(db, QStringLiteral("SELECT BAR_PRO_IDENTI, BAR_CODBAR FROM TPD_CODBAR ORDER BY BAR_PRO_IDENTI, BAR_CODBAR"));
        while (q.next())
            if (!barCodes.contains(q.value(0).toInt()))
                barCodes.insert(q.value(0).toInt(), q.value(1).toString().trimmed());
        QSqlQuery f = Sql::exec(db, QStringLiteral("SELECT FOR_IDENTI, FOR_CODEXT FROM TPD_FORNEC"));
        // A supplier id that appears twice keeps the code of the last row read.
        while (f.next())
            suppliers.insert(f.value(0).toInt(), f.value(1).toString().trimmed());
    }
    const int total = int(rows.size());
    ui.progress(QStringLiteral("Calculando valores. Aguarde, este processo pode demorar alguns minutos..."), 0, total);
    // The one start time fills the three date columns of every row written by this export.
    const QVariant stamp = DbDateTime::toValue(h.start);
    Sql::Transaction tx(db);
    // The table is emptied inside the same transaction as the inserts, so a failure before commit
    // leaves the previous snapshot in place.
    Sql::exec(db, QStringLiteral("DELETE FROM TPD_PCACHE"));
    QSqlQuery insert(db);
    insert.prepare(QStringLiteral(
        "INSERT INTO TPD_PCACHE (PCA_PRO_CODEXT, PCA_PRO_DESCRI, PCA_ITP_QTDEMB, PCA_ITP_VLRVEN, PCA_ITP_PERDES, "
        "PCA_ITP_VLRLIQ, PCA_CPG_CODEXT, PCA_UNI_CODEXT, PCA_CLI_CODEXT, PCA_PRO_CODBAR, PCA_FOR_CODEXT, "
        "PCA_ITP_EMBVEN, PCA_ITP_VLRTAB, PCA_ITP_PMAXIC, PCA_ITP_VLRDES, PCA_ITP_VLRFAT, PCA_ITP_PERDES_CALC, "
        "PCA_ITP_PMCST, PCA_ITP_ICMSTV, PCA_DATINI, PCA_DATFIM, PCA_DATCRI) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    int written = 0;
    for (const OrderItem &r : rows) {
        // Written this way so that a net value that is not a number is also skipped, not only zero
        // or negative ones.
        if (!(r.ITP_VLRLIQ > 0))
            continue;
        const QString bar = barCodes.value(r.ITP_PRO_IDENTI);
        // Values are listed in the order of the INSERT's columns and bound by position; a product
        // with no bar code gets thirteen zeros.
        const QVariantList values{r.ITP_PRO_CODEXT, r.ITP_PRO_DESCRI, qint64(r.ITP_QTDEMB), r.ITP_VLRVEN, r.ITP_PERDES,
                                  r.ITP_VLRLIQ, h.termCode, h.unitCode, h.storeWord,
                                  bar.isEmpty() ? QStringLiteral("0000000000000") : bar,
                                  suppliers.value(r.ITP_FOR_IDENTI), r.ITP_EMBVEN, r.ITP_VLRTAB, r.ITP_PMAXIC,
                                  r.ITP_VLRDES, r.ITP_VLRFAT, r.ITP_PERDES, r.ITP_PMCST, r.ITP_ICMSTV,
                                  stamp, stamp, stamp};
        for (int i = 0; i < values.size(); ++i)
            insert.bindValue(i, values[i]);
        if (!insert.exec())
            throw VeskError(insert.lastError().text());
        ++written;
    }
    tx.commit();
    ui.progress(QString(), total, total);
    return written;
}

QList<OrderItem> PriceCatalogue(QSqlDatabase db, TGlobal &global, Interaction &ui, int storeId, Header &header)
{
    QList<OrderItem> rows;
    // The order CreateOrder makes lives only in this transaction, which this function never
    // commits.
    Sql::Transaction dryRun(db);
    TdmPedido engine(db, global, ui);
    // A failure is tolerated when an order was still created, since its header is checked for
    // validity just below.
    try {
        engine.CreateOrder(storeId);
    } catch (const VeskError &) {
        if (!engine.hasOrder())
            throw;
    }
    if (engine.qryPedido.PED_VALIDO != QLatin1String("S"))
        throw VeskError(QStringLiteral("cabeçalho padrão da loja inválido: unidade, tipo ou condição"));
    header.termCode = engine.qryPedido.PED_CPG_CODEXT;
    header.unitCode = engine.qryPedido.PED_UNI_CODEXT;
    header.storeWord = storeWord(engine.qryPedido.PED_CLI_DESCRI);
    QSqlQuery q = Sql::exec(db, QStringLiteral("SELECT PRO_CODEXT FROM TPD_PRODUT ORDER BY PRO_CODEXT"));
    while (q.next()) {
        OrderItem row;
        row.ITP_PRO_CODEXT = q.value(0).toString();
        // Each product is priced for a quantity of one; a product whose pricing throws is left out
        // of the list.
        row.ITP_QTDPED = 1;
        try {
            engine.RecalculateItem(row, true, nullptr);
        } catch (const VeskError &) {
            continue;
        }
        rows << row;
    }
    return rows;
}

Upload::Upload(FtpTarget target, QString ownFolder) : m_target(std::move(target)), m_ownFolder(std::move(ownFolder)) {}

bool Upload::send(const QString &localFile, QString *error)
{
    QFile file(localFile);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Falha ao enviar arquivo ao servidor!");
        return false;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    QStringList parts;
    // Empty or blank folder parts are skipped, so with no server folder and an own folder "X" the
    // remote path is "X/" plus the local file's name.
    for (const QString &p : {m_target.folder, plainFileName(m_ownFolder)})
        if (!p.trimmed().isEmpty())
            parts << p.trimmed();
    parts << QFileInfo(localFile).fileName();
    m_remote = parts.join(u'/');

    FtpClient ftp(m_target);
    // A file already there is somebody's earlier export: it is not replaced.
    if (ftp.exists(m_remote)) {
        *error = QStringLiteral("Falha ao enviar arquivo ao servidor! O arquivo ") + m_remote
            + QStringLiteral(" já existe no servidor.");
        return false;
    }
    QByteArray copy;
    // afterUpload runs only after a successful upload, and the download is tried only when the
    // upload succeeded.
    bool ok = ftp.upload(m_remote, bytes);
    if (ok && afterUpload)
        afterUpload();
    ok = ok && ftp.download(m_remote, &copy);
    if (!ok) {
        *error = QStringLiteral("Falha ao enviar arquivo ao servidor!");
        return false;
    }
    // The digests of the bytes read before the upload and the bytes downloaded again must match,
    // otherwise the send counts as failed.
    if (md5(copy) != md5(bytes)) {
        *error = QStringLiteral("Falha na comparação do arquivo gerado, tente novamente!");
        return false;
    }
    return true;
}

bool deliver(const QString &tempFile, const QString &chosenFile, QString *error)
{
    if (QFileInfo::exists(chosenFile)) {
        *error = QStringLiteral("O arquivo ") + chosenFile + QStringLiteral(" já existe e não foi substituído.");
        return false;
    }
    // The temporary file is removed only when the copy succeeded; on failure it is left for the
    // caller.
    if (!QFile::copy(tempFile, chosenFile)) {
        *error = QStringLiteral("Não foi possível copiar o arquivo para ") + chosenFile + u'.';
        return false;
    }
    QFile::remove(tempFile);
    return true;
}

Outcome Export(const Run &run, const Header &header, const QList<OrderItem> &rows)
{
    Interaction &ui = *run.ui;
    FtpSettings server;
    try {
        // No server settings means nothing has been done yet, so the outcome is NotStarted.
        server = readFtpSettings(run.db);
    } catch (const VeskError &e) {
        ui.error(FailureLog::shown(e));
        return Outcome::NotStarted;
    }
    // The test is optional: without a testServer the export goes on.
    if (run.testServer && !run.testServer(server.address, server.user, server.password))
        return Outcome::NotStarted;

    const QString folder = QDir(run.programDir).filePath(QStringLiteral("TMP"));
    QDir().mkpath(folder);
    const QString temp = QDir(folder).filePath(fileName(header));
    QString chosen;
    try {
        BuildPriceSnapshot(run.db, header, rows, ui);
        // writeFile is expected to leave the file at the temporary path; both an empty chosen name
        // and a file missing there end as Kept.
        chosen = run.writeFile ? run.writeFile() : QString();
        if (chosen.isEmpty())
            throw VeskError(QStringLiteral("É necessário informar o local e o nome do arquivo."));
        if (!QFileInfo::exists(temp))
            throw VeskError(QStringLiteral("Arquivo ") + temp + QStringLiteral(" não foi gerado."));
    } catch (const std::exception &e) {
        // Any std::exception is caught so that a failure of the layout-file library also reaches
        // the person; a VeskError is shown with its own message.
        const auto *own = dynamic_cast<const VeskError *>(&e);
        ui.error(QStringLiteral("Erro exportando dicionário de produtos: ") + (own ? own->message() : QString::fromUtf8(e.what())));
        QFile::remove(temp);
        return Outcome::Kept;
    }

    const QString step = QStringLiteral("Enviando arquivo para ") + UVeskConst::DistributorShortName + QStringLiteral("...");
    // The progress stands at 3000 of 10000 while the upload runs and jumps to the end when it
    // returns.
    ui.progress(step, 3000, 10000);
    QString error;
    FtpTarget target = FtpClient::parseAddress(server.address, server.user, server.password);
    target.allowPlain = run.allowPlainFtp;
    Upload upload(target, run.ownFolder);
    const bool sent = upload.send(temp, &error);
    ui.progress(step, 10000, 10000);
    if (!sent) {
        // A message containing '#' is shown with a request to tell Support the error; any other is
        // shown as it is.
        if (error.contains(u'#'))
            ui.error(QStringLiteral("Erro enviando arquivo à ") + UVeskConst::DistributorShortName + QStringLiteral(".\n")
                     + QStringLiteral("Entre em contato com o Suporte e informe o erro abaixo.\n") + error);
        else
            ui.error(error);
        QFile::remove(temp);
        return Outcome::SendFailed;
    }
    // The file is at the distributor's; a copy that cannot be made where
    // the person chose is said so, not reported as success.
    const bool copied = deliver(temp, chosen, &error);
    // Also covers a failed delivery, which leaves the temporary file in place.
    QFile::remove(temp);
    if (copied)
        ui.warning(QStringLiteral("Atenção - Arquivo gerado com sucesso!"));
    else
        ui.error(error);
    return Outcome::Sent;
}

} // namespace vesk::ProductFileExport

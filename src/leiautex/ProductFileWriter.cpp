/*
 * Writes the rows of one of the two product sources to a flat text file. buildStatement turns the
 * layout's columns and the caller's order clause into a SELECT, accepting only names the source
 * itself has. exportTable runs that statement and names the file from the first row's values, or
 * from the price snapshot for the products kind. It then writes each row's item records through a
 * QSaveFile, encoding the text in chunks. The result is 1 (written, or stopped part way), 2 (rows
 * not readable or statement rejected) or 3 (no folder, name or file). m_stop and m_written are
 * reset at the start of each run; requestStop ends the loop before the next row.
 */
#include "ProductFileWriter.h"

#include "FolderSettings.h"
#include "MaskFormatter.h"
#include "UDMArq.h"
#include "common/CodePage.h"
#include "common/DbDateTime.h"
#include "common/FileNames.h"
#include "common/Sql.h"
#include "common/VeskError.h"

#include <QDir>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSqlQuery>
#include <QSqlRecord>

namespace vesk::leiautex {

namespace {

// The only tables a product file is written from: the catalogue and the
// priced snapshot of the order screen. A layout row naming any other table
// (the settings row keeps the FTP, web-service and proxy passwords; the
// users table their digests) would export it to a file.
const QStringList kProductSources{QStringLiteral("TPD_PCACHE"), QStringLiteral("TPD_PRODUT")};

// Characters gathered before they are encoded and written; the buffer reserves 4096 more so that
// the records of the row that crosses the threshold still fit.
constexpr qsizetype ChunkSize = 64 * 1024;

} // namespace

ProductFileWriter::ProductFileWriter(TDMArq &arq) : m_arq(arq) {}

bool ProductFileWriter::isProductSource(const QString &source)
{
    // Trimmed and upper-cased, so " tpd_produt " is accepted; anything else, a schema-qualified
    // name included, must match one of the two names exactly.
    return kProductSources.contains(source.trimmed().toUpper());
}

QString ProductFileWriter::snapshotFileName(QSqlDatabase db, const QDateTime &whenEmpty)
{
    // Only one row is read. Its unit, payment term and store codes, and its creation moment, name
    // the file.
    QSqlQuery q = Sql::exec(db, QStringLiteral(
        "SELECT PCA_UNI_CODEXT, PCA_CPG_CODEXT, PCA_CLI_CODEXT, PCA_DATCRI FROM TPD_PCACHE LIMIT 1"));
    // With no snapshot row, the name is "DIC" followed only by the caller's whenEmpty moment.
    QString name = QStringLiteral("DIC");
    QDateTime stamp = whenEmpty;
    if (q.next()) {
        name += q.value(0).toString().trimmed() + q.value(1).toString().trimmed() + q.value(2).toString().trimmed();
        stamp = DbDateTime::fromValue(q.value(3));
    }
    // For example, unit "01", term "30" and store "123" give DIC0130123 followed by the moment in
    // the yyyymmddhhnnss mask. plainFileName sees that whole stem, and ".TXT" is appended after
    // it.
    return plainFileName(name + MaskFormatter::dateTime(QStringLiteral("yyyymmddhhnnss"), stamp)) + QStringLiteral(".TXT");
}

// Precedence: the caller's folder, then TMP beside the program for the products kind, then the
// kind's own folder, then the database's general folder, then the program folder.
QString ProductFileWriter::targetFolder() const
{
    if (!folder.trimmed().isEmpty())
        return folder.trimmed();
    if (m_arq.layout.kind == FileKind::Products)
        return QDir(TDMArq::programFolder()).filePath(QStringLiteral("TMP"));
    QString own = DatabaseFolders::plain(m_arq.layout.settings.folder);
    if (own.isEmpty()) {
        // A failing read of the database folders is ignored, so the export falls back to the
        // program folder.
        try {
            own = DatabaseFolders::read(m_arq.db()).general;
        } catch (const VeskError &) {
        }
    }
    return own.isEmpty() ? TDMArq::programFolder() : own;
}

// False when the source is not a product table, has no columns, any layout column is not one of
// its columns, or the order clause cannot be parsed; `sql` holds a statement only when the result
// is true.
bool ProductFileWriter::buildStatement(QString &sql)
{
    const LoadedLayout &lay = m_arq.layout;
    const QString source = lay.source.toUpper();
    // The source and every column are names from the layout rows: only a
    // product source and its own columns are accepted.
    if (!isProductSource(source))
        return false;
    const QSqlRecord catalogue = Sql::record(m_arq.db(), source);
    if (catalogue.isEmpty())
        return false;
    QStringList columns;
    for (const LayoutField &f : lay.fields) {
        // Fixed-data fields and fields with no column read nothing from the source.
        if (!f.hasColumn() || f.hasFixed())
            continue;
        // One unknown column rejects the whole statement instead of leaving that field empty.
        if (catalogue.indexOf(f.column) < 0)
            return false;
        if (!columns.contains(f.column))
            columns << f.column;
    }
    // When every field is fixed, the first column is still selected, so the file still gets one
    // set of item records per source row.
    if (columns.isEmpty())
        columns << catalogue.fieldName(0).toUpper();
    sql = QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + source;
    const QString clause = orderClause.simplified();
    if (clause.isEmpty())
        return true;
    // After simplified(), "  ORDER   BY pro_codext, pro_descri" matches. A direction such as
    // "pro_codext desc" is then tested as the column name "PRO_CODEXT DESC", which no source has,
    // so the statement is rejected.
    static const QRegularExpression orderBy(QStringLiteral("^order by (.+)$"), QRegularExpression::CaseInsensitiveOption);
    const auto m = orderBy.match(clause);
    if (!m.hasMatch())
        return false;
    QStringList order;
    for (QString name : m.captured(1).split(u',')) {
        name = name.trimmed().toUpper();
        // The snapshot keeps the catalogue's columns under "PCA_".
        if (catalogue.indexOf(name) < 0 && catalogue.indexOf(QStringLiteral("PCA_") + name) >= 0)
            name = QStringLiteral("PCA_") + name;
        if (catalogue.indexOf(name) < 0)
            return false;
        order << name;
    }
    sql += QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
    return true;
}

int ProductFileWriter::exportTable()
{
    ActivityLog &log = m_arq.log();
    LoadedLayout &lay = m_arq.layout;
    // Both are reset, so a stop from an earlier run does not cancel this one and a failed run
    // reports no written file.
    m_stop = false;
    m_written.clear();
    if (!lay.loaded || lay.fields.isEmpty())
        return 2;
    QString sql;
    if (!buildStatement(sql)) {
        log.error(QStringLiteral("Expogene. Erro ao montar sentença para ler arquivo de lay-out. "));
        return 2;
    }
    const auto readFailure = [&log](const QString &message) {
        log.error(QStringLiteral("Expogene. Erro ao abrir/ler tabela, entre em contato com a manutenção"));
        log.detail(QStringLiteral("Erro: ") + message);
    };
    QSqlQuery rows(m_arq.db());
    int total = 0;
    try {
        if (progress)
            total = Sql::scalar(m_arq.db(), QStringLiteral("SELECT COUNT(*) FROM (") + sql + QStringLiteral(") T")).toInt();
        rows = Sql::exec(m_arq.db(), sql);
    } catch (const VeskError &e) {
        readFailure(e.message());
        return 2;
    }

    const QSqlRecord rec = rows.record();
    const int columnCount = rec.count();
    // The plan resolves each layout column to its index in the result record, so that rows can be
    // passed on as a plain array of values.
    const FieldPlan plan(lay, [&rec](const QString &column) { return rec.indexOf(column); });
    QList<int> items;
    // Only records whose first field has the Item role are written; each row yields those records
    // in layout order.
    for (int k = 0; k < lay.records.size(); ++k)
        if (lay.fields[lay.records[k].first()].role == Role::Item)
            items << k;
    QList<QVariant> values(columnCount);
    // The first row is fetched before the file is named, so the name can use its values; the loop
    // then writes it as its first row.
    bool haveRow = rows.next();
    if (haveRow)
        for (int c = 0; c < columnCount; ++c)
            values[c] = rows.value(c);

    // The file's name.
    const QString dir = targetFolder();
    if (!QDir(dir).exists()) {
        log.error(QStringLiteral("Diretório ") + dir + QStringLiteral(" não existe."), ActivityLog::Both);
        return 3;
    }
    QString name = m_arq.fileNameFromFields([&](const QString &column) {
        const int i = rec.indexOf(column);
        // A column outside the result, or an empty result, gives a null value for the name.
        return i < 0 || !haveRow ? QVariant() : values[i];
    });
    if (name.isEmpty() && lay.kind == FileKind::Products) {
        try {
            name = snapshotFileName(m_arq.db(), now());
        } catch (const VeskError &e) {
            readFailure(e.message());
            return 2;
        }
    }
    if (name.isEmpty()) {
        log.notice(QStringLiteral("Nome do arquivo não informado, exportação cancelada."));
        return 3;
    }
    const QString path = QDir(dir).filePath(name);
    // QSaveFile writes to a temporary file and replaces the target only on commit. After
    // cancelWriting, any file already at that path is left as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        log.error(QStringLiteral("Erro ao criar arquivo de saida. "), ActivityLog::Both);
        return 3;
    }
    log.notice(QStringLiteral("Gerando arquivo."));
    log.detail(path + u'.');
    log.blank();
    log.notice(QStringLiteral("Gravando tabela ") + lay.source + QStringLiteral(" no arquivo texto."));
    log.blank();

    QString pending;
    pending.reserve(ChunkSize + 4096);
    bool writeFailed = false;
    // Encodes with the layout's code page and empties the buffer. A short write sets writeFailed,
    // which ends the loop before the next row.
    const auto flush = [&] {
        const QByteArray bytes = CodePage::encode(pending, m_arq.codePage);
        pending.truncate(0);
        if (file.write(bytes) != bytes.size())
            writeFailed = true;
    };
    int done = 0;
    try {
        while (haveRow && !m_stop && !writeFailed) {
            ++done;
            if (progress)
                progress(done, total);
            // A line break follows a record only when appendRecord returns true; otherwise nothing
            // is added for that record.
            for (int k : std::as_const(items))
                if (m_arq.appendRecord(plan, k, values.constData(), pending))
                    pending += QLatin1String("\r\n");
            // The size is checked once per row, so one chunk can exceed ChunkSize by that row's
            // lines.
            if (pending.size() >= ChunkSize)
                flush();
            haveRow = rows.next();
            if (haveRow)
                for (int c = 0; c < columnCount; ++c)
                    values[c] = rows.value(c);
        }
    } catch (const VeskError &e) {
        readFailure(e.message());
        file.cancelWriting();
        return 2;
    }
    if (!pending.isEmpty())
        flush();
    if (writeFailed) {
        log.error(QStringLiteral("Itens. Erro ao gravar o conteúdo: "), ActivityLog::Both);
        log.detail(QStringLiteral("No arquivo texto. "), ActivityLog::Both);
        file.cancelWriting();
        return 3;
    }
    // A stopped run still commits the rows written so far, and it returns 1.
    if (m_stop)
        log.notice(QStringLiteral("Exportação interrompida pelo usuário."));
    else
        log.notice(QStringLiteral("Concluido com sucesso."));
    log.blank();
    log.blank();
    // commit() does not see a write its own flush could not finish.
    if (!file.flush() || !file.commit()) {
        log.error(QStringLiteral("Expogene. Erro ao fechar arquivo texto. "));
        return 3;
    }
    // The path is set only after a successful commit.
    m_written = path;
    return 1;
}

} // namespace vesk::leiautex

/*
 * Exports return documents from one of four views to flat files. exportReturns reads the view in
 * an order that keeps each document's rows together. It starts a new document on a change of store
 * or document number, and a new file on a split boundary or a change of file-header values. Each
 * document is written as header records, before-item groups, items, after-item groups, trailers
 * and titles after the trailer. The fiscal-operation and title groups are read per document from
 * V_CFOP and TPD_PENDEN. Lines gather in m_pending and reach m_file in chunks. The returns of
 * committed files are marked exported in TPD_RETPED, in the automatic mode only, unless any file
 * holding them failed; runAutomatic runs the four kinds in a fixed order.
 */
#include "ReturnFileWriter.h"

#include "UDMArq.h"
#include "common/Clock.h"
#include "common/CodePage.h"
#include "common/DbDateTime.h"
#include "common/Interaction.h"
#include "common/Sql.h"
#include "common/VeskError.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>

namespace vesk::leiautex {

namespace {

const QStringList kViews{QStringLiteral("V_PRENOT"), QStringLiteral("V_NOTFIS"), QStringLiteral("V_FALTA"),
                         QStringLiteral("V_RETLTO")};
// Always selected, because document and file boundaries, the group queries and the marking of
// returns read them.
const QStringList kBaseColumns{QStringLiteral("RPD_IDENTI"), QStringLiteral("RPD_PEDPAL"), QStringLiteral("RPD_PRENOT"),
                               QStringLiteral("RPD_NOTFIS"), QStringLiteral("RPD_CLI_IDENTI")};

// Characters gathered before a write to the file.
constexpr qsizetype ChunkSize = 64 * 1024;

// Fields of these roles take their values from V_CFOP or TPD_PENDEN rows, so buildStatement
// selects none of their columns from the view.
bool isGroupRole(int role)
{
    return role == Role::FiscalOperations || role == Role::Titles || role == Role::TitlesAfterTrailer;
}

} // namespace

QVariant ReturnFileWriter::Row::value(const QString &column) const
{
    // Names are looked up as the upper-cased result names; an unknown column gives a null value.
    // index must point at the run's map before any lookup.
    const int i = index->value(column, -1);
    return i < 0 ? QVariant() : values[i];
}

QString ReturnFileWriter::Row::text(const QString &column) const
{
    return value(column).toString().trimmed();
}

ReturnFileWriter::ReturnFileWriter(TDMArq &arq) : m_arq(arq) {}

ReturnFileWriter::~ReturnFileWriter()
{
    discardFile();
}

QList<int> ReturnFileWriter::recordsWithRole(int role, int from, int to) const
{
    const auto &lay = m_arq.layout;
    QList<int> out;
    // Positions run from `from` to `to`, excluding `to`; a negative `to` means all positions. The
    // result holds layout record numbers, not positions, and m_roles is indexed by the same
    // positions.
    const int end = to < 0 ? lay.recordNumbers.size() : to;
    for (int k = std::max(from, 0); k < end && k < lay.recordNumbers.size(); ++k)
        if (m_roles[k] == role)
            out << lay.recordNumbers[k];
    return out;
}

int ReturnFileWriter::firstRecordPosition(int role) const
{
    // -1 when no record has the role.
    return m_roles.indexOf(role);
}

int ReturnFileWriter::lastRecordPosition(int role) const
{
    return m_roles.lastIndexOf(role);
}

bool ReturnFileWriter::buildStatement(QString &sql, QVariantList &values)
{
    const LoadedLayout &lay = m_arq.layout;
    ActivityLog &log = m_arq.log();
    const QString source = lay.source.toUpper();
    const QSqlRecord catalogue = Sql::record(m_arq.db(), source);
    QStringList columns = kBaseColumns;
    QStringList order;
    // A source outside the four views, or one with no columns, fails like an unknown column:
    // logged, with m_failed set.
    bool ok = kViews.contains(source) && !catalogue.isEmpty();
    for (const LayoutField &f : lay.fields) {
        if (!ok)
            break;
        if (!f.hasColumn() || isGroupRole(f.role) || f.hasFixed())
            continue;
        // Column names come from the layout rows: only the view's own
        // columns are accepted.
        if (catalogue.indexOf(f.column) < 0) {
            ok = false;
            break;
        }
        if (!columns.contains(f.column))
            columns << f.column;
        // File-header columns lead the ORDER BY, so rows with the same header values are
        // consecutive and form one file.
        if (f.role == Role::FileHeader && !order.contains(f.column))
            order << f.column;
    }
    if (!ok) {
        log.error(QStringLiteral("Expogene. Erro ao montar sentença para ler arquivo de lay-out. "));
        m_failed = true;
        return false;
    }
    sql = QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + source + u' ';
    // Manual mode (empty level) reads only the listed returns, bound as integers. "0012" binds 12,
    // and text that is not a number binds 0. An empty list returns false without a log or
    // m_failed.
    if (level.isEmpty()) {
        QStringList marks;
        for (const QString &n : std::as_const(returnNumbers)) {
            marks << QStringLiteral("?");
            values << n.trimmed().toLongLong();
        }
        if (marks.isEmpty())
            return false;
        sql += QStringLiteral("WHERE RPD_IDENTI IN (") + marks.join(QStringLiteral(", ")) + QStringLiteral(") ");
    } else {
        // The automatic mode takes rows that have an emission date (invoice views) or an order
        // date, whose RPD_EXPAUT is below level (null counting as 0), and that were ordered from
        // yesterday on. With level "2", returns at 0 or 1 are picked, and markExported then sets
        // them to 2.
        const QString dateColumn = source == QLatin1String("V_NOTFIS") || source == QLatin1String("V_RETLTO")
            ? QStringLiteral("RPD_DATEMI") : QStringLiteral("RPD_DATPED");
        sql += QStringLiteral("WHERE COALESCE(CAST(") + dateColumn + QStringLiteral(" AS TEXT), '') <> '' ")
             + QStringLiteral("AND CAST(COALESCE(RPD_EXPAUT, '0') AS INTEGER) < ? AND RPD_DATPED >= ? ");
        values << level.toLongLong() << Clock::today().addDays(-1).toString(QStringLiteral("yyyy-MM-dd"));
    }
    // Rows of one return stay together and its items keep their sequence,
    // so that every run of the same data writes the same bytes.
    // A layout split by store gets each store's documents in one file; one
    // split by document gets all rows of a document into its one file (a
    // second file of the same name would replace the first).
    if (lay.splitByStore && !lay.splitByDocument)
        order << QStringLiteral("RPD_CLI_IDENTI");
    if (lay.splitByDocument && !lay.splitByStore)
        order << (FileKind::isInvoice(lay.kind) ? QStringLiteral("RPD_NOTFIS") : QStringLiteral("RPD_PRENOT"));
    // The empty entry stands for "no RPD_PEDPAL" and is removed next. A split by store with a file
    // header gives, for example: header columns, RPD_CLI_IDENTI, RPD_PEDPAL, RPD_IDENTI,
    // RIT_SEQITE.
    order << (lay.hasFileHeader ? QStringLiteral("RPD_PEDPAL") : QString()) << QStringLiteral("RPD_IDENTI");
    order.removeAll(QString());
    if (catalogue.indexOf(QStringLiteral("RIT_SEQITE")) >= 0)
        order << QStringLiteral("RIT_SEQITE");
    sql += QStringLiteral("ORDER BY ") + order.join(QStringLiteral(", "));
    return true;
}

// 1 only when rows were read, every file committed and no stop came. A stopped run still commits
// its files but returns 2, and an empty result returns 2 with m_failed false.
int ReturnFileWriter::exportReturns()
{
    ActivityLog &log = m_arq.log();
    LoadedLayout &lay = m_arq.layout;
    m_stop = false;
    m_failed = false;
    m_written.clear();
    m_fileReturns.clear();
    m_completedReturns.clear();
    m_failedReturns.clear();
    m_wantFileHeader = false;
    if (!lay.loaded || lay.fields.isEmpty())
        return 2;
    // m_roles holds, at each record position, the role of that record's first field; every
    // position lookup in this class goes through it.
    m_roles.clear();
    for (const auto &rec : std::as_const(lay.records))
        m_roles << lay.fields[rec.first()].role;

    QString sql;
    QVariantList values;
    if (!buildStatement(sql, values))
        return 2;

    QSqlQuery rows(m_arq.db());
    int total = 0;
    try {
        // Counting reads the view once more: only a progress bar needs it.
        if (progress)
            total = Sql::scalar(m_arq.db(), QStringLiteral("SELECT COUNT(*) FROM (") + sql + QStringLiteral(") T"), values).toInt();
        rows = Sql::exec(m_arq.db(), sql, values);
    } catch (const VeskError &e) {
        log.error(QStringLiteral("Expogene. Erro ao abrir/ler view, entre em contato com a manutenção"));
        log.detail(QStringLiteral("Erro....: ") + e.message());
        log.detail(QStringLiteral("Comando.: ") + sql);
        m_failed = true;
        return 2;
    }

    QHash<QString, int> index;
    const QSqlRecord rec = rows.record();
    for (int c = 0; c < rec.count(); ++c)
        index.insert(rec.fieldName(c).toUpper(), c);
    // The plan is kept in m_plan, because writeRoles passes it to appendRecord for every record
    // written.
    m_plan = FieldPlan(lay, [&index](const QString &column) { return index.value(column, -1); });
    m_pending.truncate(0);
    m_pending.reserve(ChunkSize + 4096);

    // File-header pairs start with a value no row carries.
    QList<QPair<QString, QString>> fileHeader;
    for (const LayoutField &f : std::as_const(lay.fields))
        if (f.role == Role::FileHeader && f.hasColumn() && !f.hasFixed())
            fileHeader << qMakePair(f.column, QStringLiteral("º"));

    const QString docColumn = FileKind::isInvoice(lay.kind) ? QStringLiteral("RPD_NOTFIS") : QStringLiteral("RPD_PRENOT");
    // Without a file header, the first row always opens a file.
    bool newFile = !lay.hasFileHeader;
    bool first = true;
    bool failed = false;
    int done = 0;
    Row prev;
    Row row;
    prev.index = row.index = &index;
    QString prevStore, prevDoc, prevReturn;

    const int columnCount = rec.count();
    while (!m_stop && rows.next()) {
        row.values.resize(columnCount);
        for (int c = 0; c < columnCount; ++c)
            row.values[c] = rows.value(c);
        ++done;
        if (progress)
            progress(done, total);
        const QString store = row.text(QStringLiteral("RPD_CLI_IDENTI"));
        const QString doc = row.text(docColumn);
        const QString ret = row.text(QStringLiteral("RPD_IDENTI"));
        // A new return number alone, with the same store and document, does not start a new
        // document.
        const bool newDocument = first || store != prevStore || doc != prevDoc;

        bool startFile = false;
        if (!lay.hasFileHeader) {
            // Only one kind of split starts files: store changes when split by store only,
            // document changes when split by document only. With both splits or neither, the whole
            // run is one file.
            startFile = newFile
                || (lay.splitByStore && !lay.splitByDocument && store != prevStore)
                || (lay.splitByDocument && !lay.splitByStore && doc != prevDoc);
            newFile = false;
        } else {
            // A file header of fixed data alone changes with no row: the
            // run still needs its one file.
            if (first) {
                startFile = true;
                m_wantFileHeader = true;
            }
            // The text of each file-header column is compared with the previous row's; any change
            // starts a file and asks writeHeader for the FileHeader records.
            for (auto &pair : fileHeader) {
                const QString v = RecordFormat::naturalText(row.value(pair.first), lay.decimalSeparator);
                if (v != pair.second) {
                    pair.second = v;
                    startFile = true;
                    m_wantFileHeader = true;
                }
            }
        }

        // prev holds the last written row, so groups and trailers of the closing document use its
        // values. A file trailer is added only when a file ends here.
        if (!first && (newDocument || startFile)) {
            if (!closeDocument(prev, startFile)) {
                failed = true;
                break;
            }
            log.notice(QStringLiteral("Gravando pedido ") + prevDoc + QStringLiteral(" no arquivo texto."));
            log.blank();
            log.blank();
            if (startFile && !closeFile()) {
                failed = true;
                break;
            }
        }
        if (startFile && !openExportFile(row)) {
            failed = true;
            break;
        }
        // Each return is listed once per file; openExportFile has just emptied the list when a
        // file starts.
        if ((m_fileReturns.isEmpty() || m_fileReturns.last() != ret) && !m_fileReturns.contains(ret))
            m_fileReturns << ret;
        prevDoc = doc;
        prevStore = store;
        prevReturn = ret;
        if ((newDocument || startFile) && !writeHeader(row)) {
            failed = true;
            break;
        }
        if (!writeRoles(Role::Item, Role::Item, row, QStringLiteral("Itens. Erro ao gravar o conteúdo: "))) {
            failed = true;
            break;
        }
        // After the swap, prev holds this row and row keeps a buffer that is refilled on the next
        // read. A failure breaks out before the swap, so row still holds the failing row.
        prev.values.swap(row.values);
        first = false;
    }

    int result = 2;
    m_failed = failed;
    if (failed) {
        // The row that failed did not reach any file: its return is incomplete.
        if (!row.values.isEmpty() && !row.values[0].isNull())
            m_failedReturns.insert(row.text(QStringLiteral("RPD_IDENTI")));
        discardFile();
    } else if (!first) {
        // The last document always ends with the file trailer.
        if (closeDocument(prev, true) && closeFile()) {
            if (!m_stop) {
                log.notice(QStringLiteral("Gravando pedido ") + prevDoc + QStringLiteral(" no arquivo texto."));
                log.blank();
                log.notice(QStringLiteral("Concluido com sucesso."));
                log.blank();
                result = 1;
            }
        } else {
            discardFile();
            m_failed = true;
        }
    }
    // Runs after a failure or a stop too, so returns already in committed files are still marked.
    markCompletedReturns();
    if (m_stop) {
        log.notice(QStringLiteral("Exportação interrompida pelo usuário."));
        log.blank();
    }
    return result;
}

bool ReturnFileWriter::writeHeader(const Row &row)
{
    // The flag is consumed here, so FileHeader records go only with the first document of a new
    // file; DocumentHeader records go with every document.
    const bool fileHeader = m_wantFileHeader;
    m_wantFileHeader = false;
    if (!writeRoles(Role::DocumentHeader, fileHeader ? Role::FileHeader : Role::DocumentHeader, row,
                    QStringLiteral("Cabeçalho. Erro ao gravar o conteúdo: ")))
        return false;
    // Fiscal operations and titles laid out between the header and the
    // items belong before the items.
    const int items = firstRecordPosition(Role::Item);
    // The check covers positions after the last document header, or from 0 when there is none;
    // writeGroup then writes every such record that lies before the first item.
    const int headerEnd = std::max(lastRecordPosition(Role::DocumentHeader), 0);
    if (items < 0)
        return true;
    if (!recordsWithRole(Role::FiscalOperations, headerEnd, items).isEmpty() && !writeGroup(-Role::FiscalOperations, row))
        return false;
    if (!recordsWithRole(Role::Titles, headerEnd, items).isEmpty() && !writeGroup(-Role::Titles, row))
        return false;
    return true;
}

bool ReturnFileWriter::closeDocument(const Row &row, bool withFileTrailer)
{
    // With no item records in the layout, no group is written after the items; trailers and titles
    // after the trailer still are.
    const int items = lastRecordPosition(Role::Item);
    if (items >= 0) {
        if (!recordsWithRole(Role::FiscalOperations, items + 1).isEmpty() && !writeGroup(Role::FiscalOperations, row))
            return false;
        if (!recordsWithRole(Role::Titles, items + 1).isEmpty() && !writeGroup(Role::Titles, row))
            return false;
    }
    if (!writeRoles(Role::DocumentTrailer, withFileTrailer ? Role::FileTrailer : Role::DocumentTrailer, row,
                    QStringLiteral("Rodapé. Erro ao gravar o conteúdo: ")))
        return false;
    if (!recordsWithRole(Role::TitlesAfterTrailer).isEmpty() && !writeGroup(Role::TitlesAfterTrailer, row))
        return false;
    return true;
}

// A negative role asks for the records of that role laid out before the
// items; a positive one for those after them (role 10: all of them).
bool ReturnFileWriter::writeGroup(int role, const Row &row)
{
    ActivityLog &log = m_arq.log();
    const bool before = role < 0;
    const int r = before ? -role : role;
    const int firstItem = firstRecordPosition(Role::Item);
    const int lastItem = lastRecordPosition(Role::Item);
    // Before: positions before the first item. After: positions past the last item.
    // TitlesAfterTrailer: every position of that role.
    const QList<int> records = r == Role::TitlesAfterTrailer ? recordsWithRole(r)
        : before ? recordsWithRole(r, 0, firstItem) : recordsWithRole(r, lastItem + 1);
    const bool cfop = r == Role::FiscalOperations;
    const QString prefix = cfop ? QStringLiteral("CFOP. Erro ao gravar o conteúdo: ")
                                : QStringLiteral("Titulo. Erro ao gravar o conteúdo: ");
    QSqlQuery q(m_arq.db());
    try {
        q = cfop ? Sql::exec(m_arq.db(), QStringLiteral("SELECT * FROM V_CFOP WHERE CFO_RPD_IDENTI = ?"),
                             {row.value(QStringLiteral("RPD_IDENTI"))})
                 : Sql::exec(m_arq.db(), QStringLiteral("SELECT * FROM TPD_PENDEN WHERE PEN_NUMNOT = ?"),
                             {row.text(QStringLiteral("RPD_NOTFIS"))});
    } catch (const VeskError &) {
        // A query that cannot be opened is logged, and true lets the document go on without this
        // group; neither the file nor the return is failed for it.
        log.error(cfop ? QStringLiteral("CFOP. Erro ao abrir view. ") : QStringLiteral("Titulo. Erro ao abrir tabela. "),
                  ActivityLog::Both);
        return true;
    }
    while (q.next()) {
        const QSqlRecord groupRow = q.record();
        // Group fields read their columns by name from the V_CFOP or TPD_PENDEN row; an empty
        // built line is skipped.
        const RowValue value = [&groupRow](const QString &column) { return groupRow.value(column); };
        for (int record : records) {
            const QString line = m_arq.buildRecord(record, value);
            if (!line.isEmpty() && !writeLine(line, prefix))
                return false;
        }
    }
    return true;
}

bool ReturnFileWriter::writeRoles(int role, int otherRole, const Row &row, const QString &failurePrefix)
{
    // Records are written in layout order; those for which appendRecord returns false add nothing
    // and are skipped.
    for (qsizetype k = 0; k < m_roles.size(); ++k) {
        if (m_roles[k] != role && m_roles[k] != otherRole)
            continue;
        const qsizetype start = m_pending.size();
        if (!m_arq.appendRecord(m_plan, int(k), row.values.constData(), m_pending))
            continue;
        // The line's start is kept so that a failing flush can log the line that triggered it.
        m_lineStart = start;
        if (!endLine(failurePrefix))
            return false;
    }
    return true;
}

bool ReturnFileWriter::writeLine(const QString &line, const QString &failurePrefix)
{
    m_lineStart = m_pending.size();
    m_pending += line;
    return endLine(failurePrefix);
}

// Lines gather in one buffer and reach the file in large pieces.
bool ReturnFileWriter::endLine(const QString &failurePrefix)
{
    m_pending += QLatin1String("\r\n");
    // A flush happens only when the buffer reaches ChunkSize, and a write failure there is logged
    // with the given prefix.
    return m_pending.size() < ChunkSize || flushPending(&failurePrefix);
}

bool ReturnFileWriter::flushPending(const QString *failurePrefix)
{
    if (m_pending.isEmpty())
        return true;
    const QByteArray bytes = CodePage::encode(m_pending, m_arq.codePage);
    const bool ok = m_file && m_file->write(bytes) == bytes.size();
    // Every line in the buffer ends in "\r\n", so chopped(2) drops exactly that from the last
    // line.
    const QString line = QStringView(m_pending).mid(m_lineStart).chopped(2).toString();
    m_pending.truncate(0);
    m_lineStart = 0;
    // closeFile passes no prefix, so nothing is logged here; closeFile logs the failure with the
    // file's error text.
    if (ok || !failurePrefix)
        return ok;
    ActivityLog &log = m_arq.log();
    log.error(*failurePrefix, ActivityLog::Both);
    log.detail(line, ActivityLog::Both);
    log.detail(QStringLiteral("No arquivo texto. "), ActivityLog::Both);
    return false;
}

bool ReturnFileWriter::openExportFile(const Row &row)
{
    ActivityLog &log = m_arq.log();
    const LoadedLayout &lay = m_arq.layout;
    // The folder comes from the kind's export settings, with the program folder passed as the
    // fallback.
    QString folder = m_arq.folders.exportFolderFor(lay.kind, TDMArq::programFolder());
    if (!QDir(folder).exists()) {
        log.error(QStringLiteral("Diretório ") + folder + QStringLiteral(" não existe."), ActivityLog::Both);
        return false;
    }
    const QString name = m_arq.fileNameFromFields([&row](const QString &column) { return row.value(column); });
    if (name.isEmpty()) {
        log.notice(QStringLiteral("Nome do arquivo não informado, exportação cancelada."));
        return false;
    }
    const QString path = QDir(folder).filePath(name);
    // A file of an earlier run is replaced; one this run has already
    // completed goes on, or the documents in it (marked exported, in the
    // automatic mode) would be lost.
    QByteArray earlier;
    if (m_written.contains(path)) {
        QFile done(path);
        if (!done.open(QIODevice::ReadOnly)) {
            log.error(QStringLiteral("Erro ao criar arquivo de saida. "), ActivityLog::Both);
            return false;
        }
        earlier = done.readAll();
    }
    m_file = std::make_unique<QSaveFile>(path);
    // The earlier content is written first, so this file's new documents follow it.
    if (!m_file->open(QIODevice::WriteOnly) || m_file->write(earlier) != earlier.size()) {
        log.error(QStringLiteral("Erro ao criar arquivo de saida. "), ActivityLog::Both);
        discardFile();
        return false;
    }
    m_fileReturns.clear();
    log.notice(QStringLiteral("Gerando arquivo."));
    log.detail(path + u'.');
    log.blank();
    return true;
}

bool ReturnFileWriter::closeFile()
{
    if (!m_file)
        return true;
    // The name is taken before the reset, as it is later added to m_written.
    const QString path = m_file->fileName();
    // commit() does not see a write its own flush could not finish (a full
    // disk): flushed and checked first.
    const bool ok = flushPending(nullptr) && m_file->flush() && m_file->commit();
    // Read before the reset, which destroys the file object.
    const QString why = m_file->errorString();
    m_file.reset();
    if (!ok) {
        m_arq.log().error(QStringLiteral("Expogene. Erro ao fechar arquivo texto. ") + why);
        for (const QString &ret : std::as_const(m_fileReturns))
            m_failedReturns.insert(ret);
        m_fileReturns.clear();
        return false;
    }
    // A path reopened in the same run is listed once.
    if (!m_written.contains(path))
        m_written << path;
    // Only complete files mark their returns, at the end of the run: a
    // return whose rows went to two files waits for both.
    for (const QString &ret : std::as_const(m_fileReturns))
        m_completedReturns.insert(ret);
    m_fileReturns.clear();
    return true;
}

void ReturnFileWriter::discardFile()
{
    m_pending.truncate(0);
    if (m_file) {
        // cancelWriting makes the commit drop the temporary file, so any file already at that path
        // is left as it was.
        m_file->cancelWriting();
        m_file->commit();
        m_file.reset();
    }
    // Returns already written into the cancelled file are marked failed, so they stay unexported
    // even if another file holds them.
    for (const QString &ret : std::as_const(m_fileReturns))
        m_failedReturns.insert(ret);
    m_fileReturns.clear();
}

void ReturnFileWriter::markCompletedReturns()
{
    // A return listed both as completed and as failed (its rows went to two files, one of which
    // failed) is not marked.
    if (!level.isEmpty())
        for (const QString &ret : std::as_const(m_completedReturns))
            if (!m_failedReturns.contains(ret))
                markExported(ret);
    m_completedReturns.clear();
    m_failedReturns.clear();
}

void ReturnFileWriter::markExported(const QString &returnNumber)
{
    QSqlDatabase &db = m_arq.db();
    try {
        // Each return is marked in its own transaction; a failure is reported to the user and the
        // log, and the other returns are still marked.
        Sql::Transaction tx(db);
        Sql::exec(db, QStringLiteral(
            "UPDATE TPD_RETPED SET RPD_EXPAUT = ?, RPD_DATALT = ? WHERE RPD_IDENTI = ?"),
            {level, DbDateTime::nowText(), returnNumber.toLongLong()});
        tx.commit();
    } catch (const VeskError &e) {
        const QString head = QStringLiteral("Erro ao gravar tabela CMDEXPAUT.\r\nDescr.:") + e.message();
        m_arq.ui().error(head);
        m_arq.log().error(head + QStringLiteral("\r\nValor dos parametros:\r\nrpd_expaut = ") + level
                          + QStringLiteral("; rpd_identi = ") + returnNumber + QStringLiteral("\r\n") + e.message() + u'.');
    }
}

int ReturnFileWriter::runAutomatic(const QList<KindSettings> &pending)
{
    int exported = 0;
    bool anyFailed = false;
    // Kinds run in this fixed order, each with the first settings row of that kind; a kind with no
    // row is skipped.
    for (const QString &kind : {FileKind::PreInvoices, FileKind::Invoices, FileKind::Shortages, FileKind::InvoicesWithBatch}) {
        const KindSettings *row = nullptr;
        for (const KindSettings &ks : pending)
            if (ks.kind == kind) {
                row = &ks;
                break;
            }
        if (!row)
            continue;
        m_arq.kind = kind;
        // A blank direction means export; a layout that cannot be loaded, or has no fields, skips
        // its kind.
        if (!m_arq.loadDefaultLayout(kind, row->direction.isEmpty() ? Direction::Export : row->direction, true))
            continue;
        m_arq.layout.settings = *row;
        if (!m_arq.layout.loaded || m_arq.layout.fields.isEmpty())
            continue;
        level = row->level;
        if (exportReturns() == 1)
            ++exported;
        // m_failed ends true if any kind failed, and a stop ends the loop. The result counts the
        // kinds whose run returned 1.
        anyFailed = anyFailed || m_failed;
        if (m_stop)
            break;
    }
    m_failed = anyFailed;
    return exported;
}

} // namespace vesk::leiautex

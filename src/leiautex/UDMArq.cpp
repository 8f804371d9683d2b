/*
 * Reads a file kind's settings and its default layout from the database, then turns row values
 * into record text and file names for that layout. openKindSettings reads the kind's TPD_LAYCON
 * row and calls loadDefaultLayout, which reads the layout header, then its fields ordered by
 * record, first column and sequence. It refuses any field whose columns fall outside the allowed
 * range and indexes the records. openAutoKindSettings lists export kinds that have an automatic
 * export level still pending. buildRecord, appendRecord and fileNameFromFields render values
 * through RecordFormat or FieldPlan, and each formatting failure goes to reportFailure, which
 * writes a heading once per failure kind and then the field's details to the activity log.
 */
#include "UDMArq.h"

#include "common/Clock.h"
#include "common/DataFolder.h"
#include "common/FileNames.h"
#include "common/Interaction.h"
#include "common/Sql.h"
#include "common/VeskError.h"

#include <QDate>
#include <QSqlQuery>

#include <limits>

namespace vesk::leiautex {

namespace {

// A column number as stored; one that is no number or does not fit an
// int reads as -1, which the bounds check refuses.
int columnValue(const QVariant &v)
{
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    // For example 40 gives 40, while -5, "abc" or 3000000000 (above the int maximum) give -1.
    return ok && n >= 0 && n <= std::numeric_limits<int>::max() ? int(n) : -1;
}

} // namespace

// ui and log are held by reference, so both must outlive this object.
TDMArq::TDMArq(QSqlDatabase db, Interaction &ui, ActivityLog &log)
    : m_db(std::move(db)), m_ui(ui), m_log(log)
{
}

QString TDMArq::programFolder()
{
    // The installation's writable folder, which the program hands on.
    return DataFolder::current();
}

bool TDMArq::openKindSettings(const QString &fileKind, const QString &dir)
{
    // The reset includes the settings, so loadDefaultLayout keeps these empty settings rather than
    // those of an earlier kind.
    layout = LoadedLayout();
    KindSettings ks;
    ks.kind = fileKind;
    ks.direction = dir;
    try {
        QSqlQuery q = Sql::exec(m_db, QStringLiteral(
            "SELECT LCF_TIPARQ, LCF_INOUT, LCF_DIRETO, LCF_EXPAUT, LCF_MOVARQ "
            "FROM TPD_LAYCON WHERE LCF_INOUT = ? AND LCF_TIPARQ = ?"), {dir, fileKind});
        // Only the first matching row is used; with none, ks.found stays false and the default
        // layout is still loaded.
        if (q.next()) {
            ks.found = true;
            ks.folder = q.value(2).toString().trimmed();
            ks.autoExport = q.value(3).toInt() == 1;
            ks.moveFile = q.value(4).toInt() == 1;
        }
    } catch (const VeskError &e) {
        // An error naming LCF_MOVARQ is taken as that column being absent: after the message, true
        // is returned without loading any layout, so `layout` stays empty.
        if (e.message().contains(QLatin1String("LCF_MOVARQ"), Qt::CaseInsensitive)) {
            m_ui.error(QStringLiteral("Campo para mover arquivo automaticamente não existe.\r\nEntre em contato com suporte"));
            return true;
        }
        m_ui.error(QStringLiteral("Erro ao abrir tabela tpd_laycon (manual)."));
        return false;
    }
    // Only a manual export complains about a missing default layout. For example, dir Export with
    // automatic false gives announce true, so quietWhenMissing is false; imports and automatic
    // runs stay quiet.
    const bool announce = dir == Direction::Export && !automatic;
    if (!loadDefaultLayout(fileKind, dir, !announce))
        return false;
    // Set only after loading, because loadDefaultLayout keeps whatever settings it finds, here the
    // reset ones; on a false return they are not stored.
    layout.settings = ks;
    return true;
}

bool TDMArq::openAutoKindSettings(QList<KindSettings> &pending)
{
    // Cleared first, so a failed query leaves the caller an empty list.
    pending.clear();
    // Levels are numbers: level 10 lies above level 9.
    const QString yesterday = Clock::today().addDays(-1).toString(QStringLiteral("yyyy-MM-dd"));
    try {
        // Each row pairs an export kind that has automatic export on with a level whose status
        // matches an order changed since yesterday. The level must be above the level already
        // exported for that order, read as 0 when null, and the order must have at least one
        // returned item.
        QSqlQuery q = Sql::exec(m_db, QStringLiteral(
            "SELECT LCF.LCF_TIPARQ, LCF.LCF_INOUT, LCF.LCF_DIRETO, LCF.LCF_EXPAUT, LCF.LCF_MOVARQ, "
            "       DPA.DPA_PARCH1, DPA.DPA_IDENTI "
            "FROM TPD_PEDIDO PED, TPD_RETPED RPD, TPD_DETPAR DPA, TPD_LAYCON LCF "
            "WHERE PED.PED_DATALT >= ? "
            "  AND PED.PED_PEDPAL = RPD.RPD_PEDPAL "
            "  AND DPA.CPA_CPA_IDENTI = 'PED_EXPAUT' "
            "  AND DPA.DPA_PARCH1 = PED.PED_STATUS "
            "  AND CAST(DPA.DPA_IDENTI AS INTEGER) > CAST(COALESCE(RPD.RPD_EXPAUT, '0') AS INTEGER) "
            "  AND DPA.DPA_PARCH2 = LCF.LCF_TIPARQ "
            "  AND LCF.LCF_INOUT = '1' "
            "  AND LCF.LCF_EXPAUT = 1 "
            "  AND EXISTS (SELECT 1 FROM TPD_RETITE RIT WHERE RIT.RIT_RPD_IDENTI = RPD.RPD_IDENTI) "
            "GROUP BY DPA.DPA_IDENTI, DPA.DPA_PARCH2, LCF.LCF_TIPARQ, LCF.LCF_INOUT, "
            "         LCF.LCF_DIRETO, LCF.LCF_EXPAUT, LCF.LCF_MOVARQ, DPA.DPA_PARCH1 "
            "ORDER BY CAST(DPA.DPA_IDENTI AS INTEGER)"), {yesterday});
        while (q.next()) {
            KindSettings ks;
            ks.found = true;
            ks.kind = q.value(0).toString().trimmed();
            ks.direction = q.value(1).toString().trimmed();
            ks.folder = q.value(2).toString().trimmed();
            // Always true here, because the query only accepts LCF_EXPAUT = 1.
            ks.autoExport = true;
            ks.moveFile = q.value(4).toInt() == 1;
            ks.level = q.value(6).toString().trimmed();
            pending << ks;
        }
    } catch (const VeskError &) {
        m_ui.error(QStringLiteral("Erro ao abrir tabela tpd_laycon (automático)."));
        return false;
    }
    return true;
}

bool TDMArq::loadDefaultLayout(const QString &fileKind, const QString &dir, bool quietWhenMissing)
{
    // Settings survive the reset; everything else from an earlier layout is dropped.
    const KindSettings keep = layout.settings;
    layout = LoadedLayout();
    layout.settings = keep;
    layout.kind = fileKind;
    layout.direction = dir;
    try {
        QSqlQuery q = Sql::exec(m_db, QStringLiteral(
            "SELECT LPA_IDENTI, LPA_DESCRI, LPA_MULPED, LPA_MULFIL, LPA_MULARQ, LPA_MULEMP, "
            "       LPA_CLIDEF, LPA_CONSUL, LPA_SEPDEC "
            "FROM TPD_LAYPAR WHERE LPA_TIPARQ = ? AND LPA_INOUT = ? AND LPA_PADRAO = 1 "
            "ORDER BY LPA_IDENTI"), {fileKind, dir});
        // A missing default layout is not a failure: true is returned without layout.loaded being
        // set, so callers have to look at loaded.
        if (!q.next()) {
            if (!quietWhenMissing)
                m_ui.error(QStringLiteral("Não há um lay-out definido como padrao. Verifique seu cadastro de lay-out."));
            return true;
        }
        layout.id = q.value(0).toInt();
        layout.description = q.value(1).toString();
        layout.splitByDocument = q.value(2).toInt() == 1;
        layout.splitByStore = q.value(3).toInt() == 1;
        layout.splitFiles = q.value(4).toInt() == 1;
        layout.splitCompanies = q.value(5).toInt() == 1;
        layout.defaultClient = q.value(6);
        layout.source = q.value(7).toString().trimmed();
        // Only a stored comma selects ','; anything else, null included, gives '.'.
        layout.decimalSeparator = q.value(8).toString() == QLatin1String(",") ? u',' : u'.';
    } catch (const VeskError &) {
        m_ui.error(QStringLiteral("Erro ao abrir tabela LayPar."));
        return false;
    }
    try {
        // The LEFT JOINs keep fields with no column or format entry; for those, the column, table,
        // mask, operation and factor read as empty or null.
        QSqlQuery q = Sql::exec(m_db, QStringLiteral(
            "SELECT LDE.LDE_SEQUEN, LDE.LDE_REGIST, LDE.LDE_REGASS, LDE.LDE_COLINI, LDE.LDE_COLFIM, "
            "       LDE.LDE_TIPDAD, CAM.DPA_DESRED, CAM.DPA_DESCRI, FMT.DPA_PARCH1, FMT.DPA_PARCH2, "
            "       FMT.DPA_PARNB1, LDE.LDE_DADFIX "
            "FROM TPD_LAYDET LDE "
            "LEFT JOIN TPD_DETPAR CAM ON CAM.CPA_CPA_IDENTI = 'LDE_CAMGRA' AND CAM.DPA_IDENTI = LDE.LDE_CAMGRA "
            "LEFT JOIN TPD_DETPAR FMT ON FMT.CPA_CPA_IDENTI = 'LDE_TIPFOR' AND FMT.DPA_IDENTI = LDE.LDE_TIPFOR "
            "WHERE LDE.LPA_LPA_IDENTI = ? "
            "ORDER BY LDE.LDE_REGIST, LDE.LDE_COLINI, LDE.LDE_SEQUEN"), {layout.id});
        while (q.next()) {
            LayoutField f;
            f.sequence = q.value(0).toInt();
            f.record = q.value(1).toInt();
            f.role = q.value(2).toInt();
            f.firstColumn = columnValue(q.value(3));
            f.lastColumn = columnValue(q.value(4));
            f.dataType = q.value(5).toString().trimmed();
            f.column = q.value(6).toString().trimmed().toUpper();
            f.table = q.value(7).toString().trimmed();
            f.mask = q.value(8).toString();
            f.op = q.value(9).toString().trimmed();
            f.factor = q.value(10);
            f.fixed = q.value(11).toString();
            if (f.role == Role::FileHeader)
                layout.hasFileHeader = true;
            layout.fields << f;
        }
    } catch (const VeskError &) {
        m_ui.error(QStringLiteral("Erro ao abrir tabela LayDet."));
        return false;
    }
    // Columns come from the database: a layout asking for a field of two
    // thousand million characters is refused, never rendered.
    const QString outside = boundsError(layout.id, layout.fields);
    if (!outside.isEmpty()) {
        m_ui.error(outside);
        // A refused layout is emptied just as at entry, keeping settings, kind and direction, and
        // loaded stays unset.
        const KindSettings keepSettings = layout.settings;
        layout = LoadedLayout();
        layout.settings = keepSettings;
        layout.kind = fileKind;
        layout.direction = dir;
        return false;
    }
    // Any field with the file-header role turns all four split switches off, whatever the table
    // holds.
    if (layout.hasFileHeader)
        layout.splitByDocument = layout.splitByStore = layout.splitFiles = layout.splitCompanies = false;
    // Runs only once the field list is final and checked, so the record index matches
    // layout.fields.
    layout.indexRecords();
    layout.loaded = true;
    // An empty field list still counts as loaded and returns true after the message.
    if (layout.fields.isEmpty())
        m_ui.error(QStringLiteral("Não há detalhes no lay-out que você selecionou. Verifique seu cadastro de lay-out."));
    return true;
}

QString TDMArq::fileNameFromFields(const RowValue &row)
{
    QString name;
    QString extension;
    int firstNamed = 0;
    // Fields with a negative role are skipped. A name is built only when the first field with role
    // ≥ 0 is a file-name field, which, given the load order, means it sorts first by record and
    // column.
    while (firstNamed < layout.fields.size() && layout.fields[firstNamed].role < 0)
        ++firstNamed;
    if (firstNamed < layout.fields.size() && layout.fields[firstNamed].role == Role::FileName) {
        for (const LayoutField &f : std::as_const(layout.fields)) {
            if (f.role != Role::FileName)
                continue;
            // A fixed text starting with '.' sets the extension, and a later one replaces an
            // earlier one. Other fixed texts and rendered column values join the name in field
            // order: fixed "PED", column value "0042" and fixed ".txt" give name "PED0042" and
            // extension "txt".
            if (f.hasFixed()) {
                if (f.fixed.startsWith(u'.'))
                    extension = f.fixed.mid(1).trimmed();
                else
                    name += f.fixed.trimmed();
            } else if (f.hasColumn()) {
                name += renderField(row(f.column), f);
            }
        }
    }
    name = plainFileName(name);
    extension = plainFileName(extension);
    // With no name the result is empty even when an extension was found, so a bare ".txt" is never
    // returned.
    if (name.isEmpty())
        return {};
    return extension.isEmpty() ? name : name + u'.' + extension;
}

QString TDMArq::boundsError(int layoutId, const QList<LayoutField> &fields)
{
    for (const LayoutField &f : fields) {
        // For example, first 5 with last 4 fails, first 1 with last MaxWidth passes, and a -1 from
        // columnValue fails the first test.
        const bool inside = f.firstColumn >= 1 && f.lastColumn >= f.firstColumn && f.lastColumn <= MaskFormatter::MaxWidth;
        // Stops at the first bad field; an empty result means every field fits, and so does an
        // empty list.
        if (!inside)
            return QStringLiteral("O lay-out %1 tem colunas fora dos limites (de 1 a %2) na sequência %3 do registro %4: "
                                  "coluna inicial %5, coluna final %6. Verifique seu cadastro de lay-out.")
                .arg(layoutId).arg(MaskFormatter::MaxWidth).arg(f.sequence).arg(f.record).arg(f.firstColumn).arg(f.lastColumn);
    }
    return {};
}

bool TDMArq::appendRecord(const FieldPlan &plan, int position, const QVariant *values, QString &out)
{
    // Fields with column < 0 are rendered from this null value; for the others, values must reach
    // index f.column.
    static const QVariant null;
    // Marks where this record starts, so a blank record can be cut back off.
    const qsizetype start = out.size();
    for (const FieldPlan::Field &f : plan.record(position)) {
        const QVariant &value = f.column >= 0 ? values[f.column] : null;
        const RecordFormat::Failure failure = FieldPlan::append(f, value, layout.decimalSeparator, out);
        // A failure is logged, but the field's output stays and the loop goes on.
        if (failure != RecordFormat::Failure::None)
            reportFailure(failure, value, *f.layout);
    }
    // Any non-space character keeps the record and returns true; a record of whitespace only is
    // removed from out and false is returned.
    for (qsizetype i = start; i < out.size(); ++i)
        if (!out[i].isSpace())
            return true;
    out.truncate(start);
    return false;
}

QString TDMArq::renderField(const QVariant &value, const LayoutField &field)
{
    const RecordFormat::Rendered r = RecordFormat::renderField(value, field, layout.decimalSeparator);
    // The failure is logged, yet whatever text came back is still returned.
    if (r.failure != RecordFormat::Failure::None)
        reportFailure(r.failure, value, field);
    return r.text;
}

void TDMArq::reportFailure(RecordFormat::Failure failure, const QVariant &value, const LayoutField &field)
{
    const QString shown = RecordFormat::naturalText(value, layout.decimalSeparator);
    if (failure == RecordFormat::Failure::Operation) {
        // Operation and format failures each get their heading once per TDMArq, since this code
        // only ever sets these flags.
        if (!m_operationHeadingWritten) {
            m_log.error(QStringLiteral("Erro ao executar operação."), ActivityLog::Both);
            m_operationHeadingWritten = true;
        }
        m_log.error(QStringLiteral("Campo ..: ") + field.column, ActivityLog::Both);
        m_log.error(QStringLiteral("Conteudo: ") + shown + u' ' + field.op + u' '
                        + RecordFormat::naturalText(field.factor, u'.'), ActivityLog::Both);
        return;
    }
    if (!m_formatHeadingWritten) {
        m_log.error(QStringLiteral("Erro ao formatar. "), ActivityLog::Both);
        m_formatHeadingWritten = true;
    }
    m_log.error(QStringLiteral("Campo ........: ") + field.column, ActivityLog::Both);
    m_log.error(QStringLiteral("Conteudo .....: ") + shown, ActivityLog::Both);
    // The mask, columns and width go out as detail lines, after the field and content error lines.
    m_log.detail(QStringLiteral("Formato ......: ") + field.mask, ActivityLog::Both);
    m_log.detail(QStringLiteral("Coluna final .: ") + QString::number(field.lastColumn), ActivityLog::Both);
    m_log.detail(QStringLiteral("Coluna inicial: ") + QString::number(field.firstColumn), ActivityLog::Both);
    m_log.detail(QStringLiteral("Tamanho ......: ") + QString::number(field.width()), ActivityLog::Both);
}

QString TDMArq::buildRecord(int record, const RowValue &row)
{
    QString out;
    // Fields come in the order fieldsOf gives for this record; fixed text wins over a column when
    // a field has both.
    for (int i : layout.fieldsOf(record)) {
        const LayoutField &f = layout.fields[i];
        if (f.hasFixed())
            out += RecordFormat::renderFixed(f.fixed, f.width());
        else if (f.hasColumn())
            out += renderField(row(f.column), f);
    }
    // A whitespace-only record gives an empty QString, but a non-blank one is returned untrimmed,
    // keeping its column padding.
    return out.trimmed().isEmpty() ? QString() : out;
}

} // namespace vesk::leiautex

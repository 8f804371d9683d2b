/*
 * Reads and writes the layout tables: TPD_LAYPAR for layouts, TPD_LAYDET for their fields, and
 * TPD_LAYCON for the switches of each kind and direction. The vocabulary lists come from
 * TPD_DETPAR by group. The check methods return messages the person reads. Each save method runs
 * its check first and returns the first message through `error`. It then writes in one
 * Sql::Transaction, stamping audit columns with `program` and `now()`. Database failures arrive as
 * VeskError and become the error text. Saving or deleting a field shifts the later fields of its
 * record, so the columns that follow keep their place relative to it.
 */
#include "LayoutEditor.h"

#include "LayoutModel.h"
#include "MaskFormatter.h"
#include "RecordFormat.h"
#include "common/DbDateTime.h"
#include "common/Sql.h"
#include "common/VeskError.h"

#include <QHash>
#include <QMap>
#include <QSqlQuery>

#include <algorithm>

namespace vesk::leiautex {

namespace {

// `order` is pasted into the SQL, not bound, so it must be a column expression. The fifth column
// becomes text with up to 15 significant digits, so 2.0 gives "2", and NULL stays empty.
QList<Choice> readChoices(QSqlDatabase db, const QString &group, const QString &order)
{
    QList<Choice> out;
    QSqlQuery q = Sql::exec(db, QStringLiteral(
        "SELECT DPA_IDENTI, DPA_DESRED, DPA_PARCH1, DPA_PARCH2, DPA_PARNB1, DPA_DESCRI FROM TPD_DETPAR WHERE CPA_CPA_IDENTI = ? ORDER BY ")
        + order, {group});
    while (q.next())
        out << Choice{q.value(0).toString().trimmed(), q.value(1).toString().trimmed(), q.value(2).toString().trimmed(),
                      q.value(3).toString().trimmed(), q.value(4).isNull() ? QString() : QString::number(q.value(4).toDouble(), 'g', 15),
                      q.value(5).toString().trimmed()};
    return out;
}

// The table a role draws its fields from; empty: any.
QString roleSource(int role)
{
    // Fiscal operations draw on V_CFOP, both title roles on TPD_PENDEN, and an item field on any
    // table; every other role uses TPD_PEDIDO.
    switch (role) {
    case Role::FiscalOperations: return QStringLiteral("V_CFOP");
    case Role::Titles:
    case Role::TitlesAfterTrailer: return QStringLiteral("TPD_PENDEN");
    case Role::Item: return QString();
    default: return QStringLiteral("TPD_PEDIDO");
    }
}

// Blank or whitespace-only text is bound as SQL NULL; any other text is bound untrimmed.
QVariant nullIfEmpty(const QString &s)
{
    return s.trimmed().isEmpty() ? QVariant() : QVariant(s);
}

} // namespace

LayoutEditor::LayoutEditor(QSqlDatabase db) : m_db(std::move(db)) {}

QList<Choice> LayoutEditor::kinds() const
{
    return readChoices(m_db, QStringLiteral("LPA_TIPARQ"), QStringLiteral("DPA_DESRED"));
}

QList<Choice> LayoutEditor::roles(const QString &kind) const
{
    // The cast sorts the codes as numbers, so "10" follows "2". Generic files keep roles "0" and
    // "2", product files only "2", and every other kind keeps the whole list.
    QList<Choice> all = readChoices(m_db, QStringLiteral("LDE_REGASS"), QStringLiteral("CAST(DPA_IDENTI AS INTEGER)"));
    QStringList allowed;
    if (kind == FileKind::Generic)
        allowed = {QStringLiteral("0"), QStringLiteral("2")};
    else if (kind == FileKind::Products)
        allowed = {QStringLiteral("2")};
    if (!allowed.isEmpty())
        all.erase(std::remove_if(all.begin(), all.end(), [&](const Choice &c) { return !allowed.contains(c.code); }), all.end());
    return all;
}

QList<Choice> LayoutEditor::dataTypes() const
{
    return readChoices(m_db, QStringLiteral("LDE_TIPDAD"), QStringLiteral("DPA_IDENTI"));
}

QList<Choice> LayoutEditor::formats(const QString &dataType) const
{
    // A format belongs to a data type when its code starts with the type's first character; for
    // example, type "D" keeps formats "D1" and "D2". An empty data type yields an empty list.
    QList<Choice> out;
    for (const Choice &c : readChoices(m_db, QStringLiteral("LDE_TIPFOR"), QStringLiteral("DPA_IDENTI")))
        if (!dataType.isEmpty() && c.code.startsWith(dataType.left(1)))
            out << c;
    return out;
}

QList<Choice> LayoutEditor::catalogue(const QString &kind, int role) const
{
    QList<Choice> out;
    const QString source = roleSource(role);
    // A catalogue entry suits the kind when its kinds text is empty, or when the kind appears in
    // the comma list or anywhere in that text. The table is compared case-insensitively, and the
    // item role accepts every table.
    for (const Choice &c : readChoices(m_db, QStringLiteral("LDE_CAMGRA"), QStringLiteral("CAST(DPA_PARNB2 AS INTEGER), DPA_IDENTI"))) {
        const bool kindOk = c.extra2.isEmpty() || c.extra2.split(u',').contains(kind) || c.extra2.contains(kind);
        const bool roleOk = source.isEmpty() || c.extra.compare(source, Qt::CaseInsensitive) == 0;
        if (kindOk && roleOk)
            out << c;
    }
    // The catalogue's third number is the data type it proposes.
    QSqlQuery q = Sql::exec(m_db, QStringLiteral("SELECT DPA_IDENTI, DPA_PARNB1 FROM TPD_DETPAR WHERE CPA_CPA_IDENTI = 'LDE_CAMGRA'"));
    QHash<QString, QString> proposed;
    while (q.next())
        proposed.insert(q.value(0).toString().trimmed(), q.value(1).isNull() ? QString() : QString::number(q.value(1).toInt()));
    for (Choice &c : out)
        c.extra3 = proposed.value(c.code);
    return out;
}

QList<EditedLayout> LayoutEditor::layouts() const
{
    QList<EditedLayout> out;
    QSqlQuery q = Sql::exec(m_db, QStringLiteral("SELECT LPA_IDENTI FROM TPD_LAYPAR ORDER BY LPA_IDENTI"));
    // Each layout is loaded by its own `layout()` query.
    while (q.next())
        out << layout(q.value(0).toInt());
    return out;
}

// The LEFT JOIN keeps a layout that has no TPD_LAYCON row; its switches then read as false and its
// folder as empty. An unknown id returns a default layout with id 0.
EditedLayout LayoutEditor::layout(int id) const
{
    EditedLayout l;
    QSqlQuery q = Sql::exec(m_db, QStringLiteral(
        "SELECT LPA_IDENTI, LPA_DESCRI, LPA_PADRAO, LPA_TIPARQ, LPA_INOUT, LPA_CONSUL, LPA_CLIDEF, LPA_SEPDEC, LPA_MULPED, "
        "LPA_MULFIL, LCF_EXPAUT, LCF_ITEZER, LCF_DIRETO FROM TPD_LAYPAR "
        "LEFT JOIN TPD_LAYCON ON LCF_TIPARQ = LPA_TIPARQ AND LCF_INOUT = LPA_INOUT WHERE LPA_IDENTI = ?"), {id});
    if (!q.next())
        return l;
    l.id = q.value(0).toInt();
    l.description = q.value(1).toString();
    l.isDefault = q.value(2).toInt() == 1;
    l.kind = q.value(3).toString().trimmed();
    l.direction = q.value(4).toString().trimmed();
    l.source = q.value(5).toString().trimmed();
    l.defaultClient = q.value(6).toInt();
    l.separator = q.value(7).toString();
    l.splitByDocument = q.value(8).toInt() == 1;
    l.splitByStore = q.value(9).toInt() == 1;
    l.autoExport = q.value(10).toInt() == 1;
    l.exportZeroItems = q.value(11).toInt() == 1;
    l.folder = q.value(12).toString().trimmed();
    return l;
}

QList<EditedField> LayoutEditor::fields(int layoutId) const
{
    QList<EditedField> out;
    // The order by record, then first column, is what `warnings` relies on when it compares
    // neighbouring fields.
    QSqlQuery q = Sql::exec(m_db, QStringLiteral(
        "SELECT LDE_SEQUEN, LDE_REGIST, LDE_REGASS, LDE_COLINI, LDE_COLFIM, LDE_TIPDAD, LDE_TIPFOR, LDE_CAMGRA, LDE_DADFIX, "
        "LDE_VISUAL, LDE_FUNCAO FROM TPD_LAYDET WHERE LPA_LPA_IDENTI = ? ORDER BY LDE_REGIST, LDE_COLINI, LDE_SEQUEN"), {layoutId});
    while (q.next()) {
        EditedField f;
        f.sequence = q.value(0).toInt();
        f.record = q.value(1).toInt();
        f.role = q.value(2).toInt();
        f.firstColumn = q.value(3).toInt();
        f.lastColumn = q.value(4).toInt();
        f.dataType = q.value(5).toString().trimmed();
        f.format = q.value(6).toString().trimmed();
        f.field = q.value(7).toString().trimmed();
        f.fixed = q.value(8).toString();
        f.visual = q.value(9).toString();
        f.comment = q.value(10).toString();
        out << f;
    }
    return out;
}

QStringList LayoutEditor::checkLayout(const EditedLayout &l) const
{
    QStringList out;
    if (l.description.trimmed().isEmpty())
        out << QStringLiteral("Descrição não pode ficar em branco.");
    if (l.kind.trimmed().isEmpty())
        out << QStringLiteral("Tipo de arquivo não pode ficar em branco.");
    // The separator is checked only for exports. A blank separator and a character other than ","
    // or "." produce different messages, and never both.
    if (l.direction == Direction::Export && l.separator.trimmed().isEmpty())
        out << QStringLiteral("Separador decimal não pode ficar em branco.");
    else if (l.direction == Direction::Export && l.separator != QLatin1String(",") && l.separator != QLatin1String("."))
        out << QStringLiteral("Separador decimal deve ser \",\" ou \".\".");
    return out;
}

QStringList LayoutEditor::checkField(const EditedLayout &l, const EditedField &f) const
{
    QStringList out;
    // Every failed check is collected, but `saveField` reports only the first.
    if (f.firstColumn > f.lastColumn)
        out << QStringLiteral("Coluna inicial não pode ser maior que coluna final.");
    if (f.firstColumn < 1 || f.lastColumn > MaskFormatter::MaxWidth || f.lastColumn < 1)
        out << QStringLiteral("As colunas devem ficar entre 1 e %1.").arg(MaskFormatter::MaxWidth);
    bool roleOk = false;
    // The role is compared as text with the codes allowed for the layout's kind.
    for (const Choice &c : roles(l.kind))
        roleOk = roleOk || c.code == QString::number(f.role);
    if (!roleOk)
        out << QStringLiteral("O registro não pode ser associado a %1 neste tipo de arquivo.").arg(f.role);
    const bool exportLayout = l.direction == Direction::Export;
    // Fields with fixed data skip the field and format checks, since `saveField` clears those
    // values for them.
    if (f.fixed.trimmed().isEmpty()) {
        if (!f.field.isEmpty()) {
            bool known = false;
            for (const Choice &c : catalogue(l.kind, f.role))
                known = known || c.code == f.field;
            if (!known)
                out << QStringLiteral("Campo a gravar não pertence a este tipo de arquivo ou registro.");
        }
        if (exportLayout && !f.format.isEmpty() && !f.format.startsWith(f.dataType.left(1)))
            out << QStringLiteral("Tipo de formatação não pertence ao tipo de dado escolhido.");
        if (exportLayout && !f.format.isEmpty()) {
            // An unknown format code gives an empty mask; without a "%" the mask is accepted.
            const QString mask = Sql::scalar(m_db, QStringLiteral(
                "SELECT DPA_PARCH1 FROM TPD_DETPAR WHERE CPA_CPA_IDENTI = 'LDE_TIPFOR' AND DPA_IDENTI = ?"), {f.format}).toString();
            // A mask asks for the field's width through "*"; one that writes
            // more columns than the field has is cut, one beyond the bound refused.
            if (mask.contains(u'%') && !MaskFormatter::compile(mask) && !MaskFormatter::printf(mask, {qint64(1)}))
                out << QStringLiteral("Máscara \"%1\" não pode ser aplicada.").arg(mask);
        }
    }
    return out;
}

QStringList LayoutEditor::warnings(int layoutId) const
{
    QStringList out;
    const QList<EditedField> all = fields(layoutId);
    // The QMap visits records in ascending order, and each record's fields stay in column order.
    // For example, fields at 1–5 and 5–8 overlap, because 5 ≤ 5.
    QMap<int, QList<EditedField>> byRecord;
    for (const EditedField &f : all)
        byRecord[f.record] << f;
    for (auto it = byRecord.cbegin(); it != byRecord.cend(); ++it) {
        const QList<EditedField> &rec = it.value();
        for (int i = 1; i < rec.size(); ++i)
            if (rec[i].firstColumn <= rec[i - 1].lastColumn)
                out << QStringLiteral("Coluna INCIAL da sequência %1 do registro %2, está menor ou igual a coluna FINAL da sequência %3")
                           .arg(rec[i].sequence).arg(it.key()).arg(rec[i - 1].sequence);
    }
    const EditedLayout l = layout(layoutId);
    // Record 0 takes no part in the identifier check.
    QList<int> records;
    for (auto it = byRecord.cbegin(); it != byRecord.cend(); ++it)
        if (it.key() > 0)
            records << it.key();
    // In an import layout with several records, a record's identifier is the fixed data of a field
    // starting at column 1, rendered to that field's width. When several such fields exist, the
    // last one wins. A duplicate is reported against the first record that used the identifier.
    if (l.direction == Direction::Import && records.size() > 1) {
        QHash<QString, int> seen;
        for (int r : records) {
            QString id;
            for (const EditedField &f : byRecord[r])
                if (f.firstColumn < 2 && !f.fixed.trimmed().isEmpty())
                    id = RecordFormat::renderFixed(f.fixed, f.width());
            if (id.isEmpty())
                out << QStringLiteral("O registro %1 não tem identificador (dado fixo na coluna 1).").arg(r);
            else if (seen.contains(id))
                out << QStringLiteral("Os registros %1 e %2 têm o mesmo identificador \"%3\".").arg(seen[id]).arg(r).arg(id);
            else
                seen.insert(id, r);
        }
    }
    return out;
}

int LayoutEditor::saveLayout(EditedLayout l, QString *error)
{
    const QStringList problems = checkLayout(l);
    if (!problems.isEmpty()) {
        *error = problems.first();
        return 0;
    }
    // Import layouts are never split, and splitting by document turns off splitting by store.
    if (l.direction == Direction::Import)
        l.splitByDocument = l.splitByStore = false;
    if (l.splitByDocument)
        l.splitByStore = false;
    const QString stamp = DbDateTime::toText(now());
    try {
        Sql::Transaction tx(m_db);
        const bool isNew = l.id == 0;
        if (isNew) {
            // The new number is computed inside the transaction. An empty table gives max(1001, 1)
            // = 1001, and a highest number of 1500 gives 1501.
            l.id = std::max(1001, Sql::scalar(m_db, QStringLiteral("SELECT COALESCE(MAX(LPA_IDENTI), 0) + 1 FROM TPD_LAYPAR")).toInt());
            Sql::exec(m_db, QStringLiteral(
                "INSERT INTO TPD_LAYPAR (LPA_IDENTI, LPA_DESCRI, LPA_PADRAO, LPA_TIPARQ, LPA_INOUT, LPA_MULPED, LPA_MULFIL, "
                "LPA_MULARQ, LPA_MULEMP, LPA_CLIDEF, LPA_CONSUL, LPA_SEPDEC, LPA_STATUS, LPA_PRGCRI, LPA_USUCRI, LPA_DATCRI) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, 0, 0, ?, ?, ?, '0', ?, 0, ?)"),
                {l.id, l.description.trimmed(), l.isDefault ? 1 : 0, l.kind, l.direction, l.splitByDocument ? 1 : 0,
                 l.splitByStore ? 1 : 0, l.defaultClient, nullIfEmpty(l.source), l.separator, program, stamp});
        } else {
            Sql::exec(m_db, QStringLiteral(
                "UPDATE TPD_LAYPAR SET LPA_DESCRI = ?, LPA_PADRAO = ?, LPA_TIPARQ = ?, LPA_INOUT = ?, LPA_MULPED = ?, "
                "LPA_MULFIL = ?, LPA_CLIDEF = ?, LPA_CONSUL = ?, LPA_SEPDEC = ?, LPA_STATUS = '0', LPA_PRGALT = ?, "
                "LPA_USUALT = 0, LPA_DATALT = ? WHERE LPA_IDENTI = ?"),
                {l.description.trimmed(), l.isDefault ? 1 : 0, l.kind, l.direction, l.splitByDocument ? 1 : 0,
                 l.splitByStore ? 1 : 0, l.defaultClient, nullIfEmpty(l.source), l.separator, program, stamp, l.id});
        }
        // The layout keeps its own mark because of the `<>` test; every other layout of the same
        // kind and direction loses it.
        if (l.isDefault)
            Sql::exec(m_db, QStringLiteral("UPDATE TPD_LAYPAR SET LPA_PADRAO = 0 WHERE LPA_TIPARQ = ? AND LPA_INOUT = ? AND LPA_IDENTI <> ?"),
                      {l.kind, l.direction, l.id});
        // This creates or updates the kind's TPD_LAYCON row. An update copies the creation audit
        // values into the change columns. LCF_MOVARQ is set only when the row is inserted, and
        // LCF_DIRETO is never touched here.
        Sql::exec(m_db, QStringLiteral(
            "INSERT INTO TPD_LAYCON (LCF_TIPARQ, LCF_INOUT, LCF_EXPAUT, LCF_MOVARQ, LCF_ITEZER, LCF_PRGCRI, LCF_USUCRI, LCF_DATCRI) "
            "VALUES (?, ?, ?, 0, ?, ?, 0, ?) ON CONFLICT (LCF_TIPARQ, LCF_INOUT) DO UPDATE SET LCF_EXPAUT = excluded.LCF_EXPAUT, "
            "LCF_ITEZER = excluded.LCF_ITEZER, LCF_PRGALT = excluded.LCF_PRGCRI, LCF_DATALT = excluded.LCF_DATCRI"),
            {l.kind, l.direction, l.autoExport ? 1 : 0, l.exportZeroItems ? 1 : 0, program, stamp});
        tx.commit();
    } catch (const VeskError &e) {
        *error = QStringLiteral("Erro ao gravar lay-out.\r\n") + e.message();
        return 0;
    }
    return l.id;
}

int LayoutEditor::saveField(const EditedLayout &l, EditedField f, QString *error)
{
    const QStringList problems = checkField(l, f);
    if (!problems.isEmpty()) {
        *error = problems.first();
        return 0;
    }
    // Import fields keep no data type or format, and fixed data also drops the field code.
    if (l.direction == Direction::Import)
        f.dataType.clear(), f.format.clear();
    if (!f.fixed.trimmed().isEmpty())
        f.field.clear(), f.dataType.clear(), f.format.clear();
    const QString stamp = DbDateTime::toText(now());
    try {
        Sql::Transaction tx(m_db);
        int moved = 0;
        int oldLast = 0;
        // A new field takes the layout's highest sequence plus 1, and `moved` stays 0, so nothing
        // shifts.
        if (f.sequence == 0) {
            f.sequence = Sql::scalar(m_db, QStringLiteral("SELECT COALESCE(MAX(LDE_SEQUEN), 0) + 1 FROM TPD_LAYDET WHERE LPA_LPA_IDENTI = ?"),
                                     {l.id}).toInt();
            Sql::exec(m_db, QStringLiteral(
                "INSERT INTO TPD_LAYDET (LPA_LPA_IDENTI, LDE_SEQUEN, LDE_REGIST, LDE_REGASS, LDE_COLINI, LDE_COLFIM, LDE_TIPDAD, "
                "LDE_TIPFOR, LDE_CAMGRA, LDE_DADFIX, LDE_VISUAL, LDE_FUNCAO, LDE_PRGCRI, LDE_USUCRI, LDE_DATCRI) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?)"),
                {l.id, f.sequence, f.record, f.role, f.firstColumn, f.lastColumn, nullIfEmpty(f.dataType), nullIfEmpty(f.format),
                 nullIfEmpty(f.field), nullIfEmpty(f.fixed), nullIfEmpty(f.visual), nullIfEmpty(f.comment), program, stamp});
        } else {
            // The old last column is read before the update. For example, an old value of 10 and a
            // new one of 14 give `moved` = 4, so fields of the record that start after column 10
            // move right by 4.
            oldLast = Sql::scalar(m_db, QStringLiteral("SELECT LDE_COLFIM FROM TPD_LAYDET WHERE LPA_LPA_IDENTI = ? AND LDE_SEQUEN = ?"),
                                  {l.id, f.sequence}).toInt();
            moved = f.lastColumn - oldLast;
            Sql::exec(m_db, QStringLiteral(
                "UPDATE TPD_LAYDET SET LDE_REGIST = ?, LDE_REGASS = ?, LDE_COLINI = ?, LDE_COLFIM = ?, LDE_TIPDAD = ?, LDE_TIPFOR = ?, "
                "LDE_CAMGRA = ?, LDE_DADFIX = ?, LDE_VISUAL = ?, LDE_FUNCAO = ?, LDE_PRGALT = ?, LDE_USUALT = 0, LDE_DATALT = ? "
                "WHERE LPA_LPA_IDENTI = ? AND LDE_SEQUEN = ?"),
                {f.record, f.role, f.firstColumn, f.lastColumn, nullIfEmpty(f.dataType), nullIfEmpty(f.format), nullIfEmpty(f.field),
                 nullIfEmpty(f.fixed), nullIfEmpty(f.visual), nullIfEmpty(f.comment), program, stamp, l.id, f.sequence});
        }
        // A field that grew or shrank carries the later fields of its record.
        if (moved != 0) {
            // The furthest last column among the fields to be moved, plus `moved`, must stay
            // within MaxWidth; otherwise the save is refused with 0 before the transaction is
            // committed.
            const int beyond = Sql::scalar(m_db, QStringLiteral(
                "SELECT COALESCE(MAX(LDE_COLFIM), 0) FROM TPD_LAYDET WHERE LPA_LPA_IDENTI = ? AND LDE_REGIST = ? "
                "AND LDE_SEQUEN <> ? AND LDE_COLINI > ?"), {l.id, f.record, f.sequence, oldLast}).toInt() + moved;
            if (beyond > MaskFormatter::MaxWidth) {
                *error = QStringLiteral("As colunas devem ficar entre 1 e %1.").arg(MaskFormatter::MaxWidth);
                return 0;
            }
            Sql::exec(m_db, QStringLiteral(
                "UPDATE TPD_LAYDET SET LDE_COLINI = LDE_COLINI + ?, LDE_COLFIM = LDE_COLFIM + ?, LDE_PRGALT = ?, LDE_DATALT = ? "
                "WHERE LPA_LPA_IDENTI = ? AND LDE_REGIST = ? AND LDE_SEQUEN <> ? AND LDE_COLINI > ?"),
                {moved, moved, program, stamp, l.id, f.record, f.sequence, oldLast});
        }
        tx.commit();
    } catch (const VeskError &e) {
        *error = QStringLiteral("Erro ao gravar detalhe do lay-out.\r\n") + e.message();
        return 0;
    }
    return f.sequence;
}

bool LayoutEditor::deleteField(int layoutId, int sequence, QString *error)
{
    try {
        Sql::Transaction tx(m_db);
        // A field that does not exist is not an error, and the method returns true.
        QSqlQuery q = Sql::exec(m_db, QStringLiteral(
            "SELECT LDE_REGIST, LDE_COLINI, LDE_COLFIM FROM TPD_LAYDET WHERE LPA_LPA_IDENTI = ? AND LDE_SEQUEN = ?"), {layoutId, sequence});
        if (!q.next())
            return true;
        const int record = q.value(0).toInt();
        const int first = q.value(1).toInt();
        const int width = q.value(2).toInt() - first + 1;
        // The SELECT's result is released before the DELETE and UPDATE run on the same connection.
        q.finish();
        Sql::exec(m_db, QStringLiteral("DELETE FROM TPD_LAYDET WHERE LPA_LPA_IDENTI = ? AND LDE_SEQUEN = ?"), {layoutId, sequence});
        // Later fields of the record move left by the deleted width. For example, deleting 6–10
        // (width 5) turns a field at 11–15 into 6–10.
        Sql::exec(m_db, QStringLiteral(
            "UPDATE TPD_LAYDET SET LDE_COLINI = LDE_COLINI - ?, LDE_COLFIM = LDE_COLFIM - ? "
            "WHERE LPA_LPA_IDENTI = ? AND LDE_REGIST = ? AND LDE_COLINI > ?"), {width, width, layoutId, record, first});
        tx.commit();
    } catch (const VeskError &e) {
        *error = QStringLiteral("Erro ao excluir detalhe do lay-out.\r\n") + e.message();
        return false;
    }
    return true;
}

bool LayoutEditor::deleteLayout(int layoutId, QString *error)
{
    try {
        // The field count is checked before the transaction opens.
        if (Sql::scalar(m_db, QStringLiteral("SELECT COUNT(*) FROM TPD_LAYDET WHERE LPA_LPA_IDENTI = ?"), {layoutId}).toInt() > 0) {
            *error = QStringLiteral("Exclua todos os detalhes deste lay-out antes de excluí-lo.");
            return false;
        }
        // The layout is read before the DELETE so its kind and direction are still known for the
        // TPD_LAYCON cleanup.
        const EditedLayout l = layout(layoutId);
        Sql::Transaction tx(m_db);
        Sql::exec(m_db, QStringLiteral("DELETE FROM TPD_LAYPAR WHERE LPA_IDENTI = ?"), {layoutId});
        // The kind's settings (its folder among them) stay while another
        // layout of the kind needs them.
        Sql::exec(m_db, QStringLiteral(
            "DELETE FROM TPD_LAYCON WHERE LCF_TIPARQ = ? AND LCF_INOUT = ? AND NOT EXISTS "
            "(SELECT 1 FROM TPD_LAYPAR WHERE LPA_TIPARQ = ? AND LPA_INOUT = ?)"), {l.kind, l.direction, l.kind, l.direction});
        tx.commit();
    } catch (const VeskError &e) {
        *error = QStringLiteral("Erro ao excluir lay-out.\r\n") + e.message();
        return false;
    }
    return true;
}

// Lines come out in ascending record order, and each record's fields are appended in the order
// given. A width clamped to zero, from reversed columns, adds nothing, and an empty "Visual" is
// drawn as ".".
QStringList LayoutEditor::previewLines(const QList<EditedField> &fields)
{
    QMap<int, QString> lines;
    for (const EditedField &f : fields) {
        if (f.record == 0)
            continue;
        const QString visual = f.visual.isEmpty() ? QString(u'.') : f.visual;
        lines[f.record] += RecordFormat::renderFixed(visual, std::clamp(f.width(), 0, MaskFormatter::MaxWidth));
    }
    return lines.values();
}

} // namespace vesk::leiautex

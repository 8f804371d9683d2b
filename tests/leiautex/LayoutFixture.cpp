/*
 * Seeds a test database with what the export and import code reads: layout headers, their field
 * rows, stores, clients, products and bar codes. The constructor first makes sure the system row,
 * unit 1 and payment term 7 exist, because addStore points every store at unit and payment term
 * rows. Field and format codes are made on demand by fieldCode and formatCode and cached per
 * fixture, so fields that share a column or a format share one vocabulary row. addLayout numbers
 * layouts from 1 per fixture and calls both helpers for each field. The free functions write and
 * read test files and find the build's program folder.
 */
#include "LayoutFixture.h"

#include <QDir>
#include <QFile>

namespace vesk::test {

LayoutFixture::LayoutFixture(TestDatabase &db) : m_db(db)
{
    // The upsert also resets SIS_SEQPED to 0 when the system row already exists, so each fixture
    // starts that sequence from zero.
    m_db.exec(QStringLiteral(
        "INSERT INTO TPD_SISTEM (SIS_CODIGO, SIS_TIPUSU, SIS_SEQPED) VALUES (1, '1', 0) "
        "ON CONFLICT (SIS_CODIGO) DO UPDATE SET SIS_SEQPED = 0"));
    m_db.exec(QStringLiteral(
        "INSERT INTO TPD_UNIDAD (UNI_IDENTI, UNI_CODEXT) VALUES (1, 'U01') ON CONFLICT (UNI_IDENTI) DO NOTHING"));
    // Payment term 7 is the value addStore writes into CTR_CPG_IDENTI for every store.
    m_db.exec(QStringLiteral(
        "INSERT INTO TPD_CONPGT (CPG_IDENTI, CPG_CODEXT) VALUES (7, 'P30') ON CONFLICT (CPG_IDENTI) DO NOTHING"));
}

QString LayoutFixture::fieldCode(const QString &column)
{
    // A field with no column carries fixed text, and the empty code is written as NULL by
    // addLayout.
    if (column.isEmpty())
        return QString();
    if (m_fields.contains(column))
        return m_fields[column];
    // The counter is zero-padded to three digits: the first column gets "Z001" and the twelfth
    // "Z012"; from the thousandth on the number simply grows wider.
    const QString code = QStringLiteral("Z%1").arg(m_nextField++, 3, 10, QLatin1Char('0'));
    // If the code already exists in the database, only its short description is replaced, so the
    // row then names the column this fixture gave it.
    m_db.exec(QStringLiteral(
        "INSERT INTO TPD_DETPAR (CPA_CPA_IDENTI, DPA_IDENTI, DPA_DESRED, DPA_DESCRI) VALUES ('LDE_CAMGRA', ?, ?, ?) "
        "ON CONFLICT (CPA_CPA_IDENTI, DPA_IDENTI) DO UPDATE SET DPA_DESRED = excluded.DPA_DESRED"),
        {code, column, QStringLiteral("campo de teste")});
    m_fields.insert(column, code);
    return code;
}

QString LayoutFixture::formatCode(const QString &mask, const QString &op, const QVariant &factor)
{
    // A field with no mask, operation or factor has no format row, and its LDE_TIPFOR is written
    // as NULL.
    if (mask.isEmpty() && op.isEmpty() && factor.isNull())
        return QString();
    // Mask "#" with no operation and no factor gives the key "#||"; a null factor and an
    // empty-text factor both turn into "" here and so share one code.
    const QString key = mask + u'|' + op + u'|' + factor.toString();
    if (m_formats.contains(key))
        return m_formats[key];
    // Format codes run "Y001", "Y002" and so on, separate from the field codes.
    const QString code = QStringLiteral("Y%1").arg(m_nextFormat++, 3, 10, QLatin1Char('0'));
    m_db.exec(QStringLiteral(
        "INSERT INTO TPD_DETPAR (CPA_CPA_IDENTI, DPA_IDENTI, DPA_DESRED, DPA_PARCH1, DPA_PARCH2, DPA_PARNB1) "
        "VALUES ('LDE_TIPFOR', ?, 'formato', ?, ?, ?) "
        "ON CONFLICT (CPA_CPA_IDENTI, DPA_IDENTI) DO UPDATE SET DPA_PARCH1 = excluded.DPA_PARCH1, "
        "DPA_PARCH2 = excluded.DPA_PARCH2, DPA_PARNB1 = excluded.DPA_PARNB1"),
        {code, mask, op, factor});
    m_formats.insert(key, code);
    return code;
}

int LayoutFixture::addLayout(const TestLayout &head, const QList<TestField> &fields)
{
    // Ids start at 1 for each fixture and are not checked against rows already in TPD_LAYPAR.
    const int id = m_nextLayout++;
    // LPA_MULARQ and LPA_MULEMP are always 0 and the status is always '0'; the description is made
    // from the id, for example "Layout 3".
    m_db.exec(QStringLiteral(
        "INSERT INTO TPD_LAYPAR (LPA_IDENTI, LPA_DESCRI, LPA_PADRAO, LPA_TIPARQ, LPA_INOUT, LPA_MULPED, LPA_MULFIL, "
        "  LPA_MULARQ, LPA_MULEMP, LPA_CLIDEF, LPA_CONSUL, LPA_SEPDEC, LPA_STATUS) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, 0, 0, ?, ?, ?, '0')"),
        {id, QStringLiteral("Layout %1").arg(id), head.isDefault, head.kind, head.direction, head.splitByDocument,
         head.splitByStore, head.defaultClient, head.source, head.separator});
    // LDE_SEQUEN follows the order of `fields`, starting at 1.
    int seq = 1;
    for (const TestField &f : fields) {
        const QString camgra = fieldCode(f.column);
        const QString tipfor = formatCode(f.mask, f.op, f.factor);
        // Empty format, field and fixed-text values become null QVariants, so those columns hold
        // NULL rather than an empty string.
        m_db.exec(QStringLiteral(
            "INSERT INTO TPD_LAYDET (LPA_LPA_IDENTI, LDE_SEQUEN, LDE_REGIST, LDE_REGASS, LDE_COLINI, LDE_COLFIM, "
            "  LDE_TIPDAD, LDE_TIPFOR, LDE_CAMGRA, LDE_DADFIX) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {id, seq++, f.record, f.role, f.first, f.last, f.type, tipfor.isEmpty() ? QVariant() : QVariant(tipfor),
             camgra.isEmpty() ? QVariant() : QVariant(camgra), f.fixed.isEmpty() ? QVariant() : QVariant(f.fixed)});
    }
    return id;
}

void LayoutFixture::addKindSettings(const QString &kind, const QString &direction, const QString &folder, int autoExport)
{
    // LCF_MOVARQ and LCF_ITEZER are always written as 0.
    m_db.exec(QStringLiteral(
        "INSERT INTO TPD_LAYCON (LCF_TIPARQ, LCF_INOUT, LCF_DIRETO, LCF_EXPAUT, LCF_MOVARQ, LCF_ITEZER) "
        "VALUES (?, ?, ?, ?, 0, 0)"), {kind, direction, folder, autoExport});
}

void LayoutFixture::addStore(const QString &code, int clientId, int unitId, const QString &cnpj, const QString &reference)
{
    // An empty reference is stored as NULL, and the order type is always 'N'.
    m_db.exec(QStringLiteral(
        "INSERT INTO TPD_CONTRO (CTR_CODCLI, CTR_CGCCLI, CTR_CODREF, CTR_CLI_IDENTI, CTR_UNI_IDENTI, CTR_CPG_IDENTI, "
        "  CTR_PED_TIPPED) VALUES (?, ?, ?, ?, ?, 7, 'N')"),
        {code, cnpj, reference.isEmpty() ? QVariant() : QVariant(reference), clientId, unitId});
    // The client row is made only the first time a client id is seen; client 42 becomes "C42" with
    // the name "FARMACIA 42".
    m_db.exec(QStringLiteral(
        "INSERT INTO TPD_CLIENT (CLI_IDENTI, CLI_CODEXT, CLI_RAZSOC) VALUES (?, ?, ?) ON CONFLICT (CLI_IDENTI) DO NOTHING"),
        {clientId, QStringLiteral("C%1").arg(clientId), QStringLiteral("FARMACIA %1").arg(clientId)});
}

void LayoutFixture::addProduct(int id, const QString &code, const QString &description)
{
    m_db.exec(QStringLiteral("INSERT INTO TPD_PRODUT (PRO_IDENTI, PRO_CODEXT, PRO_DESCRI) VALUES (?, ?, ?)"),
              {id, code, description});
}

void LayoutFixture::addBarCode(const QString &barCode, int productId)
{
    m_db.exec(QStringLiteral("INSERT INTO TPD_CODBAR (BAR_CODBAR, BAR_PRO_IDENTI) VALUES (?, ?)"), {barCode, productId});
}

QString writeFile(const QString &dir, const QString &name, const QByteArray &bytes)
{
    // mkpath makes every missing folder in the chain, so a nested `dir` needs no earlier setup.
    QDir().mkpath(dir);
    const QString path = QDir(dir).filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
    return path;
}

QString binDir()
{
    // The environment variable wins over the folder built into the test binary; with neither, the
    // result is an empty string.
    const QByteArray env = qgetenv("VESK_BIN_DIR");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
#ifdef VESK_BUILD_BIN_DIR
    return QStringLiteral(VESK_BUILD_BIN_DIR);
#else
    return QString();
#endif
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // If the file cannot be opened, readAll gives an empty byte array.
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

} // namespace vesk::test

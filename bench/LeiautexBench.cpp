// Layout-file figures:
//   vesk-bench-leiautex [--rounds N]
// Builds its own database in a temporary folder and prints
// - the import of an order file of 200 000 item lines (500 stores, 20 000
//   products, a few unknown products and bar codes) through the order file
//   reader, beside a floor of the same prepared look-ups and inserts in one
//   transaction;
// - the export of 2 000 pre-invoices of 30 items through the return file
//   writer, beside a floor of reading the same view rows and writing the
//   same bytes;
// - the product table of 30 000 priced products (the price snapshot) written
//   by the product file writer in a kind "7" layout, beside a floor of
//   reading the same snapshot rows and writing the same lines.
// --export-only skips the import; --products-only measures the product file
// alone. --server postgresql://user@host:port/postgres runs the same on a
// server: two databases made there for the run and dropped at its end.
#include "common/Interaction.h"
#include "common/OrderNumber.h"
#include "common/Sql.h"
#include "common/VeskError.h"
#include "database/DatabaseAddress.h"
#include "database/DatabaseSchema.h"
#include "leiautex/ActivityLog.h"
#include "leiautex/OrderFileReader.h"
#include "leiautex/ProductFileWriter.h"
#include "leiautex/ReturnFileWriter.h"
#include "leiautex/UDMArq.h"
#include "leiautex/UDmClient.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace vesk;
using namespace vesk::leiautex;
using SteadyClock = std::chrono::steady_clock;

namespace {

// Sizes of the generated data. Each store gets Lines / Stores = 400 order lines, and each return
// gets ItemsPerReturn items, so the export reads 2 000 × 30 = 60 000 view rows.
constexpr int Stores = 500;
constexpr int Products = 20000;
constexpr int Lines = 200000;
constexpr int Returns = 2000;
constexpr int ItemsPerReturn = 30;
constexpr int SnapshotRows = 30000;

double msSince(SteadyClock::time_point start)
{
    return std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
}

// The vector is taken by value, so sorting leaves the caller's samples untouched. For an even
// count this picks the upper middle: with four samples it returns index 2. An empty vector gives
// 0.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The schema is created on the file first, then a SQLite connection is registered under `name`.
// main later removes the connections by these same names ("bench", "floor").
QSqlDatabase openDatabase(const QString &path, const QString &name)
{
    DatabaseSchema::createDatabase(path);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(path);
    db.open();
    return db;
}

// One statement on the server's maintenance database.
void onServer(const DatabaseAddress &maintenance, const QString &sql)
{
    {
        // The braces end the `admin` handle before removeDatabase runs, so no query or handle
        // still refers to the connection when it is removed.
        QSqlDatabase admin = maintenance.open(QStringLiteral("admin"));
        Sql::exec(admin, sql);
        admin.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("admin"));
}

// A new database of this system on the server, named `database`.
QSqlDatabase openServerDatabase(const DatabaseAddress &maintenance, const QString &database, const QString &name)
{
    // Only the database name of the copy changes. The drop and create go through the maintenance
    // database, because a connection cannot drop the database it is attached to. Dropping first
    // lets a database left over from an earlier run be replaced rather than make CREATE fail.
    DatabaseAddress a = maintenance;
    a.database = database;
    onServer(maintenance, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(database));
    onServer(maintenance, QStringLiteral("CREATE DATABASE %1").arg(database));
    DatabaseSchema::createDatabase(a);
    return a.open(name);
}

// Called on both the measured and the floor database, so both start from the same catalogue and
// the same SIS_SEQPED value.
void fillCatalogue(QSqlDatabase db)
{
    Sql::Transaction tx(db);
    // One unit and one payment term, both with id 1. Every control row below refers to them.
    Sql::exec(db, QStringLiteral("INSERT INTO TPD_UNIDAD (UNI_IDENTI, UNI_CODEXT) VALUES (1, 'U01')"));
    Sql::exec(db, QStringLiteral("INSERT INTO TPD_CONPGT (CPG_IDENTI, CPG_CODEXT) VALUES (1, 'P30')"));
    QSqlQuery store(db);
    store.prepare(QStringLiteral("INSERT INTO TPD_CONTRO (CTR_CODCLI, CTR_CLI_IDENTI, CTR_UNI_IDENTI, CTR_CPG_IDENTI) VALUES (?, ?, 1, 1)"));
    QSqlQuery client(db);
    client.prepare(QStringLiteral("INSERT INTO TPD_CLIENT (CLI_IDENTI, CLI_CODEXT, CLI_RAZSOC) VALUES (?, ?, ?)"));
    for (int s = 1; s <= Stores; ++s) {
        // CTR_CODCLI is the store number zero-padded to six digits (store 7 gives "000007"), the
        // same text as the first six bytes of each line from orderFile. CLI_CODEXT stays unpadded.
        store.addBindValue(QStringLiteral("%1").arg(s, 6, 10, QLatin1Char('0')));
        store.addBindValue(s);
        store.exec();
        client.addBindValue(s);
        client.addBindValue(QString::number(s));
        client.addBindValue(QStringLiteral("FARMACIA %1").arg(s));
        client.exec();
    }
    QSqlQuery product(db);
    product.prepare(QStringLiteral("INSERT INTO TPD_PRODUT (PRO_IDENTI, PRO_CODEXT, PRO_DESCRI) VALUES (?, ?, ?)"));
    QSqlQuery bar(db);
    bar.prepare(QStringLiteral("INSERT INTO TPD_CODBAR (BAR_CODBAR, BAR_PRO_IDENTI) VALUES (?, ?)"));
    for (int p = 1; p <= Products; ++p) {
        product.addBindValue(p);
        // Product codes run from 100001 to 120000, and each product gets one bar code of
        // 7890000000000 + p. orderFile builds its codes from the same formulas.
        product.addBindValue(QString::number(100000 + p));
        product.addBindValue(QStringLiteral("PRODUTO %1").arg(p));
        product.exec();
        bar.addBindValue(QString::number(7890000000000LL + p));
        bar.addBindValue(p);
        bar.exec();
    }
    Sql::exec(db, QStringLiteral("UPDATE TPD_SISTEM SET SIS_SEQPED = 0"));
    tx.commit();
}

// Adds one field row to layout `layout` and returns seq + 1, so calls chain their sequence
// numbers. An empty column, mask or fixed text is stored as NULL.
int addField(QSqlDatabase db, int layout, int seq, int record, int role, int first, int last, const QString &column,
             const QString &fixed, const QString &type, const QString &mask)
{
    QVariant camgra, tipfor;
    // The column name is matched against DPA_DESRED in the LDE_CAMGRA parameter list. A name found
    // there yields its id; otherwise the scalar's result is stored as it comes.
    if (!column.isEmpty())
        camgra = Sql::scalar(db, QStringLiteral("SELECT DPA_IDENTI FROM TPD_DETPAR WHERE CPA_CPA_IDENTI = 'LDE_CAMGRA' AND DPA_DESRED = ?"), {column});
    if (!mask.isEmpty())
        tipfor = Sql::scalar(db, QStringLiteral("SELECT MIN(DPA_IDENTI) FROM TPD_DETPAR WHERE CPA_CPA_IDENTI = 'LDE_TIPFOR' "
                                                "AND DPA_PARCH1 = ? AND COALESCE(DPA_PARCH2, '') = ''"), {mask});
    Sql::exec(db, QStringLiteral("INSERT INTO TPD_LAYDET (LPA_LPA_IDENTI, LDE_SEQUEN, LDE_REGIST, LDE_REGASS, LDE_COLINI, "
                                 "LDE_COLFIM, LDE_TIPDAD, LDE_TIPFOR, LDE_CAMGRA, LDE_DADFIX) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
              {layout, seq, record, role, first, last, type, tipfor, camgra, fixed.isEmpty() ? QVariant() : QVariant(fixed)});
    return seq + 1;
}

void addLayouts(QSqlDatabase db)
{
    Sql::exec(db, QStringLiteral("INSERT INTO TPD_LAYPAR (LPA_IDENTI, LPA_DESCRI, LPA_PADRAO, LPA_TIPARQ, LPA_INOUT) "
                                 "VALUES (1, 'pedidos', 1, '1', '0')"));
    int s = 1;
    // The order layout reads columns 1–6 as the store, 7–19 (13 characters) as the product and
    // 20–24 as the quantity. These are the 6 + 13 + 5 bytes that orderFile writes before each
    // "\r\n".
    s = addField(db, 1, s, 1, 2, 1, 6, QStringLiteral("CTR_CODCLI"), {}, {}, {});
    s = addField(db, 1, s, 1, 2, 7, 19, QStringLiteral("RIT_PRO_CODEXT"), {}, {}, {});
    addField(db, 1, s, 1, 2, 20, 24, QStringLiteral("RIT_QTDPED"), {}, {}, {});

    Sql::exec(db, QStringLiteral("INSERT INTO TPD_LAYPAR (LPA_IDENTI, LPA_DESCRI, LPA_PADRAO, LPA_TIPARQ, LPA_INOUT, LPA_MULPED, "
                                 "LPA_MULFIL, LPA_CONSUL, LPA_SEPDEC) VALUES (2, 'pre-notas', 1, '2', '1', 0, 0, 'V_PRENOT', ',')"));
    s = 1;
    // Record 0 holds only the fixed texts "PRE" and ".TXT" in columns 1–7, the same name main
    // opens as PRE.TXT after the export.
    s = addField(db, 2, s, 0, 0, 1, 3, {}, QStringLiteral("PRE"), QStringLiteral("30"), {});
    s = addField(db, 2, s, 0, 0, 4, 7, {}, QStringLiteral(".TXT"), QStringLiteral("30"), {});
    // Record 1 is written once per pre-invoice, record 2 once per item (34 columns wide), and
    // record 9 carries the item count and net total. The writer gets its values from the V_PRENOT
    // query named in the layout row.
    s = addField(db, 2, s, 1, 1, 1, 1, {}, QStringLiteral("1"), QStringLiteral("30"), {});
    s = addField(db, 2, s, 1, 1, 2, 12, QStringLiteral("RPD_PEDPAL"), {}, QStringLiteral("30"), QStringLiteral("#"));
    s = addField(db, 2, s, 1, 1, 13, 27, QStringLiteral("RPD_PRENOT"), {}, QStringLiteral("30"), QStringLiteral("#"));
    s = addField(db, 2, s, 1, 1, 28, 42, QStringLiteral("CTR_CODCLI"), {}, QStringLiteral("30"), QStringLiteral("#"));
    s = addField(db, 2, s, 1, 1, 43, 50, QStringLiteral("RPD_DATPED"), {}, QStringLiteral("20"), QStringLiteral("ddmmyyyy"));
    s = addField(db, 2, s, 2, 2, 1, 1, {}, QStringLiteral("2"), QStringLiteral("30"), {});
    s = addField(db, 2, s, 2, 2, 2, 14, QStringLiteral("RIT_PRO_CODEXT"), {}, QStringLiteral("30"), QStringLiteral("%-*s"));
    s = addField(db, 2, s, 2, 2, 15, 19, QStringLiteral("RIT_QTDPED"), {}, QStringLiteral("10"), QStringLiteral("%*.*d"));
    s = addField(db, 2, s, 2, 2, 20, 24, QStringLiteral("RIT_QTDFAT"), {}, QStringLiteral("10"), QStringLiteral("%*.*d"));
    s = addField(db, 2, s, 2, 2, 25, 34, QStringLiteral("RIT_VLRFAT"), {}, QStringLiteral("40"), QStringLiteral("%*.2f"));
    s = addField(db, 2, s, 9, 9, 1, 1, {}, QStringLiteral("9"), QStringLiteral("30"), {});
    s = addField(db, 2, s, 9, 9, 2, 6, QStringLiteral("RPD_QTDITE"), {}, QStringLiteral("10"), QStringLiteral("%*.*d"));
    addField(db, 2, s, 9, 9, 7, 18, QStringLiteral("RPD_TOTLIQ"), {}, QStringLiteral("40"), QStringLiteral("%*.2f"));
}

// The product table a pharmacy system reads: code, description, bar code,
// pack, supplier, list and net prices, discount, and a fixed separator.
void addProductLayout(QSqlDatabase db)
{
    // Kind "7" export read from TPD_PCACHE. Every field is on record 2, so each snapshot row
    // becomes one line of 103 columns, ending in the fixed ";".
    Sql::exec(db, QStringLiteral("INSERT INTO TPD_LAYPAR (LPA_IDENTI, LPA_DESCRI, LPA_PADRAO, LPA_TIPARQ, LPA_INOUT, LPA_MULPED, "
                                 "LPA_MULFIL, LPA_CONSUL, LPA_SEPDEC) VALUES (3, 'produtos', 1, '7', '1', 0, 0, 'TPD_PCACHE', ',')"));
    int s = 1;
    s = addField(db, 3, s, 2, 2, 1, 13, QStringLiteral("PCA_PRO_CODEXT"), {}, QStringLiteral("30"), QStringLiteral("%-*s"));
    s = addField(db, 3, s, 2, 2, 14, 53, QStringLiteral("PCA_PRO_DESCRI"), {}, QStringLiteral("30"), QStringLiteral("#"));
    s = addField(db, 3, s, 2, 2, 54, 66, QStringLiteral("PCA_PRO_CODBAR"), {}, QStringLiteral("30"), QStringLiteral("#"));
    s = addField(db, 3, s, 2, 2, 67, 70, QStringLiteral("PCA_ITP_QTDEMB"), {}, QStringLiteral("10"), QStringLiteral("%*.*d"));
    s = addField(db, 3, s, 2, 2, 71, 76, QStringLiteral("PCA_FOR_CODEXT"), {}, QStringLiteral("30"), QStringLiteral("%-*s"));
    s = addField(db, 3, s, 2, 2, 77, 86, QStringLiteral("PCA_ITP_VLRTAB"), {}, QStringLiteral("40"), QStringLiteral("%*.2f"));
    s = addField(db, 3, s, 2, 2, 87, 92, QStringLiteral("PCA_ITP_PERDES"), {}, QStringLiteral("40"), QStringLiteral("%*.2f"));
    s = addField(db, 3, s, 2, 2, 93, 102, QStringLiteral("PCA_ITP_VLRLIQ"), {}, QStringLiteral("40"), QStringLiteral("%*.2f"));
    addField(db, 3, s, 2, 2, 103, 103, {}, QStringLiteral(";"), QStringLiteral("30"), {});
}

void fillSnapshot(QSqlDatabase db)
{
    Sql::Transaction tx(db);
    QSqlQuery row(db);
    row.prepare(QStringLiteral("INSERT INTO TPD_PCACHE (PCA_PRO_CODEXT, PCA_PRO_DESCRI, PCA_PRO_CODBAR, PCA_ITP_QTDEMB, "
                               "PCA_FOR_CODEXT, PCA_ITP_VLRTAB, PCA_ITP_PERDES, PCA_ITP_VLRLIQ, PCA_UNI_CODEXT, PCA_CPG_CODEXT, "
                               "PCA_CLI_CODEXT, PCA_DATCRI) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'U01', 'P30', '0042', "
                               "'2026-12-13 09:08:07')"));
    for (int p = 1; p <= SnapshotRows; ++p) {
        // Prices vary with p. For p = 1000, the list price is 1.5 + 3 × 0.37 = 2.61, the discount
        // is (1000 % 25) × 0.5 = 0, and the net price equals the list price.
        const double list = 1.5 + (p % 997) * 0.37;
        const double discount = (p % 25) * 0.5;
        row.addBindValue(QString::number(100000 + p));
        row.addBindValue(QStringLiteral("PRODUTO %1 COMPRIMIDO %2MG").arg(p).arg(50 * (1 + p % 20)));
        // Every seventh product carries an all-zero bar code instead of one built from p.
        row.addBindValue(p % 7 == 0 ? QStringLiteral("0000000000000") : QString::number(7890000000000LL + p));
        // The pack runs from 1 to 12 and the supplier code from 1000 to 1299. Unit, term, client
        // and creation stamp are the same fixed values on every row.
        row.addBindValue(1 + p % 12);
        row.addBindValue(QString::number(1000 + p % 300));
        row.addBindValue(list);
        row.addBindValue(discount);
        row.addBindValue(list * (1 - discount / 100));
        row.exec();
    }
    tx.commit();
}

QByteArray orderFile()
{
    QByteArray out;
    // Each line is 6 + 13 + 5 + 2 = 26 bytes, so this reserves the whole file at once.
    out.reserve(Lines * 26);
    const int perStore = Lines / Stores;
    int line = 0;
    for (int s = 1; s <= Stores; ++s) {
        for (int j = 0; j < perStore; ++j, ++line) {
            const int p = 1 + (s * 37 + j * 13) % Products;
            QByteArray code = QByteArray::number(100000 + p);
            if (line % 997 == 0)
                code = QByteArray::number(990000000 + line);       // unknown product
            else if (line % 499 == 0)
                code = QByteArray::number(7890000000000LL + p);    // bar code
            out += QByteArray::number(s).rightJustified(6, '0') + code.rightJustified(13, '0')
                 + QByteArray::number(1 + j % 20).rightJustified(5, '0') + "\r\n";
        }
    }
    return out;
}

// The floor: per store a control look-up and an order insert, per line a
// product look-up and an item insert, all prepared, in one transaction.
double importFloor(QSqlDatabase db, const QByteArray &file)
{
    // Timing includes the prepares and the commit, as the reader's own run does.
    const auto start = SteadyClock::now();
    Sql::Transaction tx(db);
    QSqlQuery control(db), order(db), product(db), item(db);
    control.prepare(QStringLiteral("SELECT CTR_CODCLI, CTR_CLI_IDENTI, CTR_UNI_IDENTI FROM TPD_CONTRO WHERE CTR_CODCLI = ?"));
    order.prepare(QStringLiteral("INSERT INTO TPD_PEDIDO (PED_PEDPAL, PED_CLI_IDENTI, PED_STATUS) VALUES (?, ?, '1')"));
    product.prepare(QStringLiteral("SELECT PRO_IDENTI, PRO_CODEXT, PRO_DESCRI FROM TPD_PRODUT WHERE PRO_CODEXT = ?"));
    item.prepare(QStringLiteral("INSERT INTO TPD_ITEPED (ITP_PED_PEDPAL, ITP_PRO_IDENTI, ITP_PRO_CODEXT, ITP_PRO_DESCRI, ITP_QTDPED) "
                                "VALUES (?, ?, ?, ?, ?) ON CONFLICT (ITP_PED_PEDPAL, ITP_PRO_IDENTI) DO NOTHING"));
    QByteArray lastStore;
    QString number;
    for (const QByteArray &line : file.split('\n')) {
        // Splitting on '\n' leaves the '\r' on each line and an empty piece after the last line.
        // Any piece shorter than the 24 data bytes is skipped.
        if (line.size() < 24)
            continue;
        const QByteArray store = line.left(6);
        // The lines of one store are consecutive, so a new order is opened only when the store
        // text changes.
        if (store != lastStore) {
            lastStore = store;
            control.bindValue(0, QString::fromLatin1(store));
            control.exec();
            control.next();
            // The store's client id is read from the control row before finish() releases that
            // row.
            number = OrderNumber::next(db);
            order.bindValue(0, number);
            order.bindValue(1, control.value(1));
            order.exec();
            control.finish();
        }
        // toLongLong drops the zero padding: "0000000100038" becomes "100038", the form stored in
        // PRO_CODEXT. Bar codes and unknown codes find no product here and are skipped, since the
        // floor never looks up TPD_CODBAR.
        product.bindValue(0, QString::number(line.mid(6, 13).toLongLong()));
        product.exec();
        if (product.next()) {
            item.bindValue(0, number);
            item.bindValue(1, product.value(0));
            item.bindValue(2, product.value(1));
            item.bindValue(3, product.value(2));
            item.bindValue(4, line.mid(19, 5).toInt());
            item.exec();
        }
        // finish() releases the active result so the same prepared statement can run again on the
        // next line.
        product.finish();
    }
    tx.commit();
    return msSince(start);
}

// Items go before their orders. TPD_ARQIMP is emptied too, so every round imports into empty
// tables.
void clearOrders(QSqlDatabase db)
{
    Sql::exec(db, QStringLiteral("DELETE FROM TPD_ITEPED"));
    Sql::exec(db, QStringLiteral("DELETE FROM TPD_PEDIDO"));
    Sql::exec(db, QStringLiteral("DELETE FROM TPD_ARQIMP"));
}

void fillReturns(QSqlDatabase db)
{
    Sql::Transaction tx(db);
    QSqlQuery ret(db), item(db);
    ret.prepare(QStringLiteral("INSERT INTO TPD_RETPED (RPD_IDENTI, RPD_PEDPAL, RPD_PRENOT, RPD_CLI_IDENTI, RPD_DATPED, "
                               "RPD_UNI_IDENTI, RPD_QTDITE, RPD_TOTLIQ) VALUES (?, ?, ?, ?, '2026-12-01 10:00:00', 1, ?, ?)"));
    item.prepare(QStringLiteral("INSERT INTO TPD_RETITE (RIT_RPD_IDENTI, RIT_PRO_IDENTI, RIT_PRO_CODEXT, RIT_QTDPED, RIT_QTDFAT, "
                                "RIT_VLRFAT, RIT_SEQITE) VALUES (?, ?, ?, ?, ?, ?, ?)"));
    for (int r = 1; r <= Returns; ++r) {
        ret.addBindValue(r);
        // RPD_IDENTI runs from 1 to 2 000. main passes these same numbers, as text, to the writer.
        ret.addBindValue(OrderNumber::format(r));
        ret.addBindValue(QString::number(500000 + r));
        // The client is 1 + r % 500, so r = 500 maps to client 1. Every pre-invoice claims 30
        // items and a total of r × 10.25.
        ret.addBindValue(1 + r % Stores);
        ret.addBindValue(ItemsPerReturn);
        ret.addBindValue(r * 10.25);
        ret.exec();
        for (int i = 1; i <= ItemsPerReturn; ++i) {
            // The offsets i × 7 stay at or below 210, so the 30 products of one return are
            // distinct.
            const int p = 1 + (r * 31 + i * 7) % Products;
            item.addBindValue(r);
            item.addBindValue(p);
            item.addBindValue(QString::number(100000 + p));
            item.addBindValue(i);
            // The invoiced quantity rounds i down to a multiple of 3: i = 5 gives 3, and i = 1
            // gives 0.
            item.addBindValue(i - i % 3);
            item.addBindValue(1.5 + i);
            item.addBindValue(i);
            item.exec();
        }
    }
    tx.commit();
}

// The floor: the same rows read from the view, every value fetched, and
// the same lines written.
double exportFloor(QSqlDatabase db, const QString &sql, const QVariantList &values, const QList<QByteArray> &lines,
                   const QString &path)
{
    const auto start = SteadyClock::now();
    QSqlQuery q = Sql::exec(db, sql, values);
    // Every column is turned into a string and its length summed, so each value is really fetched
    // and converted.
    const int columns = q.record().count();
    QFile out(path);
    out.open(QIODevice::WriteOnly);
    qsizetype next = 0;
    std::size_t sink = 0;
    while (q.next()) {
        for (int c = 0; c < columns; ++c)
            sink += q.value(c).toString().size();
        // About one line per row plus the document header and trailer.
        const int perRow = int((lines.size() + Returns) / (Returns * ItemsPerReturn)) + 1;
        for (int k = 0; k < perRow && next < lines.size(); ++k)
            out.write(lines[next++] + "\r\n");
    }
    // Lines not yet written when the rows run out are written here, so the floor file always holds
    // every line once, in order.
    while (next < lines.size())
        out.write(lines[next++] + "\r\n");
    out.close();
    // Storing into a volatile keeps the summed lengths, and so the value reads, from being
    // optimised away.
    static volatile std::size_t g_sink;
    g_sink = g_sink + sink;
    return msSince(start);
}

// The floor of the product file: the same snapshot rows read in the same
// order with every value fetched, and the same lines written.
double productFloor(QSqlDatabase db, const QList<QByteArray> &lines, const QString &path)
{
    const auto start = SteadyClock::now();
    // The same eight columns and the same code order that the writer is given through its order
    // clause in main.
    QSqlQuery q = Sql::exec(db, QStringLiteral("SELECT PCA_PRO_CODEXT, PCA_PRO_DESCRI, PCA_PRO_CODBAR, PCA_ITP_QTDEMB, "
                                               "PCA_FOR_CODEXT, PCA_ITP_VLRTAB, PCA_ITP_PERDES, PCA_ITP_VLRLIQ FROM TPD_PCACHE "
                                               "ORDER BY PCA_PRO_CODEXT"));
    QFile out(path);
    out.open(QIODevice::WriteOnly);
    qsizetype next = 0;
    std::size_t sink = 0;
    while (q.next()) {
        // Only the eight selected columns are fetched. One line is written per row, so the floor's
        // file stops at whichever of the rows or the lines runs out first.
        for (int c = 0; c < 8; ++c)
            sink += q.value(c).toString().size();
        if (next < lines.size())
            out.write(lines[next++] + "\r\n");
    }
    out.close();
    static volatile std::size_t g_sink;
    g_sink = g_sink + sink;
    return msSince(start);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    int rounds = 3;
    const QStringList args = app.arguments();
    // The index must be above 0 because index 0 is the program path. A value that is missing, zero
    // or not a number leaves at least one round.
    const int ri = int(args.indexOf(QStringLiteral("--rounds")));
    if (ri > 0 && ri + 1 < args.size())
        rounds = std::max(1, args[ri + 1].toInt());

    QTemporaryDir tmp;
    const int si = int(args.indexOf(QStringLiteral("--server")));
    DatabaseAddress server;
    QSqlDatabase db, floorDb;
    try {
        if (si > 0 && si + 1 < args.size()) {
            server = DatabaseAddress::parse(args[si + 1]);
            // Only an address on a server is accepted. A failing parse or a plain file address
            // ends the run through the catch below with exit code 1.
            if (!server.onServer())
                throw VeskError(QStringLiteral("--server takes a postgresql:// address"));
            db = openServerDatabase(server, QStringLiteral("vesk_bench_layouts"), QStringLiteral("bench"));
            floorDb = openServerDatabase(server, QStringLiteral("vesk_bench_floor"), QStringLiteral("floor"));
        } else {
            // Both SQLite files live in the temporary folder and are deleted with it when main
            // returns.
            db = openDatabase(tmp.filePath(QStringLiteral("bench.db")), QStringLiteral("bench"));
            floorDb = openDatabase(tmp.filePath(QStringLiteral("floor.db")), QStringLiteral("floor"));
        }
    } catch (const VeskError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    std::printf("database: %s\n", server.onServer() ? "PostgreSQL" : "SQLite");
    const auto setupStart = SteadyClock::now();
    // The floor database only needs the catalogue for the import floor. Layouts, returns and the
    // snapshot go to `db` alone, since both export floors read `db`.
    fillCatalogue(db);
    fillCatalogue(floorDb);
    addLayouts(db);
    addProductLayout(db);
    fillReturns(db);
    fillSnapshot(db);
    std::printf("set-up: %.0f ms\n", msSince(setupStart));

    HeadlessInteraction ui;
    ui.quiet = true;
    const QByteArray file = orderFile();
    const QString importDir = tmp.filePath(QStringLiteral("import"));
    QDir().mkpath(importDir);

    // --export-only skips the import figures.
    const bool productsOnly = args.contains(QStringLiteral("--products-only"));
    const bool importToo = !args.contains(QStringLiteral("--export-only")) && !productsOnly;
    std::vector<double> reader, readerFloor;
    int orders = 0;
    for (int r = 0; importToo && r < rounds; ++r) {
        // Both databases are cleared and PEDIDOS.TXT is rewritten at the start of every round, so
        // each round imports the same file into empty order tables.
        clearOrders(db);
        clearOrders(floorDb);
        QFile f(QDir(importDir).filePath(QStringLiteral("PEDIDOS.TXT")));
        f.open(QIODevice::WriteOnly);
        f.write(file);
        f.close();
        MemoryLog log;
        TDMArq arq(db, ui, log);
        arq.openKindSettings(FileKind::Orders, Direction::Import);
        TdmClient client(db);
        OrderFileReader rd(arq, client);
        rd.backupFolder = QDir(importDir).filePath(QStringLiteral("BKP"));
        rd.startRun();
        // Only readOrderFile is timed. Opening the settings, building the reader and startRun are
        // left outside the figure.
        const auto start = SteadyClock::now();
        rd.readOrderFile(f.fileName());
        reader.push_back(msSince(start));
        orders = rd.ordersRecorded();
        readerFloor.push_back(importFloor(floorDb, file));
    }
    // The count reflects only the last round, since every round starts by clearing the orders.
    // Without import rounds it is still queried but never printed.
    const qint64 items = Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM TPD_ITEPED")).toLongLong();
    if (importToo)
        std::printf("import, %d lines, %d orders, %lld items recorded: reader %.0f ms, floor %.0f ms (median of %d)\n",
                Lines, orders, items, median(reader), median(readerFloor), rounds);

    QStringList ids;
    for (int r = 1; r <= Returns; ++r)
        ids << QString::number(r);
    std::vector<double> writer, writerFloor;
    QByteArray written;
    // Each round writes to its own folder, out0, out1 and so on, and `written` keeps the last
    // round's file for the printed byte count.
    for (int r = 0; !productsOnly && r < rounds; ++r) {
        const QString out = tmp.filePath(QStringLiteral("out%1").arg(r));
        QDir().mkpath(out);
        MemoryLog log;
        TDMArq arq(db, ui, log);
        // The export folder is set before openKindSettings is called.
        arq.folders.exportFolder = out;
        arq.openKindSettings(FileKind::PreInvoices, Direction::Export);
        ReturnFileWriter w(arq);
        w.returnNumbers = ids;
        const auto start = SteadyClock::now();
        w.exportReturns();
        writer.push_back(msSince(start));
        QFile f(QDir(out).filePath(QStringLiteral("PRE.TXT")));
        f.open(QIODevice::ReadOnly);
        written = f.readAll();

        // The same view the layout names, restricted to all 2 000 returns with one placeholder
        // each, in identifier and item order.
        QString sql = QStringLiteral("SELECT RPD_IDENTI, RPD_PEDPAL, RPD_PRENOT, RPD_NOTFIS, RPD_CLI_IDENTI, CTR_CODCLI, RPD_DATPED, "
                                     "RIT_PRO_CODEXT, RIT_QTDPED, RIT_QTDFAT, RIT_VLRFAT, RPD_QTDITE, RPD_TOTLIQ FROM V_PRENOT "
                                     "WHERE RPD_IDENTI IN (");
        QVariantList values;
        for (int i = 1; i <= Returns; ++i) {
            sql += i == 1 ? QStringLiteral("?") : QStringLiteral(", ?");
            values << i;
        }
        sql += QStringLiteral(") ORDER BY RPD_IDENTI, RIT_SEQITE");
        // The '\r' is taken off each line and trailing empty pieces are dropped, so the floor can
        // write these exact lines with its own "\r\n".
        QList<QByteArray> lines = written.split('\n');
        for (QByteArray &l : lines)
            if (l.endsWith('\r'))
                l.chop(1);
        while (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        writerFloor.push_back(exportFloor(db, sql, values, lines, tmp.filePath(QStringLiteral("floor%1.TXT").arg(r))));
    }
    if (!productsOnly)
        std::printf("export, %d pre-invoices x %d items, %lld bytes: writer %.0f ms, floor %.0f ms (median of %d)\n",
                    Returns, ItemsPerReturn, static_cast<long long>(written.size()), median(writer), median(writerFloor), rounds);

    std::vector<double> product, productFloorMs;
    QByteArray productFile;
    // These rounds run even with --export-only or --products-only.
    for (int r = 0; r < rounds; ++r) {
        const QString out = tmp.filePath(QStringLiteral("products%1").arg(r));
        QDir().mkpath(out);
        MemoryLog log;
        TDMArq arq(db, ui, log);
        arq.openKindSettings(FileKind::Products, Direction::Export);
        ProductFileWriter w(arq);
        w.folder = out;
        // Gives the writer the same code order that productFloor uses.
        w.orderClause = QStringLiteral(" order by pro_codext");
        // As on the screen, which shows the progress of the run.
        int seen = 0;
        // A callback is set so the writer reports progress as it does on the screen. `seen` only
        // records the last count.
        w.progress = [&seen](int done, int) { seen = done; };
        const auto start = SteadyClock::now();
        const int result = w.exportTable();
        product.push_back(msSince(start));
        QFile f(w.writtenFile());
        // A result other than 1, or an output file that cannot be opened, stops the run with exit
        // code 1.
        if (result != 1 || !f.open(QIODevice::ReadOnly)) {
            std::printf("product file not written (%d)\n", result);
            return 1;
        }
        productFile = f.readAll();
        QList<QByteArray> lines = productFile.split('\n');
        for (QByteArray &l : lines)
            if (l.endsWith('\r'))
                l.chop(1);
        while (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        productFloorMs.push_back(productFloor(db, lines, tmp.filePath(QStringLiteral("pfloor%1.TXT").arg(r))));
    }
    std::printf("product file, %d products, %lld bytes: writer %.0f ms, floor %.0f ms (median of %d)\n", SnapshotRows,
                static_cast<long long>(productFile.size()), median(product), median(productFloorMs), rounds);
    // The handles are cleared first, so the named connections are no longer in use when they are
    // removed.
    db = QSqlDatabase();
    floorDb = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("bench"));
    QSqlDatabase::removeDatabase(QStringLiteral("floor"));
    // The two server databases made for the run are dropped through the maintenance database.
    // SQLite files go with the temporary folder.
    if (server.onServer()) {
        onServer(server, QStringLiteral("DROP DATABASE IF EXISTS vesk_bench_layouts WITH (FORCE)"));
        onServer(server, QStringLiteral("DROP DATABASE IF EXISTS vesk_bench_floor WITH (FORCE)"));
    }
    return 0;
}

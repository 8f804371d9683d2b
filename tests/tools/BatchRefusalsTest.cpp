// Bad input and a full disk, run through vesk-batch as a program: each
// refused run exits non-zero with a clear message and leaves the database
// file and the output folder exactly as they were.
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

#include "BatchRunner.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/resource.h>

namespace {

using vesk::test::BatchRun;

// `fileSizeLimit` > 0 runs the tool as on a disk with that much room for any
// one file. `extraEnv` adds "NAME=value" settings.
BatchRun runBatch(const QStringList &args, rlim_t fileSizeLimit = 0, const QStringList &extraEnv = {})
{
    // Folder settings are per user: this run's are kept apart.
    static QTemporaryDir configHome;
    // The data is made for one day and priced on it, whatever the day the
    // tests run.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VESK_BATCH_NOW"), QStringLiteral("2026-03-10T10:00:00"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome.path());
    for (const QString &setting : extraEnv)
        env.insert(setting.section(u'=', 0, 0), setting.section(u'=', 1));
    return vesk::test::runVeskBatch(args, env, {}, fileSizeLimit);
}

QByteArray digest(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(&f);
    return h.result().toHex();
}

/// A copy of the small demo database, with its own connection for the
/// test's changes and look-ups.
class DemoCopy {
public:
    DemoCopy(const QString &source) : m_name(QUuid::createUuid().toString())
    {
        m_path = QDir(m_dir.path()).filePath(QStringLiteral("VeskData.db"));
        QFile::copy(source, m_path);
        QDir(m_dir.path()).mkpath(QStringLiteral("out"));
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(m_path);
        db.open();
    }
    ~DemoCopy()
    {
        close();
        QSqlDatabase::removeDatabase(m_name);
    }
    void exec(const QString &sql)
    {
        QSqlQuery q(QSqlDatabase::database(m_name));
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
    }
    QString text(const QString &sql)
    {
        QSqlQuery q(QSqlDatabase::database(m_name));
        return q.exec(sql) && q.next() ? q.value(0).toString() : QString();
    }
    void close() { QSqlDatabase::database(m_name, false).close(); }

    /// Every file under the copy's folder but the log, by its path there.
    QStringList allFiles() const
    {
        QStringList files;
        QDirIterator it(m_dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString relative = QDir(m_dir.path()).relativeFilePath(it.next());
            if (!relative.startsWith(QStringLiteral("LOG/")))
                files << relative;
        }
        files.sort();
        return files;
    }

    const QString &path() const { return m_path; }
    QString out() const { return QDir(m_dir.path()).filePath(QStringLiteral("out")); }
    QString file(const QString &name) const { return QDir(m_dir.path()).filePath(name); }
    QStringList outFiles() const { return QDir(out()).entryList(QDir::Files | QDir::Hidden); }

private:
    QTemporaryDir m_dir;
    QString m_path;
    QString m_name;
};

class BatchRefusals : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        s_path = QDir(s_dir->path()).filePath(QStringLiteral("VeskData.db"));
        s_ready = runBatch({QStringLiteral("demo-data"), s_path, QStringLiteral("--profile"), QStringLiteral("small")})
                      .exitCode
                  == 0;
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }

    static QTemporaryDir *s_dir;
    static QString s_path;
    static bool s_ready;
};

QTemporaryDir *BatchRefusals::s_dir = nullptr;
QString BatchRefusals::s_path;
bool BatchRefusals::s_ready = false;

// A store and two products it buys without refusal, as the tool itself
// prices them.
struct Sale {
    QString store;
    QString product;
    QString other;
};

Sale pricedSale(DemoCopy &d)
{
    Sale s;
    s.store = d.text(QStringLiteral("SELECT CLI_CODEXT FROM TPD_CLIENT ORDER BY CLI_IDENTI"));
    const QString list = d.text(QStringLiteral("SELECT GROUP_CONCAT(PRO_CODEXT) FROM (SELECT PRO_CODEXT FROM TPD_PRODUT "
                                               "ORDER BY PRO_IDENTI LIMIT 40)"));
    QStringList args{QStringLiteral("price"), d.path(), QStringLiteral("--store"), s.store};
    for (const QString &code : list.split(u','))
        args << code + QStringLiteral(":1");
    const BatchRun r = runBatch(args);
    const QJsonArray items = QJsonDocument::fromJson(r.out.toUtf8()).object()[QStringLiteral("itens")].toArray();
    if (items.size() >= 2) {
        s.product = items[0][QStringLiteral("ITP_PRO_CODEXT")].toString();
        s.other = items[1][QStringLiteral("ITP_PRO_CODEXT")].toString();
    }
    return s;
}

} // namespace

TEST_F(BatchRefusals, BadInputIsRefusedBeforeAnythingIsWritten)
{
    ASSERT_TRUE(s_ready);
    DemoCopy probe(s_path);
    const Sale sale = pricedSale(probe);
    ASSERT_FALSE(sale.product.isEmpty());
    const QString order = probe.text(QStringLiteral("SELECT PED_PEDPAL FROM TPD_PEDIDO ORDER BY PED_PEDPAL"));
    ASSERT_FALSE(order.isEmpty());

    const QString newer = QStringLiteral("PRAGMA user_version = 99");
    const QString flexInstallation = QStringLiteral("UPDATE TPD_SISTEM SET SIS_TIPUSU = '2'");
    struct Case {
        const char *why;
        QString prepare; // SQL run on the copy first
        std::function<QStringList(const DemoCopy &)> args;
        QString message;
    } cases[] = {
        {"a report of an order that does not exist", {},
         [](const DemoCopy &d) {
             return QStringList{"report", "orders", d.path(), "--order", "99999999", "--pdf", d.out() + "/r.pdf"};
         },
         "Pedido não encontrado"},
        {"a report on a newer program's database", newer,
         [&](const DemoCopy &d) {
             return QStringList{"report", "orders", d.path(), "--order", order, "--pdf", d.out() + "/r.pdf"};
         },
         "versão mais nova"},
        {"a product file on a newer program's database", newer,
         [&](const DemoCopy &d) { return QStringList{"export-products", d.path(), "--store", sale.store, "--folder", d.out()}; },
         "versão mais nova"},
        {"a product file for a folder that does not exist", {},
         [&](const DemoCopy &d) {
             return QStringList{"export-products", d.path(), "--store", sale.store, "--folder", d.out() + "/nada"};
         },
         "a pasta de exportação não existe"},
        {"a product file for a folder that is a file", {},
         [&](const DemoCopy &d) { return QStringList{"export-products", d.path(), "--store", sale.store, "--folder", d.path()}; },
         "o caminho de exportação não é uma pasta"},
        {"a product file without a product layout", "UPDATE TPD_LAYPAR SET LPA_PADRAO = 0 WHERE LPA_TIPARQ = '7'",
         [&](const DemoCopy &d) { return QStringList{"export-products", d.path(), "--store", sale.store, "--folder", d.out()}; },
         "não há lay-out padrão de tabela de produtos"},
        {"a quantity far past four digits", {},
         [&](const DemoCopy &d) { return QStringList{"price", d.path(), "--store", sale.store, sale.product + ":1e20", "--save"}; },
         "quantidade inválida"},
        {"a quantity of five digits", {},
         [&](const DemoCopy &d) { return QStringList{"price", d.path(), "--store", sale.store, sale.product + ":10000", "--save"}; },
         "quantidade inválida"},
        {"a broken quantity", {},
         [&](const DemoCopy &d) { return QStringList{"price", d.path(), "--store", sale.store, sale.product + ":1,5", "--save"}; },
         "quantidade inválida"},
        {"a flex value out of every limit", flexInstallation,
         [&](const DemoCopy &d) {
             return QStringList{"price", d.path(), "--store", sale.store, sale.product + ":2", "--flex",
                                sale.product + ":1e308", "--save"};
         },
         "flex recusado para " + sale.product},
        {"a flex value for a product not in the order", flexInstallation,
         [&](const DemoCopy &d) {
             return QStringList{"price", d.path(), "--store", sale.store, sale.product + ":2", "--flex", sale.other + ":5%",
                                "--save"};
         },
         "flex recusado para " + sale.other + ": produto não está no pedido"},
        {"a flex value where the installation has no flex", "UPDATE TPD_SISTEM SET SIS_TIPUSU = '1'",
         [&](const DemoCopy &d) {
             return QStringList{"price", d.path(), "--store", sale.store, sale.product + ":2", "--flex", sale.product + ":5%",
                                "--save"};
         },
         "flex não disponível para o tipo de instalação 1"},
        {"a save whose every item is refused (no order number is used up)", {},
         [&](const DemoCopy &d) { return QStringList{"price", d.path(), "--store", sale.store, "NADA:1", "--save"}; },
         "nenhum item foi aceito: o pedido não foi gravado"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        DemoCopy d(s_path);
        if (!c.prepare.isEmpty())
            d.exec(c.prepare);
        d.close();
        const QByteArray before = digest(d.path());
        const BatchRun r = runBatch(c.args(d));
        EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
        EXPECT_EQ(digest(d.path()), before);
        EXPECT_FALSE(QFile::exists(d.path() + "-journal"));
        EXPECT_EQ(d.outFiles(), QStringList());
    }
}

TEST_F(BatchRefusals, ASavedOrderPrintsWhatWasStored)
{
    ASSERT_TRUE(s_ready);
    DemoCopy d(s_path);
    const Sale sale = pricedSale(d);
    ASSERT_FALSE(sale.product.isEmpty());
    const int numberBefore = d.text("SELECT SIS_SEQPED FROM TPD_SISTEM").toInt();
    const BatchRun r = runBatch({"price", d.path(), "--store", sale.store, sale.product + ":3", sale.other + ":2", "--save"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonObject json = QJsonDocument::fromJson(r.out.toUtf8()).object();
    EXPECT_TRUE(json["gravado"].toBool());
    const QString number = json["pedido"].toObject()["PED_PEDPAL"].toString();
    EXPECT_EQ(d.text("SELECT SIS_SEQPED FROM TPD_SISTEM").toInt(), numberBefore + 1);
    // Printed values carry fifteen significant digits, without the binary
    // noise of a stored sum.
    const QJsonObject totals = json["totais"].toObject();
    for (const char *column : {"PED_TOTLIQ", "PED_TOTBRT", "PED_TOTDES", "PED_QTDITE"})
        EXPECT_NEAR(totals[column].toDouble(),
                    d.text(QStringLiteral("SELECT %1 FROM TPD_PEDIDO WHERE PED_PEDPAL = '%2'").arg(column, number)).toDouble(),
                    1e-9)
            << column;
    const QJsonArray items = json["itens"].toArray();
    ASSERT_EQ(items.size(), 2);
    for (const QJsonValue &item : items) {
        const QString code = item["ITP_PRO_CODEXT"].toString();
        for (const char *column : {"ITP_QTDPED", "ITP_VLRFAT", "ITP_VLRLIQ"})
            EXPECT_NEAR(item[column].toDouble(),
                        d.text(QStringLiteral("SELECT %1 FROM TPD_ITEPED WHERE ITP_PED_PEDPAL = '%2' AND ITP_PRO_CODEXT = '%3'")
                                   .arg(column, number, code))
                            .toDouble(),
                        1e-9)
                << code.toStdString() << " " << column;
    }
}

TEST_F(BatchRefusals, AFullDiskFailsTheRunAndKeepsWhatWasThere)
{
    ASSERT_TRUE(s_ready);
    DemoCopy probe(s_path);
    const Sale sale = pricedSale(probe);
    ASSERT_FALSE(sale.product.isEmpty());
    const QString order = probe.text(QStringLiteral("SELECT PED_PEDPAL FROM TPD_PEDIDO ORDER BY PED_PEDPAL"));
    const QString open = probe.text(QStringLiteral("SELECT PED_PEDPAL FROM TPD_PEDIDO WHERE PED_STATUS = '0' ORDER BY PED_PEDPAL"));
    ASSERT_FALSE(open.isEmpty());
    // Room for a few pages of any file, far less than a report or the
    // database takes.

    struct Case {
        const char *why;
        std::function<QStringList(const DemoCopy &)> args;
        QString message;
        rlim_t room = 4096;
    } cases[] = {
        {"a report over an older report of the same name",
         [&](const DemoCopy &d) {
             return QStringList{"report", "orders", d.path(), "--order", order, "--pdf", d.out() + "/pedido.pdf"};
         },
         "Não foi possível gravar o arquivo"},
        {"a product file", [&](const DemoCopy &d) { return QStringList{"export-products", d.path(), "--store", sale.store,
                                                                       "--folder", d.out()}; },
         {}},
        {"a saved order", [&](const DemoCopy &d) { return QStringList{"price", d.path(), "--store", sale.store,
                                                                      sale.product + ":1", "--save"}; },
         "disco"},
        {"an order file bought", [&](const DemoCopy &d) { return QStringList{"import-orders", d.path(), "--folder", d.file("in"),
                                                                             "--backup", d.file("bkp")}; },
         "disco"},
        // Return files are small: the disk is full before the first ends.
        {"return files", [&](const DemoCopy &d) { return QStringList{"export-returns", d.path(), "--kind", "2", "--folder",
                                                                     d.out()}; },
         "Erro ao fechar arquivo texto", 512},
        {"an order closed", [&](const DemoCopy &d) { return QStringList{"close", d.path(), open}; }, "disco"},
        {"a new database", [&](const DemoCopy &d) { return QStringList{"create-db", d.out() + "/novo.db"}; }, "disco"},
        {"a demonstration database", [&](const DemoCopy &d) { return QStringList{"demo-data", d.out() + "/demo.db", "--profile",
                                                                                 "small"}; },
         "disco"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        DemoCopy d(s_path);
        d.close();
        // What the folder held before the run stays as it was.
        QFile old(d.out() + "/pedido.pdf");
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("%PDF-1.4 an older report");
        old.close();
        // An order file waiting to be bought.
        QDir(d.file("")).mkpath("in");
        ASSERT_TRUE(QFile::copy(QDir(s_dir->path()).filePath("Pedidos/PEDIDO_DEMO.TXT"), d.file("in/PEDIDO_DEMO.TXT")));
        const QStringList filesBefore = d.allFiles();
        const QByteArray before = digest(d.path());
        const BatchRun r = runBatch(c.args(d), c.room);
        EXPECT_NE(r.exitCode, 0) << r.out.toStdString();
        // Closing reports each order's outcome on standard output.
        EXPECT_TRUE((r.err + r.out).contains(c.message)) << r.err.toStdString();
        EXPECT_FALSE(r.err.contains("UPDATE") || r.err.contains("INSERT")) << r.err.toStdString();
        EXPECT_EQ(digest(d.path()), before);
        EXPECT_EQ(d.allFiles().join(' ').toStdString(), filesBefore.join(' ').toStdString());
        EXPECT_EQ(d.outFiles(), QStringList{"pedido.pdf"});
        QFile kept(d.out() + "/pedido.pdf");
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), "%PDF-1.4 an older report");
    }
}

TEST_F(BatchRefusals, ALockHeldTooLongByAnotherStationFailsTheRunClearly)
{
    ASSERT_TRUE(s_ready);
    DemoCopy probe(s_path);
    const Sale sale = pricedSale(probe);
    ASSERT_FALSE(sale.product.isEmpty());
    const QString order = probe.text(QStringLiteral("SELECT PED_PEDPAL FROM TPD_PEDIDO WHERE PED_STATUS = '0' ORDER BY PED_PEDPAL"));
    ASSERT_FALSE(order.isEmpty());

    struct Case {
        const char *why;
        std::function<QStringList(const DemoCopy &)> args;
    } cases[] = {
        {"a saved order",
         [&](const DemoCopy &d) { return QStringList{"price", d.path(), "--store", sale.store, sale.product + ":1", "--save"}; }},
        {"an order closed", [&](const DemoCopy &d) { return QStringList{"close", d.path(), order}; }},
        {"a product file", [&](const DemoCopy &d) { return QStringList{"export-products", d.path(), "--store", sale.store,
                                                                       "--folder", d.out()}; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        DemoCopy d(s_path);
        const QByteArray before = digest(d.path());
        // Another station holds the write lock and keeps it.
        d.exec(QStringLiteral("BEGIN IMMEDIATE"));
        const BatchRun r = runBatch(c.args(d), 0, {QStringLiteral("VESK_BATCH_LOCK_WAIT_MS=300")});
        d.exec(QStringLiteral("ROLLBACK"));
        d.close();
        EXPECT_NE(r.exitCode, 0) << r.out.toStdString();
        // Closing reports each order's outcome on standard output.
        const QString said = r.err + r.out;
        EXPECT_TRUE(said.contains("por outra estação")) << said.toStdString();
        for (const char *sql : {"UPDATE", "INSERT", "DELETE", "SELECT", "locked"})
            EXPECT_FALSE(said.contains(sql)) << said.toStdString();
        EXPECT_EQ(digest(d.path()), before);
        EXPECT_EQ(d.outFiles(), QStringList());
    }

    // The wait is a setting for tests only, read strictly.
    DemoCopy d(s_path);
    d.close();
    const BatchRun bad = runBatch({"price", d.path(), "--store", sale.store, sale.product + ":1"}, 0,
                                  {QStringLiteral("VESK_BATCH_LOCK_WAIT_MS=3s")});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_TRUE(bad.err.contains("VESK_BATCH_LOCK_WAIT_MS inválido")) << bad.err.toStdString();
}

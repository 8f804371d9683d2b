/*
 * Builds a test installation on the demo data. The first use runs the batch tool once to generate
 * the database. Each DemoDesk then copies that folder into its own temporary folder, opens the
 * data module there and builds the order engine over it in attended mode. exec turns database
 * errors into non-fatal test failures.
 */
#include "DemoDesk.h"

#include "common/Clock.h"
#include "common/Sql.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace vesk::test {

namespace {

/// The demo data is generated once per test program and copied for each
/// test.
QString demoTemplate()
{
    // The lambda runs once per program. The folder is made with new and never deleted, so it stays
    // until exit for every test to copy.
    static QTemporaryDir *folder = [] {
        auto *dir = new QTemporaryDir;
        const QString bin = qEnvironmentVariable("VESK_BIN_DIR", QCoreApplication::applicationDirPath());
        QProcess batch;
        batch.start(QDir(bin).filePath(QStringLiteral("vesk-batch")),
                    {QStringLiteral("demo-data"), dir->filePath(QStringLiteral("VeskData.db")), QStringLiteral("--profile"),
                     QStringLiteral("small"), QStringLiteral("--seed"), QStringLiteral("1")});
        // Waits up to two minutes. A failure is reported, but the folder is still returned, so
        // later copies may lack the database.
        if (!batch.waitForFinished(120000) || batch.exitCode() != 0)
            ADD_FAILURE() << "demo-data failed: " << batch.readAllStandardError().toStdString();
        return dir;
    }();
    return folder->path();
}

void copyFolder(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    const QDir source(from);
    for (const QFileInfo &entry : source.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString target = QDir(to).filePath(entry.fileName());
        if (entry.isDir())
            copyFolder(entry.filePath(), target);
        else
            QFile::copy(entry.filePath(), target);
    }
}

} // namespace

DemoDesk::DemoDesk(std::unique_ptr<CommercialRules> rules)
{
    copyFolder(demoTemplate(), m_dir.path());
    dm = std::make_unique<TdmVesk>(m_dir.path(), ui);
    // Data stays valid until three days past the clock, and user 1 is the one logged in.
    dm->global().DataValidUntil = vesk::Clock::now().addDays(3);
    dm->global().UserId = 1;
    engine = std::make_unique<TdmPedido>(dm->connection(), dm->global(), ui, std::move(rules));
    attended.emplace(*engine, engine->modes().attended());
}

void DemoDesk::exec(const QString &sql, const QVariantList &values)
{
    try {
        Sql::exec(db(), sql, values);
    } catch (const VeskError &e) {
        ADD_FAILURE() << e.message().toStdString();
    }
}

QVariant DemoDesk::scalar(const QString &sql, const QVariantList &values)
{
    return Sql::scalar(db(), sql, values);
}

} // namespace vesk::test

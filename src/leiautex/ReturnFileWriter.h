#pragma once

#include "FieldPlan.h"
#include "LayoutModel.h"

#include <QHash>
#include <QList>
#include <QSaveFile>
#include <QSet>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

namespace vesk::leiautex {

class TDMArq;

/// Writes the distributor's returns (pre-invoices, invoices, invoices with
/// batches, shortages) as text files in the default export layout of the
/// kind, by hand for chosen returns or automatically by level.
class ReturnFileWriter {
public:
    explicit ReturnFileWriter(TDMArq &arq);
    ~ReturnFileWriter();

    /// Manual mode: the RPD_IDENTI values to export.
    QStringList returnNumbers;
    /// Automatic mode when not empty: the PED_EXPAUT level of this run.
    QString level;
    /// Called once per row; `total` is the number of rows selected.
    std::function<void(int done, int total)> progress;

    /// 1 when the run ended normally and something was written; 2 when
    /// nothing was selected, the run stopped early or failed.
    int exportReturns();
    /// The automatic export: for the kinds "2", "3", "4", "6" in that
    /// order, the first pending (level, kind) row of each. Returns how
    /// many kinds wrote files.
    int runAutomatic(const QList<KindSettings> &pending);

    /// A stop request, honoured between rows.
    void requestStop() { m_stop = true; }
    bool stopRequested() const { return m_stop; }
    /// Full paths of the files completed by the last run.
    const QStringList &writtenFiles() const { return m_written; }
    /// True when the last run (or any kind of the last automatic run)
    /// ended on an error rather than by finishing or by a stop request.
    bool failed() const { return m_failed; }

private:
    struct Row {
        const QHash<QString, int> *index = nullptr;
        QList<QVariant> values;
        QVariant value(const QString &column) const;
        QString text(const QString &column) const;
    };

    bool buildStatement(QString &sql, QVariantList &values);
    bool openExportFile(const Row &row);
    bool closeFile();
    void discardFile();
    void markCompletedReturns();
    bool writeLine(const QString &line, const QString &failurePrefix);
    bool endLine(const QString &failurePrefix);
    bool flushPending(const QString *failurePrefix);
    /// Writes, in layout order, the records of the row whose role is one
    /// of the two given.
    bool writeRoles(int role, int otherRole, const Row &row, const QString &failurePrefix);
    bool writeGroup(int role, const Row &row);
    bool writeHeader(const Row &row);
    bool closeDocument(const Row &row, bool withFileTrailer);
    void markExported(const QString &returnNumber);
    QList<int> recordsWithRole(int role, int from = 0, int to = -1) const;
    int firstRecordPosition(int role) const;
    int lastRecordPosition(int role) const;

    TDMArq &m_arq;
    bool m_stop = false;
    bool m_failed = false;
    std::unique_ptr<QSaveFile> m_file;
    QStringList m_written;
    QStringList m_fileReturns;      // returns written to the open file
    QSet<QString> m_completedReturns; // returns with rows in completed files
    QSet<QString> m_failedReturns;    // returns with rows in a discarded file
    QList<int> m_roles;             // role of each record number, layout order
    bool m_wantFileHeader = false;
    FieldPlan m_plan;               // the layout compiled for this run's rows
    QString m_pending;              // lines not yet written to the file
    qsizetype m_lineStart = 0;      // where the last line of m_pending starts
};

} // namespace vesk::leiautex

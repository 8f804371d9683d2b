#pragma once

#include "FieldPlan.h"
#include "common/Clock.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <functional>

namespace vesk::leiautex {

class TDMArq;

/// Writes a flat file from the table or view a layout names: the product
/// table with the prices of a store (kind "7", named after the price
/// snapshot) and the kind "5" export. Every row of the source becomes its
/// item records; there are no headers, trailers or file splits.
class ProductFileWriter {
public:
    explicit ProductFileWriter(TDMArq &arq);

    /// The order the caller asks for (" order by pro_codext"): only
    /// "order by" and column names of the source (or of its "PCA_" copy in
    /// the snapshot) are accepted.
    QString orderClause;
    /// The folder of the file; empty: "TMP" beside the program for kind
    /// "7", the kind's folder (else the general export folder) for "5".
    QString folder;
    /// The moment that names a kind "7" file when the snapshot is empty.
    std::function<QDateTime()> now = [] { return Clock::now(); };
    std::function<void(int done, int total)> progress;

    /// 1 when the rows were written (completely or until a stop); 3 when no
    /// file could be opened; 2 when the rows could not be read.
    int exportTable();

    void requestStop() { m_stop = true; }
    bool stopRequested() const { return m_stop; }
    /// The full path of the file the last run wrote.
    const QString &writtenFile() const { return m_written; }

    /// Whether a layout may read `source` (LPA_CONSUL): only the tables of
    /// products, never settings, users or any other table.
    static bool isProductSource(const QString &source);

    /// "DIC" + unit + payment term + store + creation moment + ".TXT", from
    /// the first row of the price snapshot (TPD_PCACHE).
    static QString snapshotFileName(QSqlDatabase db, const QDateTime &whenEmpty);

private:
    bool buildStatement(QString &sql);
    QString targetFolder() const;

    TDMArq &m_arq;
    bool m_stop = false;
    QString m_written;
};

} // namespace vesk::leiautex

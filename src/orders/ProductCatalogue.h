#pragma once

#include "orders/ProductList.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <memory>
#include <utility>

class QSqlQuery;

namespace vesk {

class ReferenceData;
class TGlobal;

/// Where the order screen's product list comes from: the catalogue table,
/// whole or what a smart search finds, and the list's files in the
/// installation's cache folder with the stamp a file must carry to be read
/// again (the database, its catalogue date, the installation type and the
/// option columns of the reference data).
class ProductCatalogue {
public:
    enum class File {
        Whole,        // the whole list ("CACHE.DAT")
        Search,       // what the last smart search found ("CACHEFILTER.DAT")
        BeforeSearch, // the list as it was before the search ("CACHEORDER.DAT")
    };

    ProductCatalogue(QSqlDatabase db, const TGlobal &global);
    ~ProductCatalogue();
    ProductCatalogue(const ProductCatalogue &) = delete;
    ProductCatalogue &operator=(const ProductCatalogue &) = delete;

    /// The file's path; empty without a cache folder (tests and tools keep
    /// the list in memory only).
    QString path(File file) const;
    /// The stamp of a list made now from the snapshot `ref`.
    ProductListStamp stamp(const std::shared_ptr<const ReferenceData> &ref);
    /// The catalogue as a list: every product the installation sells, or
    /// only those `search` finds by bar code, description or code.
    /// `progress` (may be empty) gets (rows read, rows expected) every 2000
    /// rows of a whole read.
    std::unique_ptr<ProductList> read(const std::shared_ptr<const ReferenceData> &ref, const QString *search,
                                      const std::function<void(int, int)> &progress);
    /// Deletes the smart search's files.
    void discardSearchFiles();
    /// Deletes the list saved before a smart search.
    void discardBeforeSearchFile();

private:
    std::pair<QVariant, QString> stampValues();
    QString checkedProductColumn(const QString &name) const;

    QSqlDatabase m_db;
    const TGlobal &m_global;
    QString m_dateText; // the catalogue date as last read, and parsed
    QDateTime m_date;
    std::shared_ptr<QSqlQuery> m_dateQuery; // reads the catalogue date and the database's id
    std::weak_ptr<const ReferenceData> m_columnsRef; // snapshot the checked option columns belong to
    QString m_optionColumn;
    QString m_similarColumn;
};

} // namespace vesk

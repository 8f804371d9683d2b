#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace vesk {

class HttpDownload;

/// The distributor's marketing pictures: the rows of `TPD_IMGMKT` name
/// them by address; the files live in the marketing folder under the last
/// part of their address. Downloads what is missing or marked for a new
/// download, removes files no row names any more, and gives the slide list.
class MarketingPictures {
public:
    MarketingPictures(QSqlDatabase db, QString marketingDir, QString programDir);

    /// The local file name for an address: its last part reduced to a plain
    /// name; empty when nothing usable remains (separators, "..").
    static QString localName(const QString &address);

    /// Downloads "http://" + address for each row whose file is missing or
    /// whose status is "0"; a successful download marks the row "1".
    /// Returns how many files were downloaded.
    int download(HttpDownload &http);
    /// Deletes the "*.jpg" files of the folder that no row names.
    void prune();
    /// The pictures to show, in name order; without any, the program's
    /// "fundo.jpg".
    QStringList slideList() const;
    /// Milliseconds between pictures: parameter TMR_IMGMKT, else 5000.
    static int slideInterval(const QSqlDatabase &db);

private:
    QStringList namedFiles() const;

    QSqlDatabase m_db;
    QString m_dir;
    QString m_programDir;
};

} // namespace vesk

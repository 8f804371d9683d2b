/*
 * Reads a product's texts, its first bar code and its picture rows from the database it holds, and
 * keeps local copies of the pictures in the image folder. fetch ties these together. It maps a row
 * to a file with localFile and reuses that file unless the row is marked "0". Otherwise it
 * downloads the picture over HTTP and marks the row "1", both in the table and in the row passed
 * in. Failures in fetch surface as VeskError.
 */
#include "ProductDetails.h"

#include "common/Sql.h"
#include "common/VeskError.h"
#include "app/HttpDownload.h"
#include "app/MarketingPictures.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>

namespace vesk {

ProductDetails::ProductDetails(QSqlDatabase db, QString imageDir)
    : m_db(std::move(db)), m_imageDir(std::move(imageDir))
{
}

ProductDetails::Texts ProductDetails::texts(int productId) const
{
    Texts t;
    QSqlQuery q = Sql::exec(m_db, QStringLiteral("SELECT PRO_CODEXT, PRO_DESCRI, PRO_DESDET FROM TPD_PRODUT WHERE PRO_IDENTI = ?"),
                            {productId});
    // An unknown product returns found set to false and empty fields.
    if (!q.next())
        return t;
    t.found = true;
    t.PRO_CODEXT = q.value(0).toString();
    t.PRO_DESCRI = q.value(1).toString();
    // Kept as a QVariant, so a null description stays distinct from an empty one.
    t.PRO_DESDET = q.value(2);
    return t;
}

QString ProductDetails::barcode(int productId) const
{
    QSqlQuery q = Sql::exec(m_db, QStringLiteral(
        "SELECT BAR_CODBAR FROM TPD_CODBAR WHERE BAR_PRO_IDENTI = ? ORDER BY BAR_CODBAR"), {productId});
    // ORDER BY makes the "first" bar code the lowest in sort order; it is trimmed before it is
    // returned.
    return q.next() ? q.value(0).toString().trimmed() : QString();
}

std::vector<ProductPictureRow> ProductDetails::pictures(int productId) const
{
    std::vector<ProductPictureRow> rows;
    QSqlQuery q = Sql::exec(m_db, QStringLiteral(
        "SELECT i.PIM_PRO_IDENTI, i.PIM_URLIMG, i.PIM_STATUS, i.PIM_OBSERV, p.PRO_CODEXT, p.PRO_DESCRI "
        "FROM TPD_PROIMG i LEFT JOIN TPD_PRODUT p ON p.PRO_IDENTI = i.PIM_PRO_IDENTI "
        "WHERE i.PIM_PRO_IDENTI = ? ORDER BY i.PIM_URLIMG"), {productId});
    while (q.next()) {
        ProductPictureRow r;
        r.PIM_PRO_IDENTI = q.value(0).toInt();
        r.PIM_URLIMG = q.value(1).toString().trimmed();
        r.PIM_STATUS = q.value(2).toString();
        r.PIM_OBSERV = q.value(3).toString();
        r.PRO_CODEXT = q.value(4).toString();
        r.PRO_DESCRI = q.value(5).toString();
        // The untrimmed value as stored, so the UPDATE in fetch matches the column exactly even
        // though PIM_URLIMG is trimmed.
        r.storedAddress = q.value(1);
        rows.push_back(r);
    }
    return rows;
}

QString ProductDetails::localFile(const ProductPictureRow &row) const
{
    // Only the address's last part names the file: an address cannot
    // write outside the picture folder.
    const QString name = MarketingPictures::localName(row.PIM_URLIMG);
    return name.isEmpty() ? QString() : QDir(m_imageDir).filePath(name);
}

QString ProductDetails::fetch(ProductPictureRow &row, HttpDownload &http) const
{
    const QString file = localFile(row);
    if (file.isEmpty())
        throw VeskError(QStringLiteral("Endereço de imagem inválido: %1").arg(row.PIM_URLIMG));
    // An existing file is reused unless the status is exactly "0"; any other status, empty
    // included, counts as current.
    if (QFileInfo::exists(file) && row.PIM_STATUS != QLatin1String("0"))
        return file;
    // mkpath creates the folder and its parents, and succeeds when they already exist.
    QDir().mkpath(m_imageDir);
    // The download writes a temporary file and puts it in place only after
    // a complete 2xx answer.
    if (!http.get(QStringLiteral("http://") + row.PIM_URLIMG, file))
        throw VeskError(http.lastError());
    // The row is found by the product id and the raw stored address, then marked current.
    Sql::exec(m_db, QStringLiteral("UPDATE TPD_PROIMG SET PIM_STATUS = '1' WHERE PIM_PRO_IDENTI = ? AND PIM_URLIMG = ?"),
              {row.PIM_PRO_IDENTI, row.storedAddress});
    row.PIM_STATUS = QStringLiteral("1");
    return file;
}

} // namespace vesk

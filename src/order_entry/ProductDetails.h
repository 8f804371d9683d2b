#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <vector>

namespace vesk {

class HttpDownload;

/// A picture of a product (`TPD_PROIMG`) with the product's code and name.
struct ProductPictureRow {
    int PIM_PRO_IDENTI = 0;
    QString PIM_URLIMG; // address without the scheme: host, path and file
    QString PIM_STATUS; // "0": fetch again; "1": the local copy is current
    QString PIM_OBSERV;
    QString PRO_CODEXT;
    QString PRO_DESCRI;
    QVariant storedAddress; // the address as the row holds it, to find the row again
};

/// What the product details window reads of a product: its texts, its
/// first bar code and its pictures, fetched on demand into the picture
/// folder.
class ProductDetails {
public:
    ProductDetails(QSqlDatabase db, QString imageDir);

    struct Texts {
        bool found = false;
        QString PRO_CODEXT;
        QString PRO_DESCRI;
        QVariant PRO_DESDET; // null when the product has no detailed description
    };
    Texts texts(int productId) const;
    /// `BAR_CODBAR` of the product's first bar code; empty when none.
    QString barcode(int productId) const;
    std::vector<ProductPictureRow> pictures(int productId) const;

    /// Where the local copy of a picture lives; empty when the address
    /// names no usable file.
    QString localFile(const ProductPictureRow &row) const;
    /// The local copy of a picture, downloaded first when it is missing or
    /// marked for a new download; a successful download marks the row "1".
    /// Throws VeskError when there is no copy to show.
    QString fetch(ProductPictureRow &row, HttpDownload &http) const;

private:
    QSqlDatabase m_db;
    QString m_imageDir;
};

} // namespace vesk

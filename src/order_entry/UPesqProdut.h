#pragma once

#include "ProductDetails.h"
#include "common/ui/UBase.h"
#include "model/OrderItem.h"

#include <QPixmap>
#include <QSqlDatabase>

#include <array>

#include <memory>
#include <vector>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QTabWidget;
class QTimer;

namespace vesk {

class HttpDownload;

/// "Imagem do Produto": a product's detailed description, its pictures
/// (downloaded on demand), its bar code drawn as bars and the taxes of the
/// row it was opened from (an item of the order or a row of the product
/// list). Esc or Enter closes it.
class TfrmPesqProdut : public TfrmBase {
    Q_OBJECT
public:
    /// `http` fetches missing pictures; the window makes its own when null.
    TfrmPesqProdut(QSqlDatabase db, const QString &imageDir, int productId, const OrderItem &row,
                   QWidget *parent = nullptr, HttpDownload *http = nullptr);
    ~TfrmPesqProdut() override;

    /// One line of the taxes tab: blank cells are empty texts.
    struct TaxLine {
        QString caption;
        QString base;
        QString percent;
        QString value;
        bool percentShown = true;
    };
    /// The taxes of a row: amounts for its quantity (1 when it has none),
    /// percentages as they are, formatted "###,###,##0.00".
    static std::vector<TaxLine> taxLines(const OrderItem &row);

    int pictureCount() const { return int(m_pictures.size()); }
    /// 1-based position of the picture shown; 0 before the first.
    int picturePosition() const { return m_position; }

    /// ">" and "<".
    void Proximo();
    void Anterior();

    QLabel *lblProduto = nullptr;
    QTabWidget *pgcProduto = nullptr;
    QWidget *tabDetalhes = nullptr;
    QWidget *tabImpostos = nullptr;
    QPlainTextEdit *mmoInfProduto = nullptr;
    QLabel *imgProduto = nullptr;
    QLabel *ImgCarregando = nullptr;
    QLabel *lbldownload = nullptr;
    QPushButton *btnAnterior = nullptr;
    QPushButton *btnProximo = nullptr;
    QCheckBox *chkZoom = nullptr;
    QCheckBox *chkCentralizar = nullptr;
    QLabel *imgCodBar = nullptr;
    QLabel *lblCodBar = nullptr;
    /// Shows the first picture a moment after the window opens.
    QTimer *TimerImg = nullptr;
    /// The taxes tab's cells, by line: base, percentage, value.
    std::vector<std::array<QLabel *, 3>> taxCells;

protected:
    void showEvent(QShowEvent *event) override;
    bool enterPressed(QWidget *focus) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void prepare();
    void showPicture(ProductPictureRow &row);
    void updateButtons();
    void applyPictureLayout();

    ProductDetails m_details;
    int m_productId = 0;
    OrderItem m_row;
    std::unique_ptr<HttpDownload> m_ownHttp;
    HttpDownload *m_http = nullptr;
    std::vector<ProductPictureRow> m_pictures;
    int m_position = 0;
    bool m_prepared = false;
    QPixmap m_picture;
    QScrollArea *m_pictureArea = nullptr;
};

} // namespace vesk

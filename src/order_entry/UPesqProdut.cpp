/*
 * Builds the product window from two tabs: the details tab holds the description, the picture
 * viewer and the bar code, and the taxes tab is filled from the row the window was opened with.
 * The constructor lays out the widgets and calls prepare, which loads the picture list, the texts,
 * the bar code and the tax cells. The first picture appears when the one-shot timer fires, a
 * second after the first show. Proximo and Anterior move the 1-based m_position through
 * m_pictures; each shown picture is fetched through the given or owned HttpDownload and its
 * remarks are appended to the description. Releasing Enter, Return or Esc inside the window
 * accepts it.
 */
#include "UPesqProdut.h"

#include "common/FailureLog.h"
#include "common/Interaction.h"
#include "Barcode.h"
#include "common/VeskError.h"
#include "app/HttpDownload.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QTabWidget>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>

namespace vesk {

namespace {

// Line break used in the description text that prepare builds and showPicture extends.
const QString kCrLf = QStringLiteral("\r\n");

// Two decimals with Brazilian grouping, so 1234.5 becomes "1.234,50".
QString money(double v)
{
    // "###,###,##0.00" in the program's Brazilian format.
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(v, 'f', 2);
}

} // namespace

std::vector<TfrmPesqProdut::TaxLine> TfrmPesqProdut::taxLines(const OrderItem &r)
{
    // A zero quantity counts as one, so a row without a quantity still shows unit amounts:
    // ITP_VLRVEN 10.5 shows "10,50" at quantity 0 and "31,50" at quantity 3.
    const double q = r.ITP_QTDPED == 0 ? 1 : r.ITP_QTDPED;
    // Base and value amounts are multiplied by the quantity, percentages are not. The order of
    // these lines fixes the rows of taxCells in the constructor, and prepare fills them by the
    // same index. The last line hides its percentage cell.
    return {
        {QStringLiteral("Valor Venda"), {}, {}, money(r.ITP_VLRVEN * q)},
        {QStringLiteral("Valor Líquido"), {}, {}, money(r.ITP_VLRLIQ * q)},
        {QStringLiteral("ICMS"), money(r.ITP_BASICM * q), money(r.ITP_ALQICM), money(r.ITP_VLRICM * q)},
        {QStringLiteral("Redução ICMS"), money(r.ITP_ICMRTB * q), money(r.ITP_ICMRTA), money(r.ITP_ICMRTV * q)},
        {QStringLiteral("Repasse"), {}, money(r.ITP_PERREP), money(r.ITP_VLRREP * q)},
        {QStringLiteral("IPI"), money(r.ITP_BASIPI * q), money(r.ITP_ALQIPI), money(r.ITP_VLRIPI * q)},
        {QStringLiteral("ICMS ST."), money(r.ITP_ICMSTB * q), money(r.ITP_ICMSTA), money(r.ITP_ICMSTV * q), false},
    };
}

TfrmPesqProdut::TfrmPesqProdut(QSqlDatabase db, const QString &imageDir, int productId, const OrderItem &row,
                               QWidget *parent, HttpDownload *http)
    : TfrmBase(parent), m_details(std::move(db), imageDir), m_productId(productId), m_row(row), m_http(http)
{
    // Without a downloader from the caller, the window owns one for its lifetime, so m_http is
    // never null after this.
    if (!m_http) {
        m_ownHttp = std::make_unique<HttpDownload>();
        m_http = m_ownHttp.get();
    }
    setObjectName(QStringLiteral("frmPesqProdut"));
    setWindowTitle(QStringLiteral("Imagem do Produto"));
    resize(820, 560);

    // The content goes into pnlConteudo of the base window.
    auto *layout = new QVBoxLayout(pnlConteudo);
    lblProduto = new QLabel(pnlConteudo);
    lblProduto->setObjectName(QStringLiteral("lblProduto"));
    QFont bold = lblProduto->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 2);
    lblProduto->setFont(bold);
    layout->addWidget(lblProduto);

    pgcProduto = new QTabWidget(pnlConteudo);
    pgcProduto->setObjectName(QStringLiteral("pgcProduto"));
    layout->addWidget(pgcProduto, 1);

    // Details: description and remarks on the left, the pictures on the
    // right, the bar code below.
    tabDetalhes = new QWidget(pgcProduto);
    tabDetalhes->setObjectName(QStringLiteral("tabDetalhes"));
    auto *details = new QGridLayout(tabDetalhes);
    mmoInfProduto = new QPlainTextEdit(tabDetalhes);
    mmoInfProduto->setObjectName(QStringLiteral("mmoInfProduto"));
    mmoInfProduto->setReadOnly(true);
    // The description spans both grid rows of column 0, beside the picture panel.
    details->addWidget(mmoInfProduto, 0, 0, 2, 1);

    auto *picturePanel = new QVBoxLayout;
    m_pictureArea = new QScrollArea(tabDetalhes);
    m_pictureArea->setMinimumSize(360, 280);
    m_pictureArea->setWidgetResizable(true);
    imgProduto = new QLabel(m_pictureArea);
    imgProduto->setObjectName(QStringLiteral("imgProduto"));
    imgProduto->setStyleSheet(QStringLiteral("background: white"));
    m_pictureArea->setWidget(imgProduto);
    picturePanel->addWidget(m_pictureArea, 1);
    // Shown by prepare when the product has pictures, and hidden again by the guard of every
    // showPicture call.
    ImgCarregando = new QLabel(QStringLiteral("Carregando imagem..."), tabDetalhes);
    ImgCarregando->setObjectName(QStringLiteral("ImgCarregando"));
    ImgCarregando->hide();
    picturePanel->addWidget(ImgCarregando);
    lbldownload = new QLabel(tabDetalhes);
    lbldownload->setObjectName(QStringLiteral("lbldownload"));
    lbldownload->setStyleSheet(QStringLiteral("color: red"));
    lbldownload->hide();
    picturePanel->addWidget(lbldownload);
    auto *navigation = new QHBoxLayout;
    btnAnterior = new QPushButton(QStringLiteral("<"), tabDetalhes);
    btnAnterior->setObjectName(QStringLiteral("btnAnterior"));
    btnProximo = new QPushButton(QStringLiteral(">"), tabDetalhes);
    btnProximo->setObjectName(QStringLiteral("btnProximo"));
    // Not auto-default, so Enter does not press them and is left to the closing logic in
    // eventFilter.
    for (QPushButton *b : {btnAnterior, btnProximo}) {
        b->setAutoDefault(false);
        b->setFixedWidth(40);
    }
    chkZoom = new QCheckBox(QStringLiteral("Exibir Zoom"), tabDetalhes);
    chkZoom->setObjectName(QStringLiteral("chkZoom"));
    chkCentralizar = new QCheckBox(QStringLiteral("Centralizar"), tabDetalhes);
    chkCentralizar->setObjectName(QStringLiteral("chkCentralizar"));
    chkCentralizar->setChecked(true);
    navigation->addWidget(btnAnterior);
    navigation->addWidget(btnProximo);
    navigation->addStretch();
    navigation->addWidget(chkZoom);
    navigation->addWidget(chkCentralizar);
    picturePanel->addLayout(navigation);
    details->addLayout(picturePanel, 0, 1, 2, 1);

    imgCodBar = new QLabel(tabDetalhes);
    imgCodBar->setObjectName(QStringLiteral("imgCodBar"));
    // The bar code label has the fixed height of a drawn bar code.
    imgCodBar->setFixedSize(300, Barcode::Height);
    imgCodBar->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblCodBar = new QLabel(tabDetalhes);
    lblCodBar->setObjectName(QStringLiteral("lblCodBar"));
    auto *barcode = new QVBoxLayout;
    barcode->addWidget(imgCodBar);
    barcode->addWidget(lblCodBar);
    details->addLayout(barcode, 2, 0, 1, 2);
    details->setColumnStretch(0, 1);
    details->setColumnStretch(1, 1);
    pgcProduto->addTab(tabDetalhes, QStringLiteral("Detalhamento do Produto"));

    tabImpostos = new QWidget(pgcProduto);
    tabImpostos->setObjectName(QStringLiteral("tabImpostos"));
    auto *taxes = new QGridLayout(tabImpostos);
    const QStringList heads{QString(), QStringLiteral("Base"), QStringLiteral("%"), QStringLiteral("Valor")};
    for (int c = 0; c < heads.size(); ++c) {
        auto *head = new QLabel(heads[c], tabImpostos);
        head->setFont(bold);
        head->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        taxes->addWidget(head, 0, c);
    }
    // The rows come from taxLines of an empty item, so their count and captions always match what
    // prepare later fills.
    const std::vector<TaxLine> blank = taxLines(OrderItem{});
    for (std::size_t i = 0; i < blank.size(); ++i) {
        taxes->addWidget(new QLabel(blank[i].caption, tabImpostos), int(i) + 1, 0);
        std::array<QLabel *, 3> cells{};
        for (int c = 0; c < 3; ++c) {
            cells[std::size_t(c)] = new QLabel(tabImpostos);
            cells[std::size_t(c)]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            cells[std::size_t(c)]->setMinimumWidth(120);
            taxes->addWidget(cells[std::size_t(c)], int(i) + 1, c + 1);
        }
        taxCells.push_back(cells);
    }
    // The stretch row below the last line keeps the lines at the top, and the stretch column keeps
    // the cells at the left.
    taxes->setRowStretch(int(blank.size()) + 1, 1);
    taxes->setColumnStretch(4, 1);
    pgcProduto->addTab(tabImpostos, QStringLiteral("Detalhamento dos Impostos"));

    // Started by the first showEvent; its timeout calls Proximo, which shows the first picture and
    // moves the position from 0 to 1.
    TimerImg = new QTimer(this);
    TimerImg->setSingleShot(true);
    TimerImg->setInterval(1000);
    connect(TimerImg, &QTimer::timeout, this, &TfrmPesqProdut::Proximo);
    connect(btnProximo, &QPushButton::clicked, this, &TfrmPesqProdut::Proximo);
    connect(btnAnterior, &QPushButton::clicked, this, &TfrmPesqProdut::Anterior);
    // Toggling either box lays out the current picture again without reloading it.
    connect(chkZoom, &QCheckBox::toggled, this, &TfrmPesqProdut::applyPictureLayout);
    connect(chkCentralizar, &QCheckBox::toggled, this, &TfrmPesqProdut::applyPictureLayout);

    // Runs during construction, so loading errors appear as message boxes before the window is
    // shown.
    prepare();
}

TfrmPesqProdut::~TfrmPesqProdut() = default;

void TfrmPesqProdut::showEvent(QShowEvent *event)
{
    TfrmBase::showEvent(event);
    // m_prepared makes only the first show start the timer; showing the window again does not
    // advance the pictures.
    if (!m_prepared) {
        m_prepared = true;
        if (!m_pictures.empty())
            TimerImg->start();
    }
}

void TfrmPesqProdut::prepare()
{
    // On failure the error is shown and the list stays as it was, which is empty on the
    // constructor's call.
    try {
        m_pictures = m_details.pictures(m_productId);
    } catch (const VeskError &e) {
        ui().error(FailureLog::shown(e));
    }
    // Position 0 means no picture shown yet; updateButtons then enables ">" only when there are
    // pictures and keeps "<" off.
    m_position = 0;
    updateButtons();
    if (!m_pictures.empty()) {
        // Provisional caption from the first picture row; the texts below replace it when the
        // product is found.
        lblProduto->setText(m_pictures.front().PRO_CODEXT + QStringLiteral(" - ") + m_pictures.front().PRO_DESCRI);
        ImgCarregando->show();
    }
    lbldownload->clear();
    lbldownload->hide();
    pgcProduto->setCurrentWidget(tabDetalhes);

    try {
        const ProductDetails::Texts t = m_details.texts(m_productId);
        // A line of 47 stars separates the description from the picture remarks that showPicture
        // appends after it.
        const QString stars(47, u'*');
        mmoInfProduto->setPlainText(
            (t.PRO_DESDET.isNull() ? QStringLiteral("Produto sem descrição detalhada")
                                   : QStringLiteral("Descrição detalhada do produto : ") + kCrLf + kCrLf + t.PRO_DESDET.toString())
            + kCrLf + kCrLf + stars + kCrLf + kCrLf);
        if (t.found)
            lblProduto->setText(t.PRO_CODEXT + QStringLiteral(" - ") + t.PRO_DESCRI);

        // An empty code leaves the bar code image blank and shows only the empty text.
        const QString code = m_details.barcode(m_productId);
        lblCodBar->setText(code);
        if (!code.isEmpty())
            imgCodBar->setPixmap(QPixmap::fromImage(Barcode::draw(code)));
    } catch (const VeskError &e) {
        ui().error(FailureLog::shown(e));
    }

    // Both vectors come from taxLines, so they have the same length and the index is always in
    // range.
    const std::vector<TaxLine> lines = taxLines(m_row);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        taxCells[i][0]->setText(lines[i].base);
        taxCells[i][1]->setText(lines[i].percent);
        taxCells[i][1]->setVisible(lines[i].percentShown);
        taxCells[i][2]->setText(lines[i].value);
    }
    // If the box was unchecked, its toggle runs applyPictureLayout; with no picture yet loaded,
    // only the alignment is set.
    chkZoom->setChecked(true);
}

// With 3 pictures: at position 0 or 1 only ">" is on, at 2 both are on, and at 3 only "<" is on.
void TfrmPesqProdut::updateButtons()
{
    const int count = pictureCount();
    btnProximo->setEnabled(count > 0 && m_position != count);
    btnAnterior->setEnabled(count >= 1 && m_position != 1 && m_position <= count && m_position > 0);
}

void TfrmPesqProdut::Proximo()
{
    // Shows the 0-based index m_position, then increments it, so m_position becomes the 1-based
    // number of the picture shown. The position advances even when the load fails.
    if (m_pictures.empty() || m_position >= pictureCount())
        return;
    showPicture(m_pictures[std::size_t(m_position)]);
    ++m_position;
    updateButtons();
}

void TfrmPesqProdut::Anterior()
{
    // Going back from 3 to 2 shows m_pictures[1]; from position 1 or lower there is nothing
    // before.
    if (m_pictures.empty() || m_position <= 1)
        return;
    --m_position;
    showPicture(m_pictures[std::size_t(m_position - 1)]);
    updateButtons();
}

void TfrmPesqProdut::showPicture(ProductPictureRow &row)
{
    // A wait cursor is shown during the fetch. The guard hides both notices and restores the
    // cursor on every way out, including the caught failure.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([this] {
        lbldownload->hide();
        ImgCarregando->hide();
        QApplication::restoreOverrideCursor();
    });
    try {
        const QString local = m_details.localFile(row);
        // The download notice appears when there is no local path, the file is missing, or
        // PIM_STATUS is "0"; fetch then returns the file to load.
        if (local.isEmpty() || !QFileInfo::exists(local) || row.PIM_STATUS == QLatin1String("0")) {
            lbldownload->setText(QStringLiteral("Por favor aguarde, fazendo download de imagem !"));
            lbldownload->show();
        }
        const QString file = m_details.fetch(row, *m_http);
        QImage image;
        // A file that does not load as a JPEG is reported as a failure carrying its path.
        if (!image.load(file, "JPG"))
            throw VeskError(file);
        m_picture = QPixmap::fromImage(image);
        applyPictureLayout();
        // The remarks go to the end of the description, so each showing of a picture appends them
        // once more.
        QTextCursor end = mmoInfProduto->textCursor();
        end.movePosition(QTextCursor::End);
        end.insertText(row.PIM_OBSERV.isEmpty()
                           ? QStringLiteral("Este produto não possui informações disponíveis ")
                           : QStringLiteral("Informações do Produto: ") + kCrLf + kCrLf + row.PIM_OBSERV);
    } catch (const std::exception &) {
        // Any failure gives this one fixed message, and the previous picture stays on screen.
        ui().error(QStringLiteral("Não foi possível carregar a imagem, ela está indisponível no momento"));
    }
}

void TfrmPesqProdut::applyPictureLayout()
{
    // The alignment applies even when there is no picture yet.
    imgProduto->setAlignment(chkCentralizar->isChecked() ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignTop);
    if (m_picture.isNull())
        return;
    // Zoom fits the picture into the scroll area's viewport, keeping its aspect ratio: a 1600×1200
    // picture in a 400×400 viewport becomes 400×300. Without zoom the picture keeps its own size
    // and the area scrolls.
    if (chkZoom->isChecked()) {
        const QSize area = m_pictureArea->viewport()->size();
        imgProduto->setPixmap(m_picture.scaled(area, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    } else {
        imgProduto->setPixmap(m_picture);
    }
}

// Closing is left to eventFilter, which accepts the window on the key's release.
bool TfrmPesqProdut::enterPressed(QWidget *)
{
    // The window closes when the key comes up.
    return true;
}

bool TfrmPesqProdut::eventFilter(QObject *watched, QEvent *event)
{
    // Only key releases on this window or its descendants, while it is visible, are handled:
    // Return, Enter and Esc accept the window and consume the event. Everything else goes to the
    // base filter.
    if (event->type() == QEvent::KeyRelease && watched->isWidgetType() && isVisible()) {
        auto *target = static_cast<QWidget *>(watched);
        auto *key = static_cast<QKeyEvent *>(event);
        const bool closing = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Escape;
        if (closing && (target == this || isAncestorOf(target))) {
            accept();
            return true;
        }
    }
    return TfrmBase::eventFilter(watched, event);
}

} // namespace vesk

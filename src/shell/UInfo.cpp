/*
 * Builds and runs the information panel. The constructor lays out three parts: the picture area on
 * three fifths of the width, the two tip panels, and the notice panel between them. Two timers
 * drive it. tmrSlide advances the slides. tmrSegundo fires each second: it rotates both tips every
 * ten seconds while the panel shows and is not paused, refreshes the open-order notice and blinks
 * two notices. Activate is the entry point each time the panel comes forward. It reloads the tips
 * when the data validity changed, refreshes every notice and loads the slides once. Clicks on the
 * title labels reach eventFilter and open one shared detail window; closing that window pauses tip
 * rotation until the next Activate.
 */
#include "UInfo.h"

#include "app/MarketingPictures.h"
#include "app/UDmVesk.h"
#include "screens/UInfoDet.h"
#include "common/FailureLog.h"
#include "common/ui/WindowPlacement.h"
#include "common/Interaction.h"
#include "common/VeskError.h"

#include <QDir>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace vesk {

namespace {

// tick compares this in milliseconds: 10 * 1000 = 10000 ms since the last rotation.
constexpr int kRotationSeconds = 10;

// Notice labels start hidden; setNotice shows one only when it gets non-empty text.
QLabel *noticeLabel(QWidget *parent, const char *name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setWordWrap(true);
    label->hide();
    return label;
}

} // namespace

TfrmInfo::TfrmInfo(TdmVesk &dm, QWidget *parent)
    : TfrmBase(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("frmInfo"));
    setWindowTitle(QStringLiteral("Informações"));
    // With a parent, the form is embedded as a plain child widget instead of being its own window.
    if (parent)
        setWindowFlags(Qt::Widget);

    auto *layout = new QHBoxLayout(pnlConteudo);
    auto *pictures = new QWidget(pnlConteudo);
    buildPictureArea(pictures);
    layout->addWidget(pictures, 3);

    auto *column = new QWidget(pnlConteudo);
    auto *columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    pnlSuperior = buildTipPanel(column, Superior_Titulo, Superior_Corpo, QStringLiteral("Dica Distribuidora"));
    pnlSuperior->setObjectName(QStringLiteral("pnlSuperior"));
    pnlInferior = buildTipPanel(column, Inferior_Titulo, Inferior_Corpo, QStringLiteral("Dica Vesk"));
    pnlInferior->setObjectName(QStringLiteral("pnlInferior"));
    columnLayout->addWidget(pnlSuperior);
    columnLayout->addWidget(buildNoticePanel(column), 1);
    columnLayout->addWidget(pnlInferior);
    layout->addWidget(column, 2);

    tmrSlide = new QTimer(this);
    connect(tmrSlide, &QTimer::timeout, this, &TfrmInfo::nextSlide);
    tmrSegundo = new QTimer(this);
    tmrSegundo->setInterval(1000);
    connect(tmrSegundo, &QTimer::timeout, this, &TfrmInfo::tick);
    tmrSegundo->start();
    m_sinceRotation.start();
    // The default test is the widget's own visibility; since the member is public, the owner can
    // replace it with a stricter test.
    isShowing = [this] { return isVisible(); };
}

void TfrmInfo::buildPictureArea(QWidget *parent)
{
    auto *layout = new QVBoxLayout(parent);
    imgFundo = new QLabel(parent);
    imgFundo->setObjectName(QStringLiteral("imgFundo"));
    imgFundo->setAlignment(Qt::AlignCenter);
    imgFundo->setMinimumSize(200, 150);
    // Ignored size policy keeps the loaded pixmap from forcing the label larger; resizeEvent
    // scales the picture to whatever size the label gets.
    imgFundo->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    layout->addWidget(imgFundo, 1);
    auto *buttons = new QHBoxLayout;
    btnAnterior = new QToolButton(parent);
    btnAnterior->setObjectName(QStringLiteral("btnAnterior"));
    btnAnterior->setText(QStringLiteral("<"));
    btnAnterior->setToolTip(QStringLiteral("Retrocede Imagem"));
    btnProximo = new QToolButton(parent);
    btnProximo->setObjectName(QStringLiteral("btnProximo"));
    btnProximo->setText(QStringLiteral(">"));
    btnProximo->setToolTip(QStringLiteral("Avança Imagem"));
    buttons->addStretch();
    buttons->addWidget(btnAnterior);
    buttons->addWidget(btnProximo);
    buttons->addStretch();
    layout->addLayout(buttons);
    // Both buttons stay disabled until showSlide calls updateSlideButtons with a real list.
    btnAnterior->setEnabled(false);
    btnProximo->setEnabled(false);
    connect(btnAnterior, &QToolButton::clicked, this, &TfrmInfo::previousSlide);
    connect(btnProximo, &QToolButton::clicked, this, &TfrmInfo::nextSlide);
}

QWidget *TfrmInfo::buildTipPanel(QWidget *parent, QLabel *&title, QLabel *&body, const QString &caption)
{
    auto *panel = new QFrame(parent);
    static_cast<QFrame *>(panel)->setFrameShape(QFrame::StyledPanel);
    auto *layout = new QVBoxLayout(panel);
    title = new QLabel(caption, panel);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    title->setCursor(Qt::PointingHandCursor);
    // The filter turns a mouse release on this title into openTipDetail.
    title->installEventFilter(this);
    body = new QLabel(panel);
    body->setWordWrap(true);
    body->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    layout->addWidget(title);
    layout->addWidget(body, 1);
    // Any caption other than "Dica Vesk" gets the Superior names.
    title->setObjectName(caption == QLatin1String("Dica Vesk") ? QStringLiteral("Inferior_Titulo") : QStringLiteral("Superior_Titulo"));
    body->setObjectName(caption == QLatin1String("Dica Vesk") ? QStringLiteral("Inferior_Corpo") : QStringLiteral("Superior_Corpo"));
    return panel;
}

QWidget *TfrmInfo::buildNoticePanel(QWidget *parent)
{
    auto *panel = new QFrame(parent);
    static_cast<QFrame *>(panel)->setFrameShape(QFrame::StyledPanel);
    auto *layout = new QVBoxLayout(panel);
    Label5 = new QLabel(QStringLiteral("Aviso"), panel);
    Label5->setObjectName(QStringLiteral("Label5"));
    QFont bold = Label5->font();
    bold.setBold(true);
    Label5->setFont(bold);
    Label5->setCursor(Qt::PointingHandCursor);
    Label5->installEventFilter(this);
    layout->addWidget(Label5);
    lbl_atusistema = noticeLabel(panel, "lbl_atusistema");
    lbl_alvara = noticeLabel(panel, "lbl_alvara");
    lbl_arqimp = noticeLabel(panel, "lbl_arqimp");
    lbl_pedidoaberto = noticeLabel(panel, "lbl_pedidoaberto");
    for (QLabel *l : {lbl_atusistema, lbl_alvara, lbl_arqimp, lbl_pedidoaberto})
        layout->addWidget(l);
    layout->addStretch();
    return panel;
}

void TfrmInfo::resizeEvent(QResizeEvent *event)
{
    TfrmBase::resizeEvent(event);
    // Scaling starts from the kept original in m_picture, not the shown pixmap, so repeated
    // resizes do not lose quality.
    if (!m_picture.isNull())
        imgFundo->setPixmap(m_picture.scaled(imgFundo->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

// ---- pictures ----

void TfrmInfo::setSlides(const QStringList &files, int intervalMs)
{
    m_slides = files;
    tmrSlide->stop();
    // Zero or a negative interval falls back to 5000 ms.
    tmrSlide->setInterval(intervalMs > 0 ? intervalMs : 5000);
    showSlide(0);
    // showSlide(0) also clears the picture for an empty list; the timer runs only when there are
    // at least two slides to alternate.
    if (m_slides.size() > 1)
        tmrSlide->start();
}

bool TfrmInfo::slideShowRunning() const
{
    return tmrSlide->isActive();
}

void TfrmInfo::updateSlideButtons()
{
    btnAnterior->setEnabled(m_slide > 0);
    // m_slide is -1 only for an empty list, which disables both buttons. With 3 slides at index 2,
    // "<" is enabled and ">" is disabled.
    btnProximo->setEnabled(m_slide >= 0 && m_slide + 1 < m_slides.size());
}

void TfrmInfo::showSlide(int index)
{
    if (m_slides.isEmpty()) {
        m_slide = -1;
        m_picture = QPixmap();
        imgFundo->clear();
        updateSlideButtons();
        return;
    }
    // The index is clamped to the list: 5 with 3 slides shows index 2, and -1 shows index 0.
    m_slide = qBound(0, index, int(m_slides.size()) - 1);
    const QString file = m_slides.at(m_slide);
    QPixmap picture;
    // The folder is listed again only when the file exists, fails to load, and other slides
    // remain. A missing file or a lone broken slide falls through and leaves the label empty.
    if (QFileInfo::exists(file) && !picture.load(file) && m_slides.size() > 1) {
        // A picture that does not load was probably replaced on disk.
        rebuildSlidesFromFolder();
        return;
    }
    m_picture = picture;
    if (m_picture.isNull())
        imgFundo->clear();
    else
        imgFundo->setPixmap(m_picture.scaled(imgFundo->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    updateSlideButtons();
}

void TfrmInfo::nextSlide()
{
    if (m_slides.size() < 2)
        return;
    // nextSlide wraps: with 3 slides, index 2 goes to 0. previousSlide does not wrap.
    const int next = m_slide + 1 < m_slides.size() ? m_slide + 1 : 0;
    showSlide(next);
    if (tmrSlide->isActive())
        tmrSlide->start(); // the interval starts again
}

void TfrmInfo::previousSlide()
{
    // At the first slide, or with no slides (-1), nothing happens.
    if (m_slide <= 0)
        return;
    showSlide(m_slide - 1);
    if (tmrSlide->isActive())
        tmrSlide->start();
}

void TfrmInfo::rebuildSlidesFromFolder()
{
    TGlobal &g = m_dm.global();
    MarketingPictures pictures(m_dm.connection(), g.MarketingDir, m_dm.programDir());
    QStringList list = pictures.slideList();
    // Keep only what loads, so a broken file cannot loop.
    list.erase(std::remove_if(list.begin(), list.end(), [](const QString &f) {
                   // An empty size from QImageReader means the file exists but cannot be read as
                   // an image. Files that do not exist are kept, and showSlide leaves their slot
                   // empty.
                   return QFileInfo::exists(f) && QImageReader(f).size().isEmpty();
               }),
               list.end());
    m_slides = list;
    showSlide(0);
}

// ---- tips and notices ----

void TfrmInfo::Activate()
{
    const QDateTime validUntil = m_dm.global().DataValidUntil;
    // An invalid validity date always reloads. Otherwise, a reload happens only on the first call
    // or when the date differs from the one seen last time.
    if (!m_tipsLoaded || validUntil != m_lastValidUntil || !validUntil.isValid()) {
        m_lastValidUntil = validUntil;
        reloadTips();
    }
    // Coming forward resumes rotation that closing the detail window had paused.
    m_rotationPaused = false;
    refreshNotices();
    // Pictures load only while the list is empty, so later calls keep the running slide show.
    if (m_slides.isEmpty()) {
        try {
            MarketingPictures pictures(m_dm.connection(), m_dm.global().MarketingDir, m_dm.programDir());
            pictures.prune();
            setSlides(pictures.slideList(), MarketingPictures::slideInterval(m_dm.connection()));
        } catch (const VeskError &e) {
            m_dm.ui().error(FailureLog::shown(e));
        }
    }
}

void TfrmInfo::reloadTips()
{
    try {
        m_upperTips = InfoNotices::currentMessages(m_dm.connection(), QStringLiteral("1"));
        m_lowerTips = InfoNotices::currentMessages(m_dm.connection(), QStringLiteral("2"));
        m_tipsLoaded = true;
    } catch (const VeskError &e) {
        m_dm.ui().error(QStringLiteral("Erro ao atualizar mensagens: ") + FailureLog::shown(e));
    }
    // The indices reset even when loading threw. When the first load fails, m_tipsLoaded stays
    // false, so the next Activate tries again.
    m_upperIndex = 0;
    m_lowerIndex = 0;
    showTip(true);
    showTip(false);
    m_sinceRotation.restart();
}

void TfrmInfo::showTip(bool upper)
{
    const auto &tips = upper ? m_upperTips : m_lowerTips;
    const int index = upper ? m_upperIndex : m_lowerIndex;
    QLabel *title = upper ? Superior_Titulo : Inferior_Titulo;
    QLabel *body = upper ? Superior_Corpo : Inferior_Corpo;
    // With no tips only the body is cleared; the title keeps its caption or the last tip's title.
    if (tips.empty()) {
        body->clear();
        return;
    }
    // The index is in range: reloadTips resets both indices whenever it replaces the lists, and
    // rotateTips wraps them by the list size.
    title->setText(tips[std::size_t(index)].title);
    body->setText(tips[std::size_t(index)].text);
}

void TfrmInfo::rotateTips()
{
    if (!m_upperTips.empty())
        m_upperIndex = (m_upperIndex + 1) % int(m_upperTips.size());
    if (!m_lowerTips.empty())
        m_lowerIndex = (m_lowerIndex + 1) % int(m_lowerTips.size());
    showTip(true);
    showTip(false);
    // The restart makes the next automatic rotation come a full ten seconds after this one,
    // including after a reload.
    m_sinceRotation.restart();
}

void TfrmInfo::setNotice(QLabel *label, const QString &text)
{
    label->setText(text);
    // An empty text hides the label, so absent notices take no room in the panel.
    label->setVisible(!text.isEmpty());
}

void TfrmInfo::refreshNotices()
{
    try {
        const QSqlDatabase &db = m_dm.connection();
        setNotice(lbl_atusistema, InfoNotices::outOfDate(m_dm.global()));
        setNotice(lbl_alvara, InfoNotices::permits(db));
        setNotice(lbl_arqimp, InfoNotices::filesToBuy(db, InfoNotices::importDir(db)));
        setNotice(lbl_pedidoaberto, InfoNotices::openOrders(db));
    } catch (const VeskError &e) {
        m_dm.ui().error(FailureLog::shown(e));
    }
}

QStringList TfrmInfo::notices() const
{
    // The fixed order matches the layout and gives openNoticeDetail its line order.
    return {lbl_atusistema->text(), lbl_alvara->text(), lbl_arqimp->text(), lbl_pedidoaberto->text()};
}

void TfrmInfo::tick()
{
    try {
        // Rotation needs three things: no pause, an isShowing that is set and returns true, and
        // ten elapsed seconds. The open-order notice refreshes every second even while hidden.
        if (!m_rotationPaused && isShowing && isShowing()
            && m_sinceRotation.elapsed() >= kRotationSeconds * 1000)
            rotateTips();
        setNotice(lbl_pedidoaberto, InfoNotices::openOrders(m_dm.connection()));
    } catch (const VeskError &e) {
        // Stopping the timer keeps one error from being shown every second; no code here starts it
        // again.
        tmrSegundo->stop();
        m_dm.ui().error(QStringLiteral("Erro ao atualizar mensagens: ") + FailureLog::shown(e));
        return;
    }
    // The two notices that need action blink.
    m_blinkOn = !m_blinkOn;
    const QString hidden = QStringLiteral("color: transparent;");
    lbl_atusistema->setStyleSheet(m_blinkOn ? QString() : hidden);
    lbl_pedidoaberto->setStyleSheet(m_blinkOn ? QString() : hidden);
}

void TfrmInfo::showDetail(const QString &title, const QString &text)
{
    // The detail window is created once and reused. Its finished signal pauses rotation, so the
    // tip just read stays until the next Activate.
    if (!frmInfoDet) {
        frmInfoDet = new TfrmInfoDet(this);
        connect(frmInfoDet, &QDialog::finished, this, [this] { m_rotationPaused = true; });
    }
    frmInfoDet->showText(title, text);
    const QPoint topLeft = mapToGlobal(QPoint(0, 0));
    // Beside the panel, on its left, as far as the screen allows: a panel
    // at the screen's left edge gets the window over its own left part.
    WindowPlacement::moveOnScreen(frmInfoDet, QPoint(topLeft.x() - frmInfoDet->width(), topLeft.y()));
    // The detail window takes the panel's palette so both look alike.
    frmInfoDet->setPalette(palette());
    frmInfoDet->show();
    frmInfoDet->raise();
}

void TfrmInfo::openNoticeDetail()
{
    QStringList lines;
    for (const QString &n : notices()) {
        // Each non-empty notice is followed by an empty line: notices A and B become "A\n\nB\n".
        if (!n.isEmpty())
            lines << n << QString();
    }
    // With no notice text there is nothing to show, so no window opens.
    if (lines.isEmpty())
        return;
    showDetail(Label5->text(), lines.join(u'\n'));
}

void TfrmInfo::openTipDetail(bool upper)
{
    QLabel *title = upper ? Superior_Titulo : Inferior_Titulo;
    QLabel *body = upper ? Superior_Corpo : Inferior_Corpo;
    showDetail(title->text(), body->text());
}

bool TfrmInfo::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == Label5) {
            openNoticeDetail();
            // Consuming the release keeps the label from handling it further.
            return true;
        }
        if (watched == Superior_Titulo || watched == Inferior_Titulo) {
            openTipDetail(watched == Superior_Titulo);
            return true;
        }
    }
    return TfrmBase::eventFilter(watched, event);
}

} // namespace vesk

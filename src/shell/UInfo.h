#pragma once

#include "app/InfoNotices.h"
#include "common/ui/UBase.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QStringList>

#include <functional>
#include <vector>

class QLabel;
class QTimer;
class QToolButton;

namespace vesk {

class TdmVesk;
class TfrmInfoDet;

/// The information panel of the main window's first tab: the slide show of
/// the distributor's pictures, two rotating tips from its messages and the
/// notices that need the user's attention.
class TfrmInfo : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmInfo(TdmVesk &dm, QWidget *parent = nullptr);

    /// What the panel does each time it comes forward: tips (reloaded when
    /// the data changed), notices, pictures.
    void Activate();
    /// The pictures to show and the pause between them.
    void setSlides(const QStringList &files, int intervalMs);
    void showSlide(int index);
    void nextSlide();
    void previousSlide();
    /// Lists the marketing folder again (after a failed load).
    void rebuildSlidesFromFolder();

    void refreshNotices();
    /// One tick of the one-second timer: tips, blinking, open orders.
    void tick();
    void rotateTips();
    void openNoticeDetail();
    void openTipDetail(bool upper);

    /// The notice texts in order (empty: none).
    QStringList notices() const;
    const QStringList &slides() const { return m_slides; }
    int currentSlide() const { return m_slide; }
    bool slideShowRunning() const;
    /// Whether the panel is the visible page (rotation runs only then).
    std::function<bool()> isShowing;

    QLabel *imgFundo = nullptr;
    QToolButton *btnAnterior = nullptr;
    QToolButton *btnProximo = nullptr;
    QWidget *pnlSuperior = nullptr;
    QWidget *pnlInferior = nullptr;
    QLabel *Superior_Titulo = nullptr;
    QLabel *Superior_Corpo = nullptr;
    QLabel *Inferior_Titulo = nullptr;
    QLabel *Inferior_Corpo = nullptr;
    QLabel *Label5 = nullptr;
    QLabel *lbl_atusistema = nullptr;
    QLabel *lbl_alvara = nullptr;
    QLabel *lbl_arqimp = nullptr;
    QLabel *lbl_pedidoaberto = nullptr;
    /// Which database the installation uses (engine and place).
    QLabel *lbl_banco = nullptr;
    QTimer *tmrSlide = nullptr;
    QTimer *tmrSegundo = nullptr;
    TfrmInfoDet *frmInfoDet = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildPictureArea(QWidget *parent);
    QWidget *buildTipPanel(QWidget *parent, QLabel *&title, QLabel *&body, const QString &caption);
    QWidget *buildNoticePanel(QWidget *parent);
    void reloadTips();
    void showTip(bool upper);
    void setNotice(QLabel *label, const QString &text);
    void updateSlideButtons();
    void showDetail(const QString &title, const QString &text);

    TdmVesk &m_dm;
    QStringList m_slides;
    int m_slide = -1;
    QPixmap m_picture;
    std::vector<AdminMessage> m_upperTips;
    std::vector<AdminMessage> m_lowerTips;
    int m_upperIndex = 0;
    int m_lowerIndex = 0;
    QDateTime m_lastValidUntil;
    bool m_tipsLoaded = false;
    bool m_rotationPaused = false;
    QElapsedTimer m_sinceRotation;
    bool m_blinkOn = true;
};

} // namespace vesk

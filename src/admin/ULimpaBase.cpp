/*
 * Builds the cleaning window and runs the history cleaning from it once, either when the button is
 * pressed or, with autoStart, right after the window shows. The constructor lays out the step
 * label, a red error label and the button, and wires a single-shot timer to accept(). Apagar hides
 * the button and passes HistoryCleaning::Run a callback that writes each step into pnlAcao. It
 * then shows how the run ended and starts the timer, so the dialog closes one second later.
 */
#include "ULimpaBase.h"

#include "app/HistoryCleaning.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace vesk {

TfrmLimpaBase::TfrmLimpaBase(QSqlDatabase db, bool autoStart, QWidget *parent)
    : TfrmBase(parent), m_db(std::move(db)), m_autoStart(autoStart)
{
    setObjectName(QStringLiteral("frmLimpaBase"));
    setWindowTitle(QStringLiteral("Limpar dados antigos da base"));
    resize(520, 170);
    auto *layout = new QVBoxLayout(pnlConteudo);
    pnlAcao = new QLabel(pnlConteudo);
    pnlAcao->setObjectName(QStringLiteral("pnlAcao"));
    pnlAcao->setAlignment(Qt::AlignCenter);
    pnlAcao->setFrameShape(QFrame::Panel);
    pnlAcao->setFrameShadow(QFrame::Sunken);
    pnlAcao->setMinimumHeight(48);
    QFont bold = pnlAcao->font();
    bold.setBold(true);
    pnlAcao->setFont(bold);
    layout->addWidget(pnlAcao);
    lblErro = new QLabel(pnlConteudo);
    lblErro->setObjectName(QStringLiteral("lblErro"));
    lblErro->setWordWrap(true);
    lblErro->setStyleSheet(QStringLiteral("color: red;"));
    layout->addWidget(lblErro);
    btnApagar = new QPushButton(QStringLiteral("   &Limpar"), pnlConteudo);
    btnApagar->setObjectName(QStringLiteral("btnApagar"));
    layout->addWidget(btnApagar, 0, Qt::AlignHCenter);
    tmrFechar = new QTimer(this);
    tmrFechar->setSingleShot(true);
    connect(tmrFechar, &QTimer::timeout, this, &QDialog::accept);
    connect(btnApagar, &QPushButton::clicked, this, &TfrmLimpaBase::Apagar);
}

void TfrmLimpaBase::showEvent(QShowEvent *event)
{
    TfrmBase::showEvent(event);
    // The zero-delay timer lets the window finish showing before the cleaning takes over the event
    // loop; m_started keeps a later show from queueing another click.
    if (m_autoStart && !m_started)
        QTimer::singleShot(0, btnApagar, &QPushButton::click);
}

void TfrmLimpaBase::Apagar()
{
    // Runs at most once per window, whether the click came from the user or from the auto-start
    // queued in showEvent.
    if (m_started)
        return;
    m_started = true;
    tmrFechar->setInterval(1000);
    btnApagar->hide();
    // Each step is shown before it runs; the label is painted at once, with
    // no event processing while the cleaning writes.
    const QString error = HistoryCleaning::Run(m_db, ui(), today(), HistoryCleaning::StoreScope::Window,
                                               [this](const QString &step) {
                                                   pnlAcao->setText(step);
                                                   pnlAcao->repaint();
                                               });
    // Run returns empty text on success; any other text is shown as it is in the red label, and
    // the step label keeps its normal colour.
    if (!error.isEmpty()) {
        lblErro->setText(error);
        pnlAcao->setText(QStringLiteral("Limpeza concluída com erros."));
    } else {
        pnlAcao->setStyleSheet(QStringLiteral("color: green;"));
        pnlAcao->setText(QStringLiteral("Limpeza concluída com sucesso."));
    }
    // The interval was set to 1000 ms above, so accept() closes the dialog a second after either
    // outcome.
    tmrFechar->start();
}

} // namespace vesk

/*
 * Edits the invoice note of the engine's open order. The constructor takes the note from the order
 * row into `m_remembered` and fills the editor with it. `limitLength` cuts the text to `MaxLength`
 * on every change. `done` decides the result: on accept with confirm enabled the editor text goes
 * into `PED_OBSNOT`; otherwise the remembered note is written back, unless the order is locked, in
 * which case the row is left alone.
 */
#include "UCadObsNot.h"

#include "orders/UDmPedido.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QVBoxLayout>

namespace vesk {

// The note is captured before any editing so that `done` can restore it on cancel.
TfrmCadObsNot::TfrmCadObsNot(TdmPedido &engine, QWidget *parent)
    : TfrmBase(parent), m_engine(engine), m_remembered(engine.qryPedido.PED_OBSNOT)
{
    setObjectName(QStringLiteral("frmCadObsNot"));
    setWindowTitle(QStringLiteral("Observação"));
    resize(440, 200);

    auto *layout = new QVBoxLayout(pnlConteudo);
    layout->addWidget(new QLabel(QStringLiteral("Observação da nota fiscal"), pnlConteudo));
    dbObsNot = new QPlainTextEdit(pnlConteudo);
    dbObsNot->setObjectName(QStringLiteral("dbObsNot"));
    dbObsNot->setPlainText(m_remembered);
    // Cursor goes to the end so typing continues after the existing note.
    dbObsNot->moveCursor(QTextCursor::End);
    markBound(dbObsNot);
    layout->addWidget(dbObsNot, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btnConfirma = new QPushButton(QStringLiteral("Confirma"), pnlConteudo);
    btnConfirma->setObjectName(QStringLiteral("btnConfirma"));
    btnConfirma->setDefault(true);
    btnCancela = new QPushButton(QStringLiteral("Cancela"), pnlConteudo);
    btnCancela->setObjectName(QStringLiteral("btnCancela"));
    buttons->addWidget(btnConfirma);
    buttons->addWidget(btnCancela);
    layout->addLayout(buttons);

    connect(dbObsNot, &QPlainTextEdit::textChanged, this, &TfrmCadObsNot::limitLength);
    connect(btnConfirma, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancela, &QPushButton::clicked, this, &QDialog::reject);

    // A sent order is no longer ours to change.
    if (engine.IsOrderLocked()) {
        dbObsNot->setReadOnly(true);
        dbObsNot->setEnabled(false);
        btnConfirma->setEnabled(false);
    }
}

void TfrmCadObsNot::limitLength()
{
    const QString text = dbObsNot->toPlainText();
    if (text.size() <= MaxLength)
        return;
    // The blocker keeps `setPlainText` from emitting `textChanged` and re-entering this slot; a
    // 130-character paste ends as its first 100 characters.
    const QSignalBlocker block(dbObsNot);
    dbObsNot->setPlainText(text.left(MaxLength));
    dbObsNot->moveCursor(QTextCursor::End);
}

// On a locked order the Enter key is still consumed (returns true) but does nothing; otherwise it
// confirms.
bool TfrmCadObsNot::enterPressed(QWidget *)
{
    if (!btnConfirma->isEnabled())
        return true;
    btnConfirma->setFocus();
    accept();
    return true;
}

void TfrmCadObsNot::done(int result)
{
    if (result == QDialog::Accepted && btnConfirma->isEnabled())
        m_engine.qryPedido.PED_OBSNOT = dbObsNot->toPlainText().left(MaxLength);
    else if (!m_engine.IsOrderLocked())
        m_engine.qryPedido.PED_OBSNOT = m_remembered;
    TfrmBase::done(result);
}

} // namespace vesk

/*
 * Builds a small modal dialog that asks for a password again. Confirma accepts and Cancela
 * rejects, and the caller reads password() after exec to compare it with the first entry.
 */
#include "UConSenhas.h"

#include "common/ui/UpperCaseValidator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vesk {

TfrmConSenhas::TfrmConSenhas(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmConSenhas"));
    setWindowTitle(QStringLiteral("Confirmação de senha"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Informe sua senha"), this));
    edtSenha = new QLineEdit(this);
    edtSenha->setObjectName(QStringLiteral("edtSenha"));
    edtSenha->setEchoMode(QLineEdit::Password);
    // Typing is capped at ten characters and kept in upper case by the installed validator.
    edtSenha->setMaxLength(10);
    UpperCaseValidator::install(edtSenha);
    layout->addWidget(edtSenha);
    auto *buttons = new QHBoxLayout;
    btnConfirma = new QPushButton(QStringLiteral("Con&firma"), this);
    btnConfirma->setObjectName(QStringLiteral("btnConfirma"));
    // As the default button, Confirma is pressed by Enter.
    btnConfirma->setDefault(true);
    btnCancela = new QPushButton(QStringLiteral("&Cancela"), this);
    btnCancela->setObjectName(QStringLiteral("btnCancela"));
    buttons->addStretch();
    buttons->addWidget(btnConfirma);
    buttons->addWidget(btnCancela);
    layout->addLayout(buttons);
    connect(btnConfirma, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancela, &QPushButton::clicked, this, &QDialog::reject);
}

// Returns whatever was typed, which is empty when the box was left blank.
QString TfrmConSenhas::password() const
{
    return edtSenha->text();
}

} // namespace vesk

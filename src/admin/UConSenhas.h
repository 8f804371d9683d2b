#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace vesk {

/// "Confirmação de senha": asks a user who is setting a password to type it
/// again.
class TfrmConSenhas : public QDialog {
    Q_OBJECT
public:
    explicit TfrmConSenhas(QWidget *parent = nullptr);

    QString password() const;

    QLineEdit *edtSenha = nullptr;
    QPushButton *btnConfirma = nullptr;
    QPushButton *btnCancela = nullptr;
};

} // namespace vesk

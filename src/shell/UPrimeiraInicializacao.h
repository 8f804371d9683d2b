#pragma once

#include "app/FirstStart.h"

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace vesk {

class Interaction;

/// "Primeira inicialização": the installation's folder has no database yet.
/// The person creates an empty installation, one with demonstration data,
/// or points it at a database that already exists, as a file or on a
/// PostgreSQL server.
class TfrmPrimeiraInicializacao : public QDialog {
    Q_OBJECT
public:
    TfrmPrimeiraInicializacao(const QString &dataFolder, QWidget *parent = nullptr);

    FirstStart::Choice choice() const;
    /// The database file typed or picked (Existing).
    QString existingFile() const;
    /// The server's address typed (Server).
    QString serverAddress() const;

    QLabel *lblPasta = nullptr;
    QRadioButton *rbVazia = nullptr;
    QRadioButton *rbDemonstracao = nullptr;
    QRadioButton *rbExistente = nullptr;
    QLineEdit *edtArquivo = nullptr;
    QPushButton *btnProcurar = nullptr;
    QRadioButton *rbServidor = nullptr;
    QLineEdit *edtServidor = nullptr;
    QPushButton *btnContinuar = nullptr;
    QPushButton *btnSair = nullptr;

private:
    void browse();
    void updateState();
};

/// Asks until the installation at `dataFolder` has a database, or the
/// person leaves (false). A choice that fails is shown and asked again.
/// `ask` shows the dialog (tests script it).
bool RunFirstStart(const QString &dataFolder, Interaction &ui,
                   const std::function<bool(TfrmPrimeiraInicializacao &)> &ask = {});

} // namespace vesk

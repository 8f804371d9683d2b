/*
 * Builds the first-start dialog and runs the loop that prepares an installation's database. The
 * dialog's four radio buttons map to a FirstStart::Choice, and updateState, connected to every
 * button and both text fields, enables only the field that the checked choice uses. RunFirstStart
 * shows a fresh dialog for as long as FirstStart::needed reports no database and passes the choice
 * to the matching FirstStart call. A VeskError is shown through the Interaction and the person is
 * asked again; leaving the dialog returns false.
 */
#include "UPrimeiraInicializacao.h"

#include "common/FailureLog.h"
#include "common/Interaction.h"
#include "common/VeskError.h"
#include "common/ui/WindowPlacement.h"
#include "database/DatabaseAddress.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace vesk {

TfrmPrimeiraInicializacao::TfrmPrimeiraInicializacao(const QString &dataFolder, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Primeira inicialização"));
    auto *layout = new QVBoxLayout(this);

    auto *intro = new QLabel(QStringLiteral("Esta instalação do Vesk ainda não tem banco de dados.\n"
                                            "Escolha como começar:"),
                             this);
    layout->addWidget(intro);

    rbVazia = new QRadioButton(QStringLiteral("Criar uma instalação vazia (somente os dados básicos)"), this);
    rbDemonstracao = new QRadioButton(QStringLiteral("Criar uma instalação com dados de demonstração"), this);
    rbExistente = new QRadioButton(QStringLiteral("Usar um banco de dados existente:"), this);
    // Empty starts checked, so choice() has an answer even when the person only presses Continuar.
    rbVazia->setChecked(true);
    layout->addWidget(rbVazia);
    layout->addWidget(rbDemonstracao);
    layout->addWidget(rbExistente);

    auto *fileRow = new QHBoxLayout;
    fileRow->addSpacing(24);
    edtArquivo = new QLineEdit(this);
    edtArquivo->setPlaceholderText(QStringLiteral("Arquivo do banco de dados (VeskData.db)"));
    edtArquivo->setMinimumWidth(360);
    btnProcurar = new QPushButton(QStringLiteral("Procurar..."), this);
    fileRow->addWidget(edtArquivo, 1);
    fileRow->addWidget(btnProcurar);
    layout->addLayout(fileRow);

    rbServidor = new QRadioButton(QStringLiteral("Usar um banco de dados num servidor PostgreSQL:"), this);
    layout->addWidget(rbServidor);
    auto *serverRow = new QVBoxLayout;
    serverRow->setContentsMargins(24, 0, 0, 0);
    edtServidor = new QLineEdit(this);
    edtServidor->setPlaceholderText(QStringLiteral("postgresql://usuario@servidor:5432/banco"));
    serverRow->addWidget(edtServidor);
    // No password field exists here: the note says where the password is read from, and the
    // variable's name comes from DatabaseAddress so the text follows that constant.
    auto *passwordNote = new QLabel(QStringLiteral("A senha vem de vesk.conf ([database] Password) ou da variável %1.")
                                        .arg(QString::fromLatin1(DatabaseAddress::PasswordVariable)),
                                    this);
    passwordNote->setWordWrap(true);
    serverRow->addWidget(passwordNote);
    layout->addLayout(serverRow);

    // Native separators and mouse selection let the folder be read and copied as the system shows
    // it.
    lblPasta = new QLabel(QStringLiteral("Pasta de dados: ") + QDir::toNativeSeparators(dataFolder), this);
    lblPasta->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblPasta->setWordWrap(true);
    layout->addSpacing(8);
    layout->addWidget(lblPasta);

    auto *buttons = new QDialogButtonBox(this);
    btnContinuar = buttons->addButton(QStringLiteral("Continuar"), QDialogButtonBox::AcceptRole);
    btnSair = buttons->addButton(QStringLiteral("Sair"), QDialogButtonBox::RejectRole);
    btnContinuar->setDefault(true);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(btnProcurar, &QPushButton::clicked, this, &TfrmPrimeiraInicializacao::browse);
    // A radio button also emits toggled(false) when another replaces it, so one switch runs
    // updateState twice; it only reads the current state, so both runs give the same result.
    for (QRadioButton *rb : {rbVazia, rbDemonstracao, rbExistente, rbServidor})
        connect(rb, &QRadioButton::toggled, this, &TfrmPrimeiraInicializacao::updateState);
    connect(edtArquivo, &QLineEdit::textChanged, this, &TfrmPrimeiraInicializacao::updateState);
    connect(edtServidor, &QLineEdit::textChanged, this, &TfrmPrimeiraInicializacao::updateState);
    // Applies the starting state: Empty checked, so both fields are disabled and Continuar is
    // enabled.
    updateState();
}

FirstStart::Choice TfrmPrimeiraInicializacao::choice() const
{
    if (rbDemonstracao->isChecked())
        return FirstStart::Choice::Demonstration;
    if (rbExistente->isChecked())
        return FirstStart::Choice::Existing;
    if (rbServidor->isChecked())
        return FirstStart::Choice::Server;
    return FirstStart::Choice::Empty;
}

QString TfrmPrimeiraInicializacao::existingFile() const
{
    // Trimmed so that a field holding only spaces counts as blank in updateState and in the path
    // handed to FirstStart.
    return edtArquivo->text().trimmed();
}

QString TfrmPrimeiraInicializacao::serverAddress() const
{
    return edtServidor->text().trimmed();
}

void TfrmPrimeiraInicializacao::browse()
{
    const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Banco de dados existente"), QDir::homePath(),
                                                      QStringLiteral("Banco de dados do Vesk (*.db);;Todos os arquivos (*)"));
    // A cancelled file dialog leaves both the field and the choice as they were.
    if (file.isEmpty())
        return;
    edtArquivo->setText(QDir::toNativeSeparators(file));
    // Picking a file also selects Existing, whose toggled signal enables the field and rechecks
    // Continuar.
    rbExistente->setChecked(true);
}

void TfrmPrimeiraInicializacao::updateState()
{
    const bool existing = rbExistente->isChecked();
    const bool server = rbServidor->isChecked();
    edtArquivo->setEnabled(existing);
    edtServidor->setEnabled(server);
    // Each choice only needs its own field. With Existing checked and a blank file, (!true ||
    // false) is false and Continuar is off. With Empty checked, both brackets are true because
    // neither field is needed.
    btnContinuar->setEnabled((!existing || !existingFile().isEmpty()) && (!server || !serverAddress().isEmpty()));
}

bool RunFirstStart(const QString &dataFolder, Interaction &ui,
                   const std::function<bool(TfrmPrimeiraInicializacao &)> &ask)
{
    // needed is asked again after each attempt, so a choice that threw or left no database brings
    // back a new dialog, reset to Empty.
    while (FirstStart::needed(dataFolder)) {
        TfrmPrimeiraInicializacao dialog(dataFolder);
        // Without ask, the comma operator places the dialog first and then runs it modally. A
        // test's ask decides alone whether to go on.
        const bool go = ask ? ask(dialog) : (WindowPlacement::place(&dialog), dialog.exec() == QDialog::Accepted);
        if (!go)
            return false;
        try {
            switch (dialog.choice()) {
            case FirstStart::Choice::Empty:
                FirstStart::createEmpty(dataFolder);
                break;
            case FirstStart::Choice::Demonstration: {
                // createDemonstration reports no total, so the bar cycles: each callback raises
                // tick and shows tick mod 100. The 150th call shows 50 of 100, and the bar is set
                // to 100 when the call returns.
                int tick = 0;
                const QString step = QStringLiteral("Criando os dados de demonstração...");
                ui.progress(step, 0, 100);
                FirstStart::createDemonstration(dataFolder, FirstStart::batchProgram(),
                                                [&] { ui.progress(step, ++tick % 100, 100); });
                ui.progress(step, 100, 100);
                break;
            }
            case FirstStart::Choice::Existing:
                // Turns the native separators that browse put in the field back into Qt's form
                // before FirstStart receives the path.
                FirstStart::useExisting(dataFolder, QDir::fromNativeSeparators(dialog.existingFile()));
                break;
            case FirstStart::Choice::Server:
                FirstStart::useServer(dataFolder, dialog.serverAddress());
                break;
            }
        } catch (const VeskError &e) {
            ui.error(QStringLiteral("Não foi possível preparar a instalação: ") + FailureLog::shown(e));
        }
    }
    return true;
}

} // namespace vesk

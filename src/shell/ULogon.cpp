/*
 * Runs the logon before the program starts. RunLogon first prepares the user table: it converts
 * plain passwords and makes sure the support account exists. It then accepts the default user
 * unless that user is an administrator without a password; otherwise it shows the TfrmLogon
 * dialog. In the dialog, focus events drive the lookup. Entering the code field wipes any earlier
 * result. Entering the password field looks the user up and, for a user with the remember option
 * and a stored password, logs on at once with a mask. okClicked checks the input and passes the
 * password to LogonService::checkPassword. confirmPassword and pickUser are public hooks behind
 * the confirmation dialog and the pick list.
 */
#include "ULogon.h"

#include "admin/UConSenhas.h"
#include "app/UDmVesk.h"
#include "app/SupportAccount.h"
#include "ULOVUsuari.h"
#include "common/ULogFile.h"
#include "common/Clock.h"
#include "common/FailureLog.h"
#include "common/Interaction.h"
#include "common/ui/UpperCaseValidator.h"

#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace vesk {

namespace {

// What the password field shows for a user logged on by the remember
// option: the stored digest cannot fill it.
const QString kRememberedMask = QStringLiteral("**********");

// Failures here never stop the logon: the log says what went wrong (never
// a password), and the logon goes on with what the table holds.
void logQuietly(const QString &programDir, const QString &message)
{
    try {
        TLogFile(programDir).WriteLog(message);
    } catch (const std::exception &) {
    }
}

void prepareUsers(TdmVesk &dm, LogonService &service, Interaction &ui)
{
    try {
        // Each step has its own try, so a failed conversion still lets the support account be
        // checked.
        service.replacePlainPasswords();
    } catch (const VeskError &e) {
        logQuietly(dm.programDir(), QStringLiteral("Senhas de usuários não convertidas: ") + e.message());
    }
    try {
        const QString notice = SupportAccount::ensureAtStart(dm.connection(), dm.programDir(), Clock::now());
        // A non-empty notice means a password was generated; the notice says where it was written.
        if (!notice.isEmpty())
            ui.warning(QStringLiteral("A senha do usuário de suporte desta instalação foi gerada e gravada em ") + notice
                       + QStringLiteral(", legível apenas pelo dono da pasta."));
    } catch (const VeskError &e) {
        logQuietly(dm.programDir(), QStringLiteral("Senha do usuário de suporte não gerada: ") + e.message());
    }
}

} // namespace

LogonOutcome RunLogon(TdmVesk &dm, Interaction &ui)
{
    try {
        LogonService service(dm.connection());
        prepareUsers(dm, service, ui);
        std::optional<UserRecord> user = service.defaultUser();
        // An administrator without a password is no default: nobody logs
        // on as such.
        if (user && user->isAdministrator() && !user->hasPassword())
            user.reset();
        if (!user) {
            TfrmLogon dialog(service, ui);
            // Cancelling the dialog returns Refused, which is distinct from Failed on an error.
            if (dialog.exec() != QDialog::Accepted)
                return LogonOutcome::Refused;
            user = dialog.loggedUser();
        }
        LogonService::applyLogon(dm.global(), *user);
        // forgetNotice is called only when the support user itself logs on.
        if (user->USU_IDENTI == SupportAccount::UserId)
            SupportAccount::forgetNotice(dm.programDir());
        return LogonOutcome::LoggedOn;
    } catch (const VeskError &e) {
        // Nobody works with unchecked rights: an unexpected error refuses.
        ui.error(FailureLog::shown(e));
    } catch (const std::exception &e) {
        // Any other exception is shown with its raw text, read as local 8-bit.
        ui.error(QString::fromLocal8Bit(e.what()));
    }
    return LogonOutcome::Failed;
}

TfrmLogon::TfrmLogon(LogonService &service, Interaction &ui, QWidget *parent)
    : QDialog(parent), m_service(service), m_ui(ui)
{
    setObjectName(QStringLiteral("frmLogon"));
    setWindowTitle(QStringLiteral("Validação de Acesso"));

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Código"), this), 0, 0);
    edtCod = new QLineEdit(this);
    edtCod->setObjectName(QStringLiteral("edtCod"));
    // The code takes at most 8 characters and the password at most 10, which exactly fits the
    // ten-star remember mask.
    edtCod->setMaxLength(8);
    UpperCaseValidator::install(edtCod);
    grid->addWidget(edtCod, 0, 1);
    btPesquisa = new QToolButton(this);
    btPesquisa->setObjectName(QStringLiteral("btPesquisa"));
    btPesquisa->setText(QStringLiteral("..."));
    // Tool buttons take no focus, so clicking them does not fire the FocusIn handling that clears
    // or looks up fields.
    btPesquisa->setFocusPolicy(Qt::NoFocus);
    grid->addWidget(btPesquisa, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Senha"), this), 1, 0);
    edtSenha = new QLineEdit(this);
    edtSenha->setObjectName(QStringLiteral("edtSenha"));
    edtSenha->setEchoMode(QLineEdit::Password);
    edtSenha->setMaxLength(10);
    UpperCaseValidator::install(edtSenha);
    grid->addWidget(edtSenha, 1, 1);
    btnLembra = new QToolButton(this);
    btnLembra->setObjectName(QStringLiteral("btnLembra"));
    btnLembra->setText(QStringLiteral("?"));
    btnLembra->setToolTip(QStringLiteral("Clique aqui para lembrar senha"));
    btnLembra->setFocusPolicy(Qt::NoFocus);
    grid->addWidget(btnLembra, 1, 2);

    auto *buttons = new QHBoxLayout;
    btnOk = new QPushButton(QStringLiteral("&Ok"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    // Without auto-default, Return in a field reaches the filter instead of pressing a button.
    btnOk->setAutoDefault(false);
    btnCancela = new QPushButton(QStringLiteral("&Cancelar"), this);
    btnCancela->setObjectName(QStringLiteral("btnCancela"));
    btnCancela->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancela);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    setTabOrder(edtCod, edtSenha);
    edtCod->installEventFilter(this);
    edtSenha->installEventFilter(this);
    connect(btnOk, &QPushButton::clicked, this, &TfrmLogon::okClicked);
    connect(btnCancela, &QPushButton::clicked, this, &QDialog::reject);
    connect(btPesquisa, &QToolButton::clicked, this, &TfrmLogon::searchClicked);
    connect(btnLembra, &QToolButton::clicked, this, &TfrmLogon::rememberClicked);

    // The default hooks open the real dialogs.
    confirmPassword = [this] { return askConfirmation(); };
    pickUser = [this] { return showPickList(); };
}

void TfrmLogon::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    edtCod->setFocus();
}

bool TfrmLogon::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        // Focus that comes back with the window (after a message box) is
        // not the user entering the field.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // Returning false lets the field handle its focus event normally.
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
            return false;
        if (watched == edtCod)
            codeEntered();
        else if (watched == edtSenha)
            passwordEntered();
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent *>(event)->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (watched == edtCod && enter) {
        // Moving focus to the password field fires passwordEntered through the FocusIn branch.
        edtSenha->setFocus();
        return true;
    }
    if (watched == edtCod && key == Qt::Key_F2) {
        searchClicked();
        return true;
    }
    if (watched == edtSenha && enter) {
        okClicked();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmLogon::codeEntered()
{
    // Returning to the code field wipes the password and the cached user, so a password is never
    // checked against an earlier code.
    edtSenha->clear();
    m_found.reset();
    m_rememberedLogon = false;
}

void TfrmLogon::refuseCode(const QString &message)
{
    m_ui.warning(message);
    edtCod->clear();
    m_found.reset();
    edtCod->setFocus();
}

void TfrmLogon::passwordEntered()
{
    m_rememberedLogon = false;
    m_found = m_service.findByCode(edtCod->text());
    if (!m_found) {
        refuseCode(QStringLiteral("Usuário inválido"));
        return;
    }
    if (m_found->isInactive()) {
        refuseCode(QStringLiteral("Atenção usuário está inativo"));
        return;
    }
    // A remembering user with a password skips typing. The mask is set and okClicked sees both the
    // flag and the mask, so it accepts without checking the password.
    if (m_found->remembers() && m_found->hasPassword()) {
        m_rememberedLogon = true;
        edtSenha->setText(kRememberedMask);
        okClicked();
    }
}

void TfrmLogon::okClicked()
{
    if (edtCod->text().trimmed().isEmpty() || edtSenha->text().isEmpty()) {
        m_ui.warning(QStringLiteral("Atenção - É obrigatória a digitação do usuário e senha."));
        edtCod->setFocus();
        return;
    }
    // The user is looked up again when the code changed since the last lookup; the comparison is
    // on the upper-cased code.
    if (!m_found || m_found->USU_CODACE != edtCod->text().toUpper())
        m_found = m_service.findByCode(edtCod->text());
    if (!m_found || m_found->isInactive()) {
        refuseCode(m_found ? QStringLiteral("Atenção usuário está inativo") : QStringLiteral("Usuário inválido"));
        return;
    }
    // Both the flag and the exact mask are needed: any edit to the password text sends it to the
    // normal check.
    if (m_rememberedLogon && edtSenha->text() == kRememberedMask) {
        m_user = *m_found;
        accept();
        return;
    }
    // Accepted closes the dialog. Refused and Locked show a warning. NotConfirmed shows nothing
    // and leaves the dialog open.
    switch (m_service.checkPassword(*m_found, edtSenha->text(), confirmPassword, m_ui)) {
    case LogonService::Check::Accepted:
        m_user = *m_found;
        accept();
        break;
    case LogonService::Check::Refused:
        m_ui.warning(QStringLiteral("Senha inválida. Tente novamente"));
        break;
    case LogonService::Check::NotConfirmed:
        break;
    case LogonService::Check::Locked:
        m_ui.warning(LogonService::LockedMessage);
        break;
    }
}

void TfrmLogon::rememberClicked()
{
    if (edtCod->text().trimmed().isEmpty()) {
        m_ui.warning(QStringLiteral("Informe primeiro o usuário."));
        return;
    }
    edtSenha->setFocus();
    if (!edtSenha->hasFocus())
        passwordEntered(); // no focus change took place (window not active)
    // passwordEntered may already have accepted a remembered logon or refused the code; in either
    // case no hint is shown.
    if (result() == QDialog::Accepted || !m_found || m_found->isInactive())
        return;
    const QString hint = m_found->USU_DICSEN;
    if (hint.trimmed().isEmpty())
        m_ui.warning(QStringLiteral("Sua dica para senha esta em branco"));
    else
        m_ui.warning(QStringLiteral("Sua dica para a senha é: \r\n\r\n") + hint);
}

void TfrmLogon::searchClicked()
{
    // Without a pickUser hook, nothing is picked.
    const QString code = pickUser ? pickUser() : QString();
    if (!code.isEmpty())
        edtCod->setText(code);
    // Returning focus to the code field fires codeEntered when focus actually moves, which clears
    // the password.
    edtCod->setFocus();
}

std::optional<QString> TfrmLogon::askConfirmation()
{
    TfrmConSenhas dialog(this);
    // A cancelled confirmation returns nullopt.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.password();
}

QString TfrmLogon::showPickList()
{
    TfrmLOVUsuari list(m_service.pickList(), this);
    // A cancelled list gives an empty code, which searchClicked ignores.
    return list.exec() == QDialog::Accepted ? list.chosenCode() : QString();
}

} // namespace vesk

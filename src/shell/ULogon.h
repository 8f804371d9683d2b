#pragma once

#include "app/LogonService.h"

#include <QDialog>

#include <functional>
#include <optional>

class QLineEdit;
class QPushButton;
class QToolButton;

namespace vesk {

class Interaction;
class TdmVesk;

/// How a logon ended: a user logged on, the person cancelled or was
/// refused, or an error stopped it (shown; the program ends with a failure).
enum class LogonOutcome { LoggedOn, Refused, Failed };

/// Shows "Validação de Acesso" unless a user is marked default, and logs a
/// user on; fills the user fields of TGlobal. An unexpected error refuses
/// the logon: it is shown and the outcome is Failed.
///
/// Before that, the start-up's part of the users' secrets: passwords still
/// stored as typed become digests, and an installation whose support user
/// has no password gets one generated (SupportAccount), which the person at
/// the desk is told where to find, never what it is.
LogonOutcome RunLogon(TdmVesk &dm, Interaction &ui);

/// "Validação de Acesso": access code and password, the user pick list (F2
/// or the search button), the password hint, the remember option (the code
/// alone logs the user on) and the first password of a user who has none.
class TfrmLogon : public QDialog {
    Q_OBJECT
public:
    TfrmLogon(LogonService &service, Interaction &ui, QWidget *parent = nullptr);

    /// The user who passed the checks (after Accepted).
    const UserRecord &loggedUser() const { return m_user; }

    /// Asks for the new password again; the confirmation dialog unless
    /// replaced (tests).
    std::function<std::optional<QString>()> confirmPassword;
    /// Opens the user pick list and returns the chosen code (empty: none).
    std::function<QString()> pickUser;

    // The dialog's steps, run by focus, keys and buttons.
    void codeEntered();
    void passwordEntered();
    void okClicked();
    void rememberClicked();
    void searchClicked();

    QLineEdit *edtCod = nullptr;
    QLineEdit *edtSenha = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancela = nullptr;
    QToolButton *btPesquisa = nullptr;
    QToolButton *btnLembra = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void refuseCode(const QString &message);
    std::optional<QString> askConfirmation();
    QString showPickList();

    LogonService &m_service;
    Interaction &m_ui;
    UserRecord m_user;
    std::optional<UserRecord> m_found;
    bool m_rememberedLogon = false;
};

} // namespace vesk

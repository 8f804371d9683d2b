#pragma once

#include "UserAdmin.h"
#include "common/Clock.h"
#include "common/ui/UBase.h"

#include <QSqlDatabase>

#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace vesk {

/// "Cadastro de Usuários": the users who log on to the program, with
/// unique access codes and passwords, at most one default user (of type
/// "0" only), and their activation. The support user is never shown.
class TfrmCadUsuari : public TfrmBase {
    Q_OBJECT
public:
    /// `currentUserId` is recorded as the author of every change.
    TfrmCadUsuari(QSqlDatabase db, int currentUserId, QWidget *parent = nullptr);

    void Incluir();
    /// True when saved.
    bool Gravar();
    void Cancelar();
    void Excluir();
    void AlternarStatus();
    bool isEditing() const { return m_editing; }
    /// The row of the grid holding a user, -1 when not listed.
    int rowOf(int userId) const;

    /// "Confirmação de senha": the password typed again, or an empty text
    /// when cancelled. Tests replace it.
    std::function<QString()> confirmPassword;
    std::function<QDateTime()> now = [] { return Clock::now(); };

    QTableWidget *dbgUsuari = nullptr;
    QLineEdit *edtNome = nullptr;
    QLineEdit *edtCodAce = nullptr;
    QComboBox *cbxTipo = nullptr;
    QCheckBox *chkPadrao = nullptr;
    QLabel *lblPadrao = nullptr;
    QLineEdit *edtSenha = nullptr;
    QLineEdit *edtDica = nullptr;
    QCheckBox *chkLembra = nullptr;
    QPushButton *btnIncluir = nullptr;
    QPushButton *btnGravar = nullptr;
    QPushButton *btnCancelar = nullptr;
    QPushButton *btnExcluir = nullptr;
    QPushButton *btnStatus = nullptr;

protected:
    void guardUnsavedChanges() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void reload(int keepId);
    void showCurrent();
    void setEditing(bool editing);
    void updateButtons();
    void startEditing();
    void checkCodeField();
    void checkPasswordField();
    void typeChanged();
    void showPasswordHint();
    int currentIndex() const;

    QSqlDatabase m_db;
    int m_currentUserId;
    std::vector<UserRow> m_users;
    UserRow m_row;
    bool m_editing = false;
    bool m_loading = false;
    QString m_confirmed; // the password that passed its confirmation
};

} // namespace vesk

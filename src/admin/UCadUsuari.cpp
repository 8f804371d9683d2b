/*
 * Maintains the program's users in a grid beside an edit form. reload fills the grid from
 * UserAdmin::List, and showCurrent copies the current row into m_row and the form. User input in
 * the form calls startEditing, which locks the grid and swaps the enabled buttons until Gravar
 * saves through UserAdmin::Save or Cancelar redraws the stored row. m_loading marks fields being
 * filled by code so that filling them does not count as editing, and m_confirmed holds the
 * password already confirmed so the same text is not asked for twice. Each database change ends in
 * reload, which keeps or moves the selection by user id.
 */
#include "UCadUsuari.h"

#include "common/FailureLog.h"
#include "common/Interaction.h"
#include "common/VeskError.h"
#include "common/ui/UpperCaseValidator.h"
#include "UConSenhas.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace vesk {

namespace {

// Maps the stored status code to its grid text: "0" gives ATIVO, "1" gives INATIVO, and any other
// value gives an empty cell.
QString statusName(const QString &status)
{
    if (status == QLatin1String("0"))
        return QStringLiteral("ATIVO");
    if (status == QLatin1String("1"))
        return QStringLiteral("INATIVO");
    return QString();
}

// The validator is parented to the edit, so it is destroyed with it; the form's four text fields
// are built here.
QLineEdit *upperEdit(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setValidator(new UpperCaseValidator(e));
    return e;
}

} // namespace

TfrmCadUsuari::TfrmCadUsuari(QSqlDatabase db, int currentUserId, QWidget *parent)
    : TfrmBase(parent), m_db(std::move(db)), m_currentUserId(currentUserId)
{
    setObjectName(QStringLiteral("frmCadUsuari"));
    setWindowTitle(QStringLiteral("Cadastro de Usuários"));
    resize(900, 460);
    // The default confirmation is a modal TfrmConSenhas. Cancelling returns an empty text, which
    // cannot match because checkPasswordField never asks for an empty password.
    confirmPassword = [this] {
        TfrmConSenhas dialog(this);
        return dialog.exec() == QDialog::Accepted ? dialog.password() : QString();
    };

    auto *layout = new QHBoxLayout(pnlConteudo);
    auto *left = new QVBoxLayout;
    // The grid is never edited in place; rows are picked one at a time, and the form shows the
    // current one.
    dbgUsuari = new QTableWidget(0, 4, pnlConteudo);
    dbgUsuari->setObjectName(QStringLiteral("dbgUsuari"));
    dbgUsuari->setHorizontalHeaderLabels(
        {QStringLiteral("Código"), QStringLiteral("Nome"), QStringLiteral("Cód. Acesso"), QStringLiteral("Status")});
    dbgUsuari->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgUsuari->setSelectionMode(QAbstractItemView::SingleSelection);
    dbgUsuari->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgUsuari->verticalHeader()->hide();
    dbgUsuari->setWordWrap(false);
    dbgUsuari->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Every column fits its contents except the name, which takes the spare width.
    dbgUsuari->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    // Lets eventFilter turn Delete, Insert and Space on the grid into Excluir, Incluir and
    // editing.
    dbgUsuari->installEventFilter(this);
    left->addWidget(dbgUsuari);
    btnStatus = new QPushButton(QStringLiteral("&Desativar"), pnlConteudo);
    btnStatus->setObjectName(QStringLiteral("btnStatus"));
    left->addWidget(btnStatus, 0, Qt::AlignLeft);
    layout->addLayout(left, 3);

    auto *right = new QVBoxLayout;
    auto *box = new QGroupBox(pnlConteudo);
    box->setMinimumWidth(380);
    auto *form = new QFormLayout(box);
    edtNome = upperEdit(box, "edtNome");
    form->addRow(QStringLiteral("Nome"), edtNome);
    edtCodAce = upperEdit(box, "edtCodAce");
    edtCodAce->setMaxLength(8);
    form->addRow(QStringLiteral("Cód.de Acesso"), edtCodAce);
    cbxTipo = new QComboBox(box);
    cbxTipo->setObjectName(QStringLiteral("cbxTipo"));
    cbxTipo->setMaxVisibleItems(4);
    // The type code is stored as item data, so showCurrent finds it with findData and Gravar reads
    // it back with currentData.
    for (const auto &[code, name] : UserAdmin::UserTypes(m_db))
        cbxTipo->addItem(name, code);
    form->addRow(QStringLiteral("Tipo"), cbxTipo);
    chkPadrao = new QCheckBox(box);
    chkPadrao->setObjectName(QStringLiteral("chkPadrao"));
    lblPadrao = new QLabel(QStringLiteral("Padrão"), box);
    form->addRow(lblPadrao, chkPadrao);
    edtSenha = upperEdit(box, "edtSenha");
    edtSenha->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("Senha"), edtSenha);
    edtDica = upperEdit(box, "edtDica");
    form->addRow(QStringLiteral("Dica para senha"), edtDica);
    auto *remember = new QGroupBox(QStringLiteral("Lembrar"), box);
    auto *rememberLayout = new QHBoxLayout(remember);
    chkLembra = new QCheckBox(QStringLiteral("Senha"), remember);
    chkLembra->setObjectName(QStringLiteral("chkLembra"));
    rememberLayout->addWidget(chkLembra);
    form->addRow(QString(), remember);
    right->addWidget(box);

    auto addButton = [&](QPushButton *&b, const char *name, const QString &caption, const QString &hint) {
        b = new QPushButton(caption, pnlConteudo);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(hint);
        right->addWidget(b);
    };
    addButton(btnIncluir, "btnIncluir", QStringLiteral("Incluir usuário"), QStringLiteral("Alt+I"));
    addButton(btnGravar, "btnGravar", QStringLiteral("Gravar usuário"), QStringLiteral("Alt+G"));
    addButton(btnCancelar, "btnCancelar", QStringLiteral("Cancelar digitação"), QString());
    addButton(btnExcluir, "btnExcluir", QStringLiteral("Excluir usuário"), QStringLiteral("Alt+C"));
    btnIncluir->setShortcut(QKeySequence(Qt::ALT | Qt::Key_I));
    btnGravar->setShortcut(QKeySequence(Qt::ALT | Qt::Key_G));
    btnExcluir->setShortcut(QKeySequence(Qt::ALT | Qt::Key_C));
    right->addStretch();
    layout->addLayout(right, 2);

    connect(btnIncluir, &QPushButton::clicked, this, &TfrmCadUsuari::Incluir);
    connect(btnGravar, &QPushButton::clicked, this, [this] { Gravar(); });
    connect(btnCancelar, &QPushButton::clicked, this, &TfrmCadUsuari::Cancelar);
    connect(btnExcluir, &QPushButton::clicked, this, &TfrmCadUsuari::Excluir);
    connect(btnStatus, &QPushButton::clicked, this, &TfrmCadUsuari::AlternarStatus);
    // Skipped while editing, so a change of current cell cannot replace typed values with the row
    // under the cursor.
    connect(dbgUsuari, &QTableWidget::currentCellChanged, this, [this] {
        if (!m_editing)
            showCurrent();
    });
    // textEdited and clicked fire only on user input, so the setText and setChecked calls in
    // showCurrent do not start editing.
    for (QLineEdit *e : {edtNome, edtCodAce, edtSenha, edtDica})
        connect(e, &QLineEdit::textEdited, this, &TfrmCadUsuari::startEditing);
    connect(chkPadrao, &QCheckBox::clicked, this, &TfrmCadUsuari::startEditing);
    connect(chkLembra, &QCheckBox::clicked, this, &TfrmCadUsuari::startEditing);
    // activated fires only on a user choice. typeChanged runs after editing starts so that the
    // default box follows the new type.
    connect(cbxTipo, &QComboBox::activated, this, [this] {
        startEditing();
        typeChanged();
    });
    // The checks run when the user leaves the field or presses Enter.
    connect(edtCodAce, &QLineEdit::editingFinished, this, &TfrmCadUsuari::checkCodeField);
    connect(edtSenha, &QLineEdit::editingFinished, this, &TfrmCadUsuari::checkPasswordField);

    // keepId 0 selects the first row unless a listed user has id 0. An empty list selects nothing.
    reload(0);
}

// Returns -1 both with no selection and with a grid row outside m_users, so callers may index
// m_users after a >= 0 check.
int TfrmCadUsuari::currentIndex() const
{
    const int row = dbgUsuari->currentRow();
    return row >= 0 && row < int(m_users.size()) ? row : -1;
}

int TfrmCadUsuari::rowOf(int userId) const
{
    for (int i = 0; i < int(m_users.size()); ++i) {
        if (m_users[size_t(i)].USU_IDENTI == userId)
            return i;
    }
    return -1;
}

// Rebuilds the grid from the database and selects the row of keepId when it is still listed.
void TfrmCadUsuari::reload(int keepId)
{
    m_users = UserAdmin::List(m_db);
    // m_loading is set while the cells are filled. A cell change during the fill then cannot count
    // as editing.
    m_loading = true;
    dbgUsuari->setRowCount(int(m_users.size()));
    for (int i = 0; i < int(m_users.size()); ++i) {
        const UserRow &u = m_users[size_t(i)];
        const QStringList cells{QString::number(u.USU_IDENTI), u.USU_DESCRI, u.USU_CODACE, statusName(u.USU_STATUS)};
        for (int c = 0; c < cells.size(); ++c)
            dbgUsuari->setItem(i, c, new QTableWidgetItem(cells[c]));
    }
    m_loading = false;
    const int row = rowOf(keepId);
    // For example, a keepId whose user sits at row 2 selects row 2. An id no longer listed falls
    // back to row 0, or to -1 when the list is empty.
    dbgUsuari->setCurrentCell(row >= 0 ? row : (m_users.empty() ? -1 : 0), 0);
    // Called directly because setCurrentCell on the cell already current emits no
    // currentCellChanged, which would leave the form stale.
    showCurrent();
}

void TfrmCadUsuari::showCurrent()
{
    const int i = currentIndex();
    // With no current row, the form shows a default UserRow.
    m_row = i >= 0 ? m_users[size_t(i)] : UserRow{};
    m_loading = true;
    edtNome->setText(m_row.USU_DESCRI);
    edtCodAce->setText(m_row.USU_CODACE);
    // An unknown stored type makes findData return -1, which leaves no type selected.
    cbxTipo->setCurrentIndex(cbxTipo->findData(m_row.USU_TIPACE));
    chkPadrao->setChecked(m_row.USU_PADRAO == QLatin1String("1"));
    // The stored password is never shown. A blank box keeps it, as showPasswordHint explains.
    edtSenha->clear();
    showPasswordHint();
    edtDica->setText(m_row.USU_DICSEN);
    chkLembra->setChecked(m_row.USU_LEMBRA == QLatin1String("1"));
    m_loading = false;
    // Each shown row needs its own password confirmation.
    m_confirmed.clear();
    // Runs after m_loading is cleared and may uncheck Padrão when the stored type is not "0".
    typeChanged();
    updateButtons();
}

void TfrmCadUsuari::setEditing(bool editing)
{
    m_editing = editing;
    if (editing)
        edtNome->setFocus();
    updateButtons();
}

void TfrmCadUsuari::startEditing()
{
    if (!m_loading && !m_editing)
        setEditing(true);
}

void TfrmCadUsuari::updateButtons()
{
    // Deleting and toggling status need a selected row and no edit in progress.
    const bool browsingList = !m_editing && currentIndex() >= 0;
    btnGravar->setEnabled(m_editing);
    btnCancelar->setEnabled(m_editing);
    btnIncluir->setEnabled(!m_editing);
    btnExcluir->setEnabled(browsingList);
    btnStatus->setEnabled(browsingList);
    // An inactive user (status "1") is offered "Ativar"; every other status is offered
    // "Desativar".
    btnStatus->setText(m_row.USU_STATUS == QLatin1String("1") ? QStringLiteral("A&tivar") : QStringLiteral("&Desativar"));
    // The grid is disabled while editing, so the selection cannot change under the form.
    dbgUsuari->setEnabled(!m_editing);
}

void TfrmCadUsuari::typeChanged()
{
    // Only a user of type "0" can be the default one.
    const bool typeZero = cbxTipo->currentData().toString() == QLatin1String("0");
    if (!typeZero)
        chkPadrao->setChecked(false);
    chkPadrao->setEnabled(typeZero);
    lblPadrao->setEnabled(typeZero);
}

void TfrmCadUsuari::checkCodeField()
{
    if (!m_editing || m_loading)
        return;
    // The user's own id is passed, so their unchanged code does not clash with itself. A non-empty
    // result is the message to show, and the field is cleared.
    const QString problem = UserAdmin::CheckCode(m_db, m_row.USU_IDENTI, edtCodAce->text());
    if (!problem.isEmpty()) {
        edtCodAce->clear();
        ui().error(problem);
    }
}

void TfrmCadUsuari::checkPasswordField()
{
    const QString typed = edtSenha->text();
    // An empty box means the stored password is kept, so there is nothing to check. Text that
    // already passed is not confirmed again when editingFinished fires once more.
    if (!m_editing || m_loading || typed.isEmpty() || typed == m_confirmed)
        return;
    // The password rules are checked first, then the access code, and the confirmation dialog
    // opens only when both pass. A rejected or mismatched entry clears the box.
    QString problem = UserAdmin::CheckPassword(typed);
    if (problem.isEmpty())
        problem = UserAdmin::CheckCode(m_db, m_row.USU_IDENTI, edtCodAce->text());
    if (problem.isEmpty() && confirmPassword() != typed)
        problem = QStringLiteral("Senha não confere, redigite");
    if (!problem.isEmpty()) {
        edtSenha->clear();
        ui().error(problem);
        return;
    }
    m_confirmed = typed;
}

// Ignored while editing, so Insert on the grid or the button cannot throw away a record being
// typed.
void TfrmCadUsuari::Incluir()
{
    if (m_editing)
        return;
    m_loading = true;
    // m_row is reset before showPasswordHint, which reads its id.
    m_row = UserRow{};
    for (QLineEdit *e : {edtNome, edtCodAce, edtSenha, edtDica})
        e->clear();
    cbxTipo->setCurrentIndex(-1);
    chkPadrao->setChecked(false);
    chkLembra->setChecked(false);
    showPasswordHint();
    m_loading = false;
    m_confirmed.clear();
    setEditing(true);
}

void TfrmCadUsuari::showPasswordHint()
{
    // A blank box keeps the password of a user already saved; a new user
    // has none to keep.
    edtSenha->setPlaceholderText(m_row.USU_IDENTI > 0 ? QStringLiteral("(sem alteração)") : QString());
}

bool TfrmCadUsuari::Gravar()
{
    if (!m_editing)
        return false;
    // Starts from m_row, so fields the form does not show, such as the id and status, go to Save
    // unchanged.
    UserRow u = m_row;
    u.USU_DESCRI = edtNome->text().trimmed();
    u.USU_CODACE = edtCodAce->text().trimmed();
    u.USU_TIPACE = cbxTipo->currentData().toString();
    u.USU_PADRAO = chkPadrao->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    u.USU_LEMBRA = chkLembra->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    u.USU_DICSEN = edtDica->text().trimmed();
    try {
        // The raw password text is passed, blank included. On a VeskError the message is shown and
        // the form stays in editing.
        UserAdmin::Save(m_db, u, edtSenha->text(), m_currentUserId, now());
    } catch (const VeskError &e) {
        ui().error(FailureLog::shown(e));
        return false;
    }
    // Editing ends before reload, so the grid follows the saved row and the buttons return to
    // browsing.
    m_editing = false;
    reload(u.USU_IDENTI);
    return true;
}

void TfrmCadUsuari::Cancelar()
{
    m_editing = false;
    showCurrent();
}

void TfrmCadUsuari::Excluir()
{
    const int i = currentIndex();
    // Nothing is deleted while editing, with no row selected, or when the question is answered no.
    if (m_editing || i < 0 || !ui().question(QStringLiteral("Confirma exclusão?"), false))
        return;
    try {
        UserAdmin::Delete(m_db, m_users[size_t(i)].USU_IDENTI);
    } catch (const VeskError &e) {
        ui().error(FailureLog::shown(e));
    }
    // The next selection comes from the list read before the reload. Deleting row 2 of 5 selects
    // the user who was at row 3. Deleting the last row passes 0, which falls back to the first
    // row. The reload also runs when the delete fails.
    reload(i + 1 < int(m_users.size()) ? m_users[size_t(i + 1)].USU_IDENTI : 0);
}

void TfrmCadUsuari::AlternarStatus()
{
    const int i = currentIndex();
    if (m_editing || i < 0)
        return;
    const int id = m_users[size_t(i)].USU_IDENTI;
    try {
        // The current user is recorded as the author. The row stays selected by id whether or not
        // the toggle succeeded.
        UserAdmin::ToggleActive(m_db, id, m_currentUserId, now());
    } catch (const VeskError &e) {
        ui().error(FailureLog::shown(e));
    }
    reload(id);
}

void TfrmCadUsuari::guardUnsavedChanges()
{
    if (!m_editing)
        return;
    // Returns only when the user agrees and the save succeeds. A "no" or a failed save discards
    // the changes through Cancelar.
    if (ui().question(QStringLiteral("O registro foi modificado, deseja salvar as alterações?"), true) && Gravar())
        return;
    Cancelar();
}

bool TfrmCadUsuari::eventFilter(QObject *watched, QEvent *event)
{
    // Keys are intercepted only while browsing. The three keys below are consumed, so the grid
    // never sees them.
    if (watched == dbgUsuari && event->type() == QEvent::KeyPress && !m_editing) {
        switch (static_cast<QKeyEvent *>(event)->key()) {
        case Qt::Key_Delete:
            Excluir();
            return true;
        case Qt::Key_Insert:
            Incluir();
            return true;
        case Qt::Key_Space:
            // Space edits the current row in place. With no row selected it does nothing but is
            // still consumed.
            if (currentIndex() >= 0)
                setEditing(true);
            return true;
        default:
            break;
        }
    }
    return TfrmBase::eventFilter(watched, event);
}

} // namespace vesk

/*
 * Shows a dialog where the user picks a person from a table of users fed into a RecordTableModel.
 * Keys pressed on the table pass through eventFilter: Enter accepts, while Backspace and printable
 * keys go to typeSearchKey. typeSearchKey builds the search text with nextSearchText and moves the
 * current row to the first name that matches it. The read-only field above the table only displays
 * the search text. chosenCode reads the access code of whatever row is current when the dialog
 * closes.
 */
#include "ULOVUsuari.h"

#include "common/ui/RecordTableModel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace vesk {

TfrmLOVUsuari::TfrmLOVUsuari(const std::vector<UserRecord> &users, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmLOVUsuari"));
    setWindowTitle(QStringLiteral("Escolha o usuário"));
    resize(460, 340);

    m_model = new RecordTableModel(this);
    m_model->setColumns({{QStringLiteral("USU_CODACE"), QStringLiteral("Cód. Acesso")},
                         {QStringLiteral("USU_DESCRI"), QStringLiteral("Nome")}});
    QList<QVariantList> rows;
    for (const UserRecord &u : users)
        rows << QVariantList{u.USU_IDENTI, u.USU_CODACE, u.USU_DESCRI};
    m_model->setRecords({QStringLiteral("USU_IDENTI"), QStringLiteral("USU_CODACE"), QStringLiteral("USU_DESCRI")}, rows);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Nome do usuário"), this));
    edtPesquisa = new QLineEdit(this);
    edtPesquisa->setObjectName(QStringLiteral("edtPesquisa"));
    // The search field cannot take focus, so typed keys stay on the table and reach its filter.
    edtPesquisa->setReadOnly(true);
    edtPesquisa->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(edtPesquisa);
    grdUsuari = new QTableView(this);
    grdUsuari->setObjectName(QStringLiteral("grdUsuari"));
    grdUsuari->setModel(m_model);
    grdUsuari->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdUsuari->setSelectionMode(QAbstractItemView::SingleSelection);
    grdUsuari->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdUsuari->horizontalHeader()->setStretchLastSection(true);
    grdUsuari->verticalHeader()->hide();
    grdUsuari->installEventFilter(this);
    layout->addWidget(grdUsuari);
    auto *buttons = new QHBoxLayout;
    btnSeleciona = new QPushButton(QStringLiteral("Selec&iona usuário"), this);
    btnSeleciona->setObjectName(QStringLiteral("btnSeleciona"));
    btnCancela = new QPushButton(QStringLiteral("&Cancela seleção"), this);
    btnCancela->setObjectName(QStringLiteral("btnCancela"));
    buttons->addStretch();
    buttons->addWidget(btnSeleciona);
    buttons->addWidget(btnCancela);
    layout->addLayout(buttons);
    connect(btnSeleciona, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancela, &QPushButton::clicked, this, &QDialog::reject);
    connect(grdUsuari, &QTableView::doubleClicked, this, &QDialog::accept);
    // Making the first row current lets Enter or the select button pick it at once.
    if (m_model->rowCount() > 0)
        grdUsuari->setCurrentIndex(m_model->index(0, 0));
}

QString TfrmLOVUsuari::chosenCode() const
{
    const QModelIndex current = grdUsuari->currentIndex();
    return current.isValid() ? m_model->value(current.row(), QStringLiteral("USU_CODACE")).toString() : QString();
}

QString TfrmLOVUsuari::nextSearchText(const QString &current, int key, const QString &text)
{
    if (key == Qt::Key_Backspace)
        return current.size() <= 1 ? QString() : current.left(current.size() - 1);
    if (text.isEmpty() || !text.at(0).isPrint())
        return current;
    // Typed text is upper-cased, and the name match is case-sensitive, so only names whose stored
    // text starts with those upper-case characters match.
    return current + text.toUpper();
}

int TfrmLOVUsuari::firstNameStartingWith(const QString &prefix) const
{
    for (int r = 0; r < m_model->rowCount(); ++r) {
        if (m_model->value(r, QStringLiteral("USU_DESCRI")).toString().startsWith(prefix, Qt::CaseSensitive))
            return r;
    }
    return -1;
}

bool TfrmLOVUsuari::typeSearchKey(int key, const QString &text)
{
    const QString next = nextSearchText(m_search, key, text);
    // Unchanged text, from a non-printable key or Backspace on an empty search, reports no match.
    if (next == m_search)
        return false;
    if (next.isEmpty()) {
        m_search.clear();
        edtPesquisa->clear();
        return true;
    }
    const int row = firstNameStartingWith(next);
    // A key that matches no name is dropped: with "JO" matching, typing X looks for "JOX", finds
    // nothing, and the search stays "JO".
    if (row < 0)
        return false;
    m_search = next;
    edtPesquisa->setText(next);
    grdUsuari->setCurrentIndex(m_model->index(row, 0));
    return true;
}

bool TfrmLOVUsuari::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == grdUsuari && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            accept();
            return true;
        }
        if (key->key() == Qt::Key_Backspace || (!key->text().isEmpty() && key->text().at(0).isPrint())) {
            typeSearchKey(key->key(), key->text());
            // The key is consumed even when nothing matched, so the table's own keyboard search
            // never runs.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace vesk

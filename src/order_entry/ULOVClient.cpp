/*
 * Lets the user pick one store from a sorted, searchable copy of one of the data module's store
 * lists, with that store's address shown below the grid. StoreListModel owns the copy and keeps a
 * vector of indexes to the rows that pass the search. The dialog's search box refilters the model
 * on every change, and each change of current row refreshes the detail labels. The static helpers
 * sit in front of the dialog: chooseStore counts the stores first and only shows the list when
 * there are two or more, and showList turns the dialog's result into an id or -1.
 */
#include "ULOVClient.h"

#include "common/Interaction.h"
#include "common/VeskError.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace vesk {

namespace {

// The enum order is the grid's column order, and ColumnCount (5) is the column count. The last two
// columns carry no text, only a marker colour.
enum StoreColumn { ColCode, ColName, ColCnpj, ColTitles, ColSent, ColumnCount };

// Builds a 12×12 label painted in the given colour through its Window palette role.
// autoFillBackground is needed for that role to be drawn. The legend uses it with the same red and
// blue the model returns for the marker columns.
QLabel *legendSquare(const QColor &colour, QWidget *parent)
{
    auto *square = new QLabel(parent);
    square->setFixedSize(12, 12);
    square->setAutoFillBackground(true);
    QPalette p = square->palette();
    p.setColor(QPalette::Window, colour);
    square->setPalette(p);
    return square;
}

} // namespace

/// The stores of the copy that pass the search, with the two marker
/// columns as background colours.
class StoreListModel : public QAbstractTableModel {
public:
    StoreListModel(std::vector<StoreListRow> stores, QObject *parent)
        : QAbstractTableModel(parent), m_stores(std::move(stores))
    {
        // An empty search shows every row that matches() accepts, so rows with a non-positive
        // CLI_IDENTI are left out from the start.
        filter(QString());
    }

    void filter(const QString &text)
    {
        beginResetModel();
        m_shown.clear();
        for (std::size_t i = 0; i < m_stores.size(); ++i)
            if (TfrmLOVClient::matches(m_stores[i], text))
                m_shown.push_back(i);
        endResetModel();
    }

    // Maps a view row to its store through m_shown. It returns null for a negative or out-of-range
    // row, which callers use as "no store".
    const StoreListRow *store(int row) const
    {
        return row >= 0 && row < int(m_shown.size()) ? &m_stores[m_shown[std::size_t(row)]] : nullptr;
    }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(m_shown.size());
    }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : ColumnCount;
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        const StoreListRow *s = store(index.row());
        if (!s)
            return QVariant();
        if (role == Qt::DisplayRole) {
            switch (index.column()) {
            case ColCode:
                return s->CLI_CODEXT;
            case ColName:
                return s->CLI_RAZSOC;
            case ColCnpj:
                return s->CLI_CNPJ;
            default:
                return QVariant();
            }
        }
        if (role == Qt::BackgroundRole) {
            // Red marks a store with TITVEN above zero and blue one with CPD_QTDPED above zero.
            // Otherwise the cell is white.
            if (index.column() == ColTitles)
                return QColor(s->TITVEN > 0 ? Qt::red : Qt::white);
            if (index.column() == ColSent)
                return QColor(s->CPD_QTDPED > 0 ? Qt::blue : Qt::white);
        }
        return QVariant();
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        // Vertical headers and non-display roles go to the base class. The two marker columns fall
        // to the default case and get empty captions.
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return QAbstractTableModel::headerData(section, orientation, role);
        switch (section) {
        case ColCode:
            return QStringLiteral("Código");
        case ColName:
            return QStringLiteral("Razão Social");
        case ColCnpj:
            return QStringLiteral("CNPJ");
        default:
            return QString();
        }
    }

private:
    std::vector<StoreListRow> m_stores;
    std::vector<std::size_t> m_shown;
};

const std::vector<StoreListRow> &TfrmLOVClient::sourceList(const TdmVesk &dm, const QString &callerName,
                                                           const QString &mode)
{
    // PREPEDIDO mode wins over any caller name. The caller name is upper-cased first, so a caller
    // named frmPesqPendTitulos also gets the titles list.
    if (mode == QLatin1String("PREPEDIDO"))
        return dm.qryClientPrePedido;
    const QString caller = callerName.toUpper();
    if (caller == QLatin1String("FRMPESQPENDTITULOS2") || caller == QLatin1String("FRMPESQPENDTITULOS"))
        return dm.qryClientTitulos;
    return dm.qryClient;
}

QString TfrmLOVClient::captionFor(const QString &, const QString &mode)
{
    return mode == QLatin1String("PREPEDIDO") ? QStringLiteral("Selecione uma loja - Clientes Pré Pedido")
                                              : QStringLiteral("Selecione uma loja");
}

// Rows with a CLI_IDENTI of zero or below are never listed, whatever the text.
bool TfrmLOVClient::matches(const StoreListRow &store, const QString &text)
{
    // The "TODOS" row of the shared lists is no store to choose.
    if (store.CLI_IDENTI <= 0)
        return false;
    if (text.isEmpty())
        return true;
    // The text is matched as typed: quotes, "%" and "_" are plain characters.
    return store.CLI_RAZSOC.contains(text, Qt::CaseInsensitive) || store.CLI_CODEXT.startsWith(text, Qt::CaseInsensitive)
        || store.CLI_CNPJ.contains(text, Qt::CaseInsensitive);
}

int TfrmLOVClient::storeCount(const TdmVesk &dm, const QString &callerName, const QString &mode)
{
    const std::vector<StoreListRow> &list = sourceList(dm, callerName, mode);
    // Counts with the same CLI_IDENTI > 0 rule that matches() uses, so the count equals what an
    // empty search would list.
    return int(std::count_if(list.begin(), list.end(), [](const StoreListRow &s) { return s.CLI_IDENTI > 0; }));
}

int TfrmLOVClient::firstStore(const TdmVesk &dm, const QString &callerName, const QString &mode)
{
    const std::vector<StoreListRow> &list = sourceList(dm, callerName, mode);
    const auto first = std::find_if(list.begin(), list.end(), [](const StoreListRow &s) { return s.CLI_IDENTI > 0; });
    // Returns 0 when the list holds no real store.
    return first == list.end() ? 0 : first->CLI_IDENTI;
}

int TfrmLOVClient::showList(const TdmVesk &dm, QWidget *parent, const QString &callerName, const QString &mode,
                            Interaction &ui, int current)
{
    TfrmLOVClient lov(dm, parent, callerName, mode);
    lov.setInteraction(&ui);
    // Ids of 0 or below are not looked up.
    if (current > 0)
        lov.locateStore(current);
    if (lov.exec() != QDialog::Accepted)
        return -1;
    // Any accepted result is 0 or more, so -1 always means the dialog was not accepted.
    return qMax(0, lov.chosenStoreId());
}

void TfrmLOVClient::registerStoreChoice(const TdmVesk &dm)
{
    // The lambda keeps a reference to dm, so dm must outlive every later call through
    // StoreChoice::show.
    StoreChoice::show = [&dm](QWidget *parent, const QString &callerName, const QString &mode, Interaction &ui,
                              int current) { return showList(dm, parent, callerName, mode, ui, current); };
}

int TfrmLOVClient::chooseStore(const TdmVesk &dm, QWidget *parent, const QString &callerName, const QString &mode,
                               Interaction &ui)
{
    const int stores = storeCount(dm, callerName, mode);
    if (stores == 0)
        throw VeskError(QStringLiteral("Não foram carregados os dados de nenhuma loja no sistema, clique \"Enviar e Receber\" "
                                       "ou entre em contato com a distribuidora."));
    if (stores == 1)
        return firstStore(dm, callerName, mode);
    const int id = showList(dm, parent, callerName, mode, ui);
    // A cancelled dialog returns 0 without a warning. An accepted dialog with no store on its row
    // warns and also returns 0.
    if (id < 0)
        return 0;
    if (id == 0) {
        ui.warning(QStringLiteral("Atenção, selecione um cliente válido !"));
        return 0;
    }
    return id;
}

TfrmLOVClient::TfrmLOVClient(const TdmVesk &dm, QWidget *parent, const QString &callerName, const QString &mode)
    : TfrmBaseLOV(parent)
{
    setObjectName(QStringLiteral("frmLOVClient"));
    setWindowTitle(captionFor(callerName, mode));
    resize(760, 460);

    // The list is copied and sorted once, when the dialog is built, so later changes to dm's list
    // do not reach an open dialog. stable_sort keeps the source order among equal names, and the
    // QString comparison is case-sensitive.
    openList([&] {
        std::vector<StoreListRow> copy = sourceList(dm, callerName, mode);
        std::stable_sort(copy.begin(), copy.end(),
                         [](const StoreListRow &a, const StoreListRow &b) { return a.CLI_RAZSOC < b.CLI_RAZSOC; });
        m_model = new StoreListModel(std::move(copy), this);
    });

    auto *search = new QHBoxLayout(pnlBusca);
    search->setContentsMargins(0, 0, 0, 0);
    search->addWidget(new QLabel(QStringLiteral("Razão Social/Código/Cnpj"), pnlBusca));
    edtProcur = new QLineEdit(pnlBusca);
    edtProcur->setObjectName(QStringLiteral("edtProcur"));
    search->addWidget(edtProcur, 1);

    // m_model is set inside the callback given to openList. search() and chosenStore() check it
    // for null.
    setListModel(m_model);
    QHeaderView *header = grdLov->horizontalHeader();
    // Only the name column stretches. The marker columns are kept 22 pixels wide, enough for their
    // colour.
    header->setSectionResizeMode(ColName, QHeaderView::Stretch);
    grdLov->setColumnWidth(ColCode, 90);
    grdLov->setColumnWidth(ColCnpj, 150);
    grdLov->setColumnWidth(ColTitles, 22);
    grdLov->setColumnWidth(ColSent, 22);

    // Legend and the current store's address, between the grid and the
    // buttons.
    auto *details = new QWidget(this);
    auto *grid = new QGridLayout(details);
    grid->setContentsMargins(0, 0, 0, 0);
    auto *legend = new QHBoxLayout;
    legend->addWidget(new QLabel(QStringLiteral("Legendas:"), details));
    legend->addWidget(legendSquare(Qt::red, details));
    legend->addWidget(new QLabel(QStringLiteral("Pendência financeira"), details));
    legend->addSpacing(12);
    legend->addWidget(legendSquare(Qt::blue, details));
    legend->addWidget(new QLabel(QStringLiteral("Pedido enviado no período"), details));
    legend->addStretch();
    grid->addLayout(legend, 0, 0, 1, 4);
    auto field = [&](const QString &caption, int row, int col) {
        auto *value = new QLabel(details);
        value->setFrameShape(QFrame::StyledPanel);
        value->setMinimumWidth(120);
        grid->addWidget(new QLabel(caption, details), row, col * 2);
        grid->addWidget(value, row, col * 2 + 1);
        return value;
    };
    lblEndereco = field(QStringLiteral("Endereço"), 1, 0);
    lblBairro = field(QStringLiteral("Bairro"), 1, 1);
    lblCidade = field(QStringLiteral("Cidade"), 2, 0);
    lblUF = field(QStringLiteral("UF"), 2, 1);
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(3, 1);
    // Assumes the base window's top layout is a QVBoxLayout. Index 2 is what places the details
    // there.
    static_cast<QVBoxLayout *>(layout())->insertWidget(2, details);

    auto *actions = static_cast<QHBoxLayout *>(pnlAcao->layout());
    // Each call inserts a caption at `at` and its value at `at + 1`. With 0, 2 and 4, Cep,
    // Telefone and Insc.Estadual take positions 0 to 5, ahead of what the action panel already
    // held.
    auto actionField = [&](const QString &caption, int at) {
        auto *value = new QLabel(pnlAcao);
        value->setFrameShape(QFrame::StyledPanel);
        value->setMinimumWidth(110);
        actions->insertWidget(at, new QLabel(caption, pnlAcao));
        actions->insertWidget(at + 1, value);
        return value;
    };
    lblCep = actionField(QStringLiteral("Cep"), 0);
    lblTelefone = actionField(QStringLiteral("Telefone"), 2);
    lblInscEstadual = actionField(QStringLiteral("Insc.Estadual"), 4);

    connect(edtProcur, &QLineEdit::textChanged, this, &TfrmLOVClient::search);
    // Connected only when the grid has a selection model, which it gets once a model is set on it.
    if (grdLov->selectionModel())
        connect(grdLov->selectionModel(), &QItemSelectionModel::currentChanged, this, &TfrmLOVClient::showCurrentStore);
    // Fills the labels right away. With no current index, chosenStore falls back to the first
    // listed row.
    showCurrentStore();
}

void TfrmLOVClient::showEvent(QShowEvent *event)
{
    TfrmBaseLOV::showEvent(event);
    // Focus goes to the search box on every show, so typing starts a search at once.
    edtProcur->setFocus();
}

void TfrmLOVClient::search(const QString &text)
{
    if (!m_model)
        return;
    m_model->filter(text);
    // The model reset drops the current index, so the first match is made current again. Accepting
    // then takes the top result.
    if (m_model->rowCount() > 0)
        grdLov->setCurrentIndex(m_model->index(0, 0));
    showCurrentStore();
}

void TfrmLOVClient::showCurrentStore()
{
    const StoreListRow *s = chosenStore();
    lblEndereco->setText(s ? s->CLI_ENDERE : QString());
    lblBairro->setText(s ? s->CLI_BAIRRO : QString());
    lblCidade->setText(s ? s->CLI_CIDADE : QString());
    lblUF->setText(s ? s->CLI_UNIFED : QString());
    lblCep->setText(s ? s->CLI_CEP : QString());
    lblTelefone->setText(s ? s->CLI_TELEFO : QString());
    lblInscEstadual->setText(s ? s->CLI_INSEST : QString());
}

const StoreListRow *TfrmLOVClient::chosenStore() const
{
    if (!m_model)
        return nullptr;
    const QModelIndex current = grdLov->currentIndex();
    // With no current index it uses row 0, or -1 on an empty list, which store() turns into null.
    return m_model->store(current.isValid() ? current.row() : (m_model->rowCount() > 0 ? 0 : -1));
}

int TfrmLOVClient::chosenStoreId() const
{
    const StoreListRow *s = chosenStore();
    return s ? s->CLI_IDENTI : 0;
}

bool TfrmLOVClient::locateStore(int storeId)
{
    for (int row = 0; m_model && row < m_model->rowCount(); ++row) {
        // Walks only the rows listed under the current search, so a store hidden by the search is
        // not found.
        if (m_model->store(row)->CLI_IDENTI == storeId) {
            grdLov->setCurrentIndex(m_model->index(row, ColCode));
            showCurrentStore();
            return true;
        }
    }
    return false;
}

int TfrmLOVClient::listedCount() const
{
    return m_model ? m_model->rowCount() : 0;
}

bool TfrmLOVClient::eventFilter(QObject *watched, QEvent *event)
{
    // From the search box the arrows walk the list, so the keyboard alone
    // finds and chooses a store.
    if (watched == edtProcur && event->type() == QEvent::KeyPress) {
        // The four navigation keys are re-sent to the grid as a fresh key event and consumed, so
        // the search box never handles them.
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down || key->key() == Qt::Key_PageUp
            || key->key() == Qt::Key_PageDown) {
            QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text());
            QCoreApplication::sendEvent(grdLov, &copy);
            return true;
        }
    }
    // Typing in the grid goes to the search box.
    if (watched == grdLov && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Backspace) {
            // Removes the last character. setText emits textChanged, which runs search() again.
            edtProcur->setText(edtProcur->text().left(edtProcur->text().size() - 1));
            return true;
        }
        const QString text = key->text();
        // Printable keys without Ctrl or Alt are upper-cased and appended to the search text.
        // Shortcut keys still reach the grid.
        if (!text.isEmpty() && text.at(0).isPrint() && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            edtProcur->setText(edtProcur->text() + text.toUpper());
            return true;
        }
    }
    return TfrmBaseLOV::eventFilter(watched, event);
}

} // namespace vesk

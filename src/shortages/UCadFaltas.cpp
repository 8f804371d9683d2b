/*
 * Implements the shortage-entry screen for one store: a catalogue grid where a quantity typed into
 * the QTDFAL column is added at once to the store's noted count in the database. chooseStore and
 * create settle the store before the screen is built. An edit flows from the model's dataChanged
 * signal through onQuantityEdited to AddQuantity. m_handling stops the screen's own writes to the
 * model from re-entering that path. Keys typed on the grid go to the product search field through
 * eventFilter and Search.
 */
#include "UCadFaltas.h"

#include "ShortageList.h"
#include "common/FailureLog.h"
#include "common/Interaction.h"
#include "common/Sql.h"
#include "common/VeskError.h"
#include "common/ui/TesLib.h"
#include "database/UVeskConst.h"
#include "screens/InquiryGrid.h"
#include "screens/ReturnIcons.h"
#include "common/ui/UBaseLOV.h"
#include "app/UDmVesk.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSettings>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace vesk {

namespace {

const QString kQty = QStringLiteral("QTDFAL");
const QString kNoted = QStringLiteral("FAL_QTDFAL");

/// "Qtde. À Somar" takes an optional minus sign and up to five digits.
class QuantityDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *e = new QLineEdit(parent);
        // Zero to five digits allows partial input such as an empty field or a lone minus while
        // typing.
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9]{0,5}")), e));
        return e;
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        const QString t = static_cast<QLineEdit *>(editor)->text().trimmed();
        // Empty or a lone minus stores null, which onQuantityEdited treats as nothing typed; "-12"
        // stores -12.
        model->setData(index, t.isEmpty() || t == QLatin1String("-") ? QVariant() : QVariant(t.toInt()));
    }
};

QSettings registry()
{
    return QSettings(QStringLiteral("Brannox"), UVeskConst::DistributorShortName);
}

QString wholeNumber(const QVariant &v)
{
    // Null and 0 show as a blank cell; other values are rounded to a whole number, so 2.6 shows 3.
    return v.isNull() || v.toDouble() == 0 ? QString() : QString::number(qRound64(v.toDouble()));
}

// The sign column shows only the styler's icon, never the sign's text.
QString blank(const QVariant &)
{
    return QString();
}

} // namespace

int TfrmCadFaltas::chooseStore(TdmVesk &dm, Interaction &ui, int current, QWidget *parent)
{
    QStringList names;
    QList<int> ids;
    // Entries with an id of 0 or less are not offered.
    for (const StoreListRow &s : dm.qryClient) {
        if (s.CLI_IDENTI > 0) {
            names << s.CLI_DESCRI;
            ids << s.CLI_IDENTI;
        }
    }
    // With a single store there is nothing to ask. With none, 0 is returned. A cancelled pick
    // gives -1, so callers can tell a cancel (negative) from no store (0).
    if (ids.size() == 1)
        return ids.first();
    if (ids.isEmpty())
        return 0;
    if (StoreChoice::show)
        return StoreChoice::show(parent, QStringLiteral("frmCadFaltas"), QString(), ui, current);
    // A current store that is not in the list gives indexOf -1, which qMax turns into the first
    // entry.
    const int chosen = ui.pick(QStringLiteral("Selecione uma loja"), names, qMax(0, ids.indexOf(current)));
    return chosen >= 0 ? ids.at(chosen) : -1;
}

TfrmCadFaltas *TfrmCadFaltas::create(TdmVesk &dm, int storeId, Interaction &ui, QWidget *parent)
{
    int store = storeId;
    // An unknown store becomes 0. Because storeId was positive, it then goes straight to the
    // warning without asking; only a call with no store asks.
    if (store > 0) {
        // A store that does not exist counts as none.
        bool exists = false;
        for (const StoreListRow &s : dm.qryClient)
            exists = exists || s.CLI_IDENTI == store;
        if (!exists)
            store = 0;
    }
    if (store <= 0 && storeId <= 0) {
        store = chooseStore(dm, ui, 0, parent);
        if (store < 0)
            return nullptr; // cancelled
    }
    if (store <= 0) {
        ui.warning(QStringLiteral("Atenção, selecione um cliente válido !"));
        return nullptr;
    }
    auto *screen = new TfrmCadFaltas(dm, store, parent);
    screen->setInteraction(&ui);
    return screen;
}

TfrmCadFaltas::TfrmCadFaltas(TdmVesk &dm, int storeId, QWidget *parent)
    : TfrmBase(parent), m_dm(dm), m_store(storeId)
{
    setObjectName(QStringLiteral("frmCadFaltas"));
    setWindowTitle(QStringLiteral("Digitação de Faltas"));
    buildScreen();
    {
        // Signals are blocked so that restoring the option does not write it straight back to the
        // settings.
        QSignalBlocker b(ChkPosicionaPesquisa);
        ChkPosicionaPesquisa->setChecked(registry().value(QStringLiteral("AtivarBuscaCodBarra"), false).toBool());
    }
    showStore();
    loadSuppliers();
    // The list is loaded before focusQuantity, which does nothing while there are no rows.
    Reload();
    focusQuantity(0);
}

void TfrmCadFaltas::buildScreen()
{
    auto *layout = new QVBoxLayout(pnlConteudo);
    layout->setContentsMargins(4, 4, 4, 4);
    auto *storeRow = new QHBoxLayout;
    lblRazSoc = new QLabel(pnlConteudo);
    lblRazSoc->setObjectName(QStringLiteral("lblRazSoc"));
    QFont bold = lblRazSoc->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    lblRazSoc->setFont(bold);
    storeRow->addWidget(lblRazSoc, 1);
    SpeedButton1 = new QToolButton(pnlConteudo);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("&Mudar de loja"));
    storeRow->addWidget(SpeedButton1);
    layout->addLayout(storeRow);

    auto *filters = new QHBoxLayout;
    filters->addWidget(new QLabel(QStringLiteral("Produto"), pnlConteudo));
    edtProdut = new QLineEdit(pnlConteudo);
    edtProdut->setObjectName(QStringLiteral("edtProdut"));
    edtProdut->setToolTip(QStringLiteral("Pesquise pelo Código, Descrição ou pelo Código de Barra do Produto"));
    edtProdut->setMinimumWidth(280);
    filters->addWidget(edtProdut);
    auto *supplierLabel = new QLabel(QStringLiteral("&Fornecedor"), pnlConteudo);
    filters->addWidget(supplierLabel);
    cbxFornec = new QComboBox(pnlConteudo);
    supplierLabel->setBuddy(cbxFornec);
    cbxFornec->setObjectName(QStringLiteral("cbxFornec"));
    cbxFornec->setMinimumWidth(260);
    filters->addWidget(cbxFornec);
    ChkSomenteItensPedidos = new QCheckBox(QStringLiteral("&Mostrar somente produtos com falta"), pnlConteudo);
    ChkSomenteItensPedidos->setObjectName(QStringLiteral("ChkSomenteItensPedidos"));
    filters->addWidget(ChkSomenteItensPedidos);
    ChkPosicionaPesquisa = new QCheckBox(QStringLiteral("&Ativar buscar por código de barra"), pnlConteudo);
    ChkPosicionaPesquisa->setObjectName(QStringLiteral("ChkPosicionaPesquisa"));
    filters->addWidget(ChkPosicionaPesquisa);
    filters->addStretch(1);
    layout->addLayout(filters);

    m_model = new GridModel(this);
    m_model->setEditable(true);
    m_model->setColumns({
        TableColumn(QStringLiteral("PRO_CODEXT"), QStringLiteral("Código")),
        TableColumn(QStringLiteral("PRO_DESCRI"), QStringLiteral("Descrição")),
        TableColumn(QStringLiteral("PRO_EMBVEN"), QStringLiteral("Embalagem")),
        TableColumn(kNoted, QStringLiteral("Qtde. Acumulada"), false, {}, -1, Qt::AlignRight | Qt::AlignVCenter, &wholeNumber),
        TableColumn(kQty, QStringLiteral("Qtde. À Somar"), true, {}, -1, Qt::AlignRight | Qt::AlignVCenter, &wholeNumber),
        TableColumn(QStringLiteral("UNIDADE"), QStringLiteral("Unidade")),
        TableColumn(QStringLiteral("PRO_SIGPOR"), QString(), false, {}, -1, Qt::AlignCenter, &blank),
    });
    m_model->setKeyField(QStringLiteral("PRO_IDENTI"));
    // Posting writes nothing. The noted count is saved by addNoted, and QTDFAL only carries the
    // typed amount on screen.
    m_model->setPoster([](const QStringList &, const QVariantList &, const QVariantList &) {});
    // The input column is white and bold against the highlight colour of the read-only columns.
    // Products whose sign isControlled accepts get the controlled icon.
    m_model->setStyler([this](int row, const QString &field, int role) -> QVariant {
        const bool input = field == kQty;
        if (role == Qt::BackgroundRole)
            return input ? QColor(Qt::white) : highlightColour();
        if (role == Qt::FontRole && input) {
            QFont f = QApplication::font();
            f.setBold(true);
            return f;
        }
        if (role == Qt::DecorationRole && field == QLatin1String("PRO_SIGPOR")
            && ShortageList::isControlled(m_model->value(row, field).toString()))
            return controlledIcon();
        return {};
    });
    grdFaltas = makeGrid(pnlConteudo, QStringLiteral("grdFaltas"), m_model);
    // Cell selection lets the current index sit on the quantity column rather than on a whole row.
    grdFaltas->setSelectionBehavior(QAbstractItemView::SelectItems);
    // AnyKeyPressed lets a digit start an edit. The event filter sends other printable keys to the
    // search field first.
    grdFaltas->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    grdFaltas->setItemDelegateForColumn(m_model->columnOf(kQty), new QuantityDelegate(grdFaltas));
    setWidthsInChars(grdFaltas, {10, 50, 16, 12, 12, 7, 3});
    grdFaltas->installEventFilter(this);
    layout->addWidget(grdFaltas, 1);

    // textEdited fires only on the user's own typing. eventFilter changes the field with setText
    // and calls Search itself. Upper-casing keeps the cursor where it was.
    connect(edtProdut, &QLineEdit::textEdited, this, [this](const QString &t) {
        const QString upper = t.toUpper();
        if (upper != t) {
            const int pos = edtProdut->cursorPosition();
            edtProdut->setText(upper);
            edtProdut->setCursorPosition(pos);
        }
        Search(upper);
    });
    connect(cbxFornec, &QComboBox::currentIndexChanged, this, [this] { Reload(); });
    connect(ChkSomenteItensPedidos, &QCheckBox::toggled, this, [this] { Reload(); });
    connect(ChkPosicionaPesquisa, &QCheckBox::toggled, this, [](bool on) {
        QSettings s = registry();
        s.setValue(QStringLiteral("AtivarBuscaCodBarra"), on);
    });
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { ChangeStore(); });
    // Only the first changed index's column is checked. The m_handling guard ignores changes made
    // by AddQuantity and onQuantityEdited, such as clearing QTDFAL.
    connect(m_model, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex &from) {
        if (!m_handling && m_model->fieldAt(from.column()) == kQty)
            onQuantityEdited(from.row());
    });
}

void TfrmCadFaltas::showStore()
{
    for (const StoreListRow &s : m_dm.qryClient) {
        if (s.CLI_IDENTI == m_store)
            lblRazSoc->setText(s.CLI_CODEXT + QStringLiteral(" - ") + s.CLI_RAZSOC);
    }
}

void TfrmCadFaltas::loadSuppliers()
{
    QSignalBlocker b(cbxFornec);
    const QVariant chosen = cbxFornec->currentData();
    cbxFornec->clear();
    cbxFornec->addItem(QStringLiteral("(TODOS)"), 0);
    try {
        QSqlQuery q = Sql::exec(m_dm.connection(), QStringLiteral("SELECT FOR_IDENTI, FOR_DESCRI FROM TPD_FORNEC ORDER BY FOR_DESCRI"));
        while (q.next())
            cbxFornec->addItem(q.value(1).toString(), q.value(0).toInt());
    } catch (const VeskError &e) {
        ui().error(FailureLog::shown(e));
    }
    const int at = cbxFornec->findData(chosen);
    cbxFornec->setCurrentIndex(at >= 0 ? at : 0);
}

void TfrmCadFaltas::Reload()
{
    // The row index is kept, so the cursor stays at the same position after the reload. A row past
    // the new end is clamped by focusQuantity.
    const int row = currentRow(grdFaltas);
    try {
        QVariantList values;
        const QString sql = ShortageList::listSql(m_store, cbxFornec->currentData().toInt(), ChkSomenteItensPedidos->isChecked(), values);
        m_model->setQuery(m_dm.connection(), sql, values);
        m_model->refresh();
    } catch (const VeskError &e) {
        ui().error(FailureLog::shown(e));
    }
    // With no current row, -1 becomes 0.
    selectRow(grdFaltas, qMax(0, row));
    focusQuantity(qMax(0, row));
}

void TfrmCadFaltas::refreshScreen()
{
    // On every activation the store, the suppliers and the list are read again.
    try {
        // A failed reload of the lists is ignored, and the screen uses what the lists held before.
        m_dm.reloadLists();
    } catch (const VeskError &) {
    }
    showStore();
    loadSuppliers();
    Reload();
}

void TfrmCadFaltas::focusQuantity(int row)
{
    if (m_model->rowCount() == 0)
        return;
    // The row is clamped into range: row 10 of 8 rows focuses row 7.
    const QModelIndex i = m_model->index(qBound(0, row, m_model->rowCount() - 1), m_model->columnOf(kQty));
    grdFaltas->setCurrentIndex(i);
    grdFaltas->scrollTo(i);
}

bool TfrmCadFaltas::AddQuantity(int row, double typed)
{
    if (row < 0 || row >= m_model->rowCount())
        return false;
    const double noted = m_model->value(row, kNoted).toDouble();
    const ShortageList::Change change = ShortageList::add(noted, typed);
    m_handling = true;
    // QTDFAL is cleared on both outcomes so the typed amount does not stay in the cell.
    m_model->setValue(row, kQty, QVariant());
    // A rejected change (0 typed, or a result below zero) sends nothing to the database and
    // returns false.
    if (!change.accepted) {
        m_model->post();
        m_handling = false;
        return false;
    }
    bool saved = false;
    double nowNoted = noted;
    try {
        // The row then shows what the database holds, with what other
        // stations added meanwhile.
        nowNoted = ShortageList::addNoted(m_dm.connection(), m_store, m_model->value(row, QStringLiteral("PRO_IDENTI")).toInt(),
                                          m_model->value(row, QStringLiteral("PRO_CODEXT")).toString(), typed,
                                          m_dm.global().UserId, now());
        // A count of zero or less is shown as a blank cell.
        m_model->setValue(row, kNoted, nowNoted > 0 ? QVariant(nowNoted) : QVariant());
        saved = true;
    } catch (const VeskError &e) {
        ui().error(FailureLog::shown(e));
    }
    m_model->post();
    m_handling = false;
    // With only noted products shown, a product brought to 0 must leave the list. Reload keeps the
    // same row index, which now holds the next product.
    if (saved && nowNoted <= 0 && ChkSomenteItensPedidos->isChecked()) {
        // The row leaves the list; the cursor stays on the product that followed it.
        Reload();
    }
    return saved;
}

void TfrmCadFaltas::onQuantityEdited(int row)
{
    const QVariant typed = m_model->value(row, kQty);
    // A null value (empty or lone minus) only posts the row, with nothing added.
    if (typed.isNull()) {
        m_handling = true;
        m_model->post();
        m_handling = false;
        return;
    }
    // Read before AddQuantity, because AddQuantity may reload the list and change the row count.
    const bool onlyNotedBefore = ChkSomenteItensPedidos->isChecked();
    const int before = m_model->rowCount();
    const bool ok = AddQuantity(row, typed.toDouble());
    {
        QSignalBlocker b(edtProdut);
        // The search field is emptied after each entry so the next typing starts a fresh search.
        edtProdut->clear();
    }
    // The focus change is deferred with a zero timer so it runs after the current edit has
    // finished.
    QTimer::singleShot(0, this, [this, row, ok, onlyNotedBefore, before] {
        if (!ok) {
            focusQuantity(row);
            return;
        }
        if (ChkPosicionaPesquisa->isChecked()) {
            edtProdut->setFocus();
            return;
        }
        // Next product, unless the row just left the list.
        const bool left = onlyNotedBefore && m_model->rowCount() < before;
        focusQuantity(left ? row : row + 1);
    });
}

void TfrmCadFaltas::Search(const QString &text)
{
    if (text.isEmpty() || m_model->rowCount() == 0)
        return;
    const int rows = m_model->rowCount();
    // Returns the first row whose field equals the text, or starts with it when prefix is set,
    // ignoring case; -1 when no row matches.
    auto findBy = [&](const QString &field, bool prefix) {
        for (int r = 0; r < rows; ++r) {
            const QString v = m_model->value(r, field).toString();
            if (prefix ? v.startsWith(text, Qt::CaseInsensitive) : v.compare(text, Qt::CaseInsensitive) == 0)
                return r;
        }
        return -1;
    };
    const bool barcodeMode = ChkPosicionaPesquisa->isChecked();
    int row = -1;
    bool toGrid = false;
    // Only text of 13 characters or more is looked up as a barcode in the database.
    if (barcodeMode && text.size() >= 13) {
        const int product = ShortageList::productOfBarcode(m_dm.connection(), text);
        row = product > 0 ? m_model->find(QStringLiteral("PRO_IDENTI"), product) : -1;
        toGrid = row >= 0;
    }
    // The search order is: database barcode, exact code, exact barcode shown in the grid (only
    // outside barcode mode), then description prefix.
    if (row < 0)
        row = findBy(QStringLiteral("PRO_CODEXT"), false);
    if (row < 0 && !barcodeMode) {
        row = findBy(QStringLiteral("PRO_CODBAR"), false);
        toGrid = row >= 0;
    }
    if (row < 0)
        row = findBy(QStringLiteral("PRO_DESCRI"), true);
    if (row < 0)
        return;
    focusQuantity(row);
    if (toGrid) {
        if (barcodeMode) {
            // The product's name as a one-second notice.
            const QString name = m_model->value(row, QStringLiteral("PRO_DESCRI")).toString();
            // Centres the name in 60 characters: a 20-character name gets 20 spaces on each side,
            // and names over 60 get none.
            const int pad = qMax(0, (60 - int(name.size())) / 2);
            WaitNotice(this, QString(pad, QLatin1Char(' ')) + name + QString(pad, QLatin1Char(' ')), true);
            QTimer::singleShot(1000, this, [this] { WaitNotice(this, QString(), false); });
        }
        // Only a barcode match moves focus into the grid; a match by code or description leaves
        // the cursor in the search field.
        grdFaltas->setFocus();
    }
}

void TfrmCadFaltas::ChangeStore()
{
    {
        // Moving the current cell commits a pending edit.
        const QModelIndex current = grdFaltas->currentIndex();
        // Moving the current index away and back commits a pending quantity edit, so the amount
        // goes to the old store before the switch.
        grdFaltas->setCurrentIndex(QModelIndex());
        grdFaltas->setCurrentIndex(current);
    }
    const int chosen = chooseStore(m_dm, ui(), m_store, this);
    // A cancel (-1) or no store (0) keeps the current store.
    if (chosen <= 0)
        return;
    m_store = chosen;
    showStore();
    {
        // Signals are blocked so resetting the filter and the supplier do not each reload the
        // list; the single Reload below follows.
        QSignalBlocker b1(ChkSomenteItensPedidos), b2(cbxFornec);
        ChkSomenteItensPedidos->setChecked(false);
        cbxFornec->setCurrentIndex(0);
    }
    Reload();
    if (ChkPosicionaPesquisa->isChecked())
        edtProdut->setFocus();
    else
        grdFaltas->setFocus();
}

bool TfrmCadFaltas::enterPressed(QWidget *focus)
{
    // Only Enter in the search field is handled; true marks the key as used.
    if (focus != edtProdut)
        return false;
    // Moves to the quantity cell of the row the search left current.
    focusQuantity(currentRow(grdFaltas));
    grdFaltas->setFocus();
    return true;
}

bool TfrmCadFaltas::eventFilter(QObject *watched, QEvent *event)
{
    // While a cell is edited its keys go to the editor, not to the grid.
    if (watched == grdFaltas && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const QString text = key->text();
        const bool inQty = grdFaltas->currentIndex().column() == m_model->columnOf(kQty);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Enter moves to the next product, not twice within half a second.
            const qint64 t = QDateTime::currentMSecsSinceEpoch();
            // m_lastEnter is updated on every press, so presses less than 500 ms apart keep
            // resetting it. Enters at 0, 300 and 600 ms move one row, because each gap is under
            // 500 ms.
            if (t - m_lastEnter >= 500)
                focusQuantity(currentRow(grdFaltas) + 1);
            m_lastEnter = t;
            return true;
        }
        // Digits and a minus on the quantity column fall through and start an edit. Any other
        // printable key is added to the search text.
        if (!text.isEmpty() && text.at(0).isPrint() && !(inQty && (text.at(0).isDigit() || text == QLatin1String("-")))) {
            edtProdut->setText(edtProdut->text() + text.toUpper());
            Search(edtProdut->text());
            return true;
        }
        // Backspace shortens the search text without searching again.
        if (key->key() == Qt::Key_Backspace) {
            QString t = edtProdut->text();
            t.chop(1);
            edtProdut->setText(t);
            return true;
        }
    }
    return TfrmBase::eventFilter(watched, event);
}

} // namespace vesk

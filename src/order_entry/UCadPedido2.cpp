/*
 * Builds the "Parametros do pedido" dialog: unit, order type and payment term combos, a red banner
 * for an invalid order, a default checkbox and the confirm and cancel buttons. The combos stay
 * empty until the first show, when prepare() copies the order's unit, type and term into both the
 * "shown" and the chosen fields and lists the terms. Picking a different unit or type starts a 10
 * ms single-shot timer that asks the engine again for the allowed terms; picking a term only
 * records it. Confirma compares the choice with the shown values and the order's validity, applies
 * it through the engine, and accepts only when the order then holds exactly the chosen header. F5
 * anywhere in the dialog confirms, and Down opens a closed combo.
 */
#include "UCadPedido2.h"

#include "common/FailureLog.h"
#include "common/Interaction.h"
#include "database/UVeskConst.h"
#include "orders/UDmPedido.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardItemModel>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace vesk {

namespace {

// $00FAE3DE, the program's light blue.
const QColor kTitleColour(0xDE, 0xE3, 0xFA);

void paint(QWidget *w, QPalette::ColorRole role, const QColor &colour)
{
    // Without auto-fill a plain widget does not paint its Window role, so the title and banner
    // colours would not show.
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(role, colour);
    w->setPalette(p);
}

} // namespace

bool TfrmCadPedido2::mustAsk(const TdmPedido &engine)
{
    // True only when an order is open and PED_VALIDO is exactly "N"; any other value, empty
    // included, does not force the dialog.
    return engine.hasOrder() && engine.qryPedido.PED_VALIDO == QLatin1String("N");
}

TfrmCadPedido2::TfrmCadPedido2(TdmPedido &engine, QWidget *parent)
    : TfrmBase(parent), m_engine(engine)
{
    setObjectName(QStringLiteral("frmCadPedido2"));
    setWindowTitle(QStringLiteral("Parametros do pedido"));
    resize(560, 273);

    auto *layout = new QVBoxLayout(pnlConteudo);
    layout->setContentsMargins(0, 0, 0, 8);

    pnlTitulo = new QWidget(pnlConteudo);
    pnlTitulo->setObjectName(QStringLiteral("pnlTitulo"));
    paint(pnlTitulo, QPalette::Window, kTitleColour);
    auto *title = new QHBoxLayout(pnlTitulo);
    auto *icon = new QLabel(pnlTitulo);
    // The application's icon is used when one is set; otherwise a standard style icon. Both are
    // drawn at 32x32.
    icon->setPixmap(QApplication::windowIcon().isNull()
                        ? style()->standardIcon(QStyle::SP_FileDialogDetailedView).pixmap(32, 32)
                        : QApplication::windowIcon().pixmap(32, 32));
    title->addWidget(icon);
    auto *titles = new QVBoxLayout;
    lblDistribuidora = new QLabel(UVeskConst::DistributorShortName, pnlTitulo);
    lblDistribuidora->setObjectName(QStringLiteral("lblDistribuidora"));
    QFont big = lblDistribuidora->font();
    big.setBold(true);
    big.setPointSize(big.pointSize() + 4);
    lblDistribuidora->setFont(big);
    lblTitulo = new QLabel(QStringLiteral("Escolha as condições para o seu pedido"), pnlTitulo);
    lblTitulo->setObjectName(QStringLiteral("lblTitulo"));
    for (QLabel *l : {lblDistribuidora, lblTitulo})
        paint(l, QPalette::WindowText, Qt::black);
    titles->addWidget(lblDistribuidora);
    titles->addWidget(lblTitulo);
    title->addLayout(titles, 1);
    layout->addWidget(pnlTitulo);

    auto *form = new QGridLayout;
    form->setContentsMargins(12, 6, 12, 0);
    dbUniIdenti = new QComboBox(pnlConteudo);
    dbUniIdenti->setObjectName(QStringLiteral("dbUniIdenti"));
    dbPedTipPed = new QComboBox(pnlConteudo);
    dbPedTipPed->setObjectName(QStringLiteral("dbPedTipPed"));
    dbCpgIdenti = new QComboBox(pnlConteudo);
    dbCpgIdenti->setObjectName(QStringLiteral("dbCpgIdenti"));
    dbCpgDescri = new QLineEdit(pnlConteudo);
    dbCpgDescri->setObjectName(QStringLiteral("dbCpgDescri"));
    dbCpgDescri->setReadOnly(true);
    dbCpgDescri->setFocusPolicy(Qt::NoFocus);
    for (QComboBox *c : {dbUniIdenti, dbPedTipPed, dbCpgIdenti})
        markBound(c);
    // The payment terms drop down as a table: code and description.
    auto *termView = new QTableView(dbCpgIdenti);
    termView->horizontalHeader()->hide();
    termView->verticalHeader()->hide();
    termView->setSelectionBehavior(QAbstractItemView::SelectRows);
    termView->setShowGrid(false);
    // Two columns: column 0 holds the term's code plus its id under Qt::UserRole, which is what
    // findData() searches in rebuildPaymentTerms(); column 1 holds the description shown in the
    // drop-down.
    dbCpgIdenti->setModel(new QStandardItemModel(0, 2, dbCpgIdenti));
    dbCpgIdenti->setView(termView);

    // The buddy makes each caption's "&" mnemonic (Alt+U, Alt+T, Alt+C) move focus to its combo.
    auto caption = [&](const QString &text, QWidget *buddy) {
        auto *l = new QLabel(text, pnlConteudo);
        l->setBuddy(buddy);
        return l;
    };
    form->addWidget(caption(QStringLiteral("&Unidade"), dbUniIdenti), 0, 0);
    form->addWidget(dbUniIdenti, 0, 1, 1, 2);
    form->addWidget(caption(QStringLiteral("&Tipo de pedido"), dbPedTipPed), 1, 0);
    form->addWidget(dbPedTipPed, 1, 1, 1, 2);
    form->addWidget(caption(QStringLiteral("&Condição de pagamento"), dbCpgIdenti), 2, 0);
    // The term combo takes only column 1; its read-only description fills column 2, the one column
    // that stretches.
    form->addWidget(dbCpgIdenti, 2, 1);
    form->addWidget(dbCpgDescri, 2, 2);
    form->setColumnStretch(2, 1);
    dbCpgIdenti->setMinimumWidth(110);
    layout->addLayout(form);

    pnlPedInvalido = new QLabel(QStringLiteral("Informações inválidas para o pedido, ajuste e CONFIRME"), pnlConteudo);
    pnlPedInvalido->setObjectName(QStringLiteral("pnlPedInvalido"));
    pnlPedInvalido->setAlignment(Qt::AlignCenter);
    paint(pnlPedInvalido, QPalette::Window, Qt::red);
    paint(pnlPedInvalido, QPalette::WindowText, Qt::white);
    QFont bold = pnlPedInvalido->font();
    bold.setBold(true);
    pnlPedInvalido->setFont(bold);
    pnlPedInvalido->setMinimumHeight(26);
    // Hidden here; prepare() shows it from PED_VALIDO.
    pnlPedInvalido->hide();
    layout->addWidget(pnlPedInvalido);

    auto *bottom = new QHBoxLayout;
    bottom->setContentsMargins(12, 0, 12, 0);
    cbxPadrao = new QCheckBox(QStringLiteral("Definir como &padrão"), pnlConteudo);
    cbxPadrao->setObjectName(QStringLiteral("cbxPadrao"));
    btnConfirma = new QPushButton(QStringLiteral("Confirma <F5>"), pnlConteudo);
    btnConfirma->setObjectName(QStringLiteral("btnConfirma"));
    // Without auto-default, a focused button does not become the dialog's default for Enter.
    // Confirming happens by click or F5.
    btnConfirma->setAutoDefault(false);
    btnCancela = new QPushButton(QStringLiteral("Cancela <ESC>"), pnlConteudo);
    btnCancela->setObjectName(QStringLiteral("btnCancela"));
    btnCancela->setAutoDefault(false);
    bottom->addWidget(cbxPadrao);
    bottom->addStretch();
    bottom->addWidget(btnConfirma);
    bottom->addWidget(btnCancela);
    layout->addStretch();
    layout->addLayout(bottom);

    Timer = new QTimer(this);
    // Single-shot: the rebuild runs once after the activated signal has returned, and a second
    // change within 10 ms just restarts the wait.
    Timer->setSingleShot(true);
    Timer->setInterval(10);

    connect(btnConfirma, &QPushButton::clicked, this, &TfrmCadPedido2::Confirma);
    connect(btnCancela, &QPushButton::clicked, this, &QDialog::reject);
    connect(Timer, &QTimer::timeout, this, &TfrmCadPedido2::rebuildPaymentTerms);
    connect(dbUniIdenti, &QComboBox::activated, this, &TfrmCadPedido2::unitOrTypeChosen);
    connect(dbPedTipPed, &QComboBox::activated, this, &TfrmCadPedido2::unitOrTypeChosen);
    connect(dbCpgIdenti, &QComboBox::activated, this, &TfrmCadPedido2::termChosen);
}

void TfrmCadPedido2::showEvent(QShowEvent *event)
{
    TfrmBase::showEvent(event);
    // The combos are filled only once, so showing the dialog again does not add every unit and
    // type a second time.
    if (!m_prepared) {
        m_prepared = true;
        prepare();
    }
}

void TfrmCadPedido2::putOnValue(QComboBox *combo, const QVariant &value)
{
    // findData() returns -1 for a value not in the list, which leaves the combo with no current
    // item.
    combo->setCurrentIndex(combo->findData(value));
}

void TfrmCadPedido2::prepare()
{
    const Order &order = m_engine.qryPedido;
    // The shown values are kept apart from the chosen ones so that Confirma can tell whether
    // anything changed.
    m_shownUnit = m_unit = order.PED_UNI_IDENTI;
    m_shownType = m_type = order.PED_TIPPED;
    m_shownTerm = m_term = order.PED_CPG_IDENTI;
    m_shownStore = order.PED_CLI_IDENTI;

    // Each entry shows the upper-cased description and carries the id as data: an int for units, a
    // string for order types.
    for (const StoreUnitRow &u : m_engine.qryClient.units)
        dbUniIdenti->addItem(u.UNI_DESRED.toUpper(), u.CUN_UNI_IDENTI);
    for (const OrderTypeRow &t : m_engine.qryTipPed())
        dbPedTipPed->addItem(t.DPA_DESRED.toUpper(), t.DPA_IDENTI);
    putOnValue(dbUniIdenti, m_unit);
    putOnValue(dbPedTipPed, m_type);
    // Until a term is found in the list the combo shows what the order holds.
    dbCpgIdenti->setPlaceholderText(order.PED_CPG_CODEXT);
    dbCpgDescri->setText(order.PED_CPG_DESCRI);
    // The unit and type combos are already placed, so this first probe uses the order's own unit
    // and type.
    rebuildPaymentTerms();

    // A closed order (status "3") can only be looked at: every input and Confirma are disabled,
    // which leaves Cancel. Confirma's own check then also makes F5 do nothing.
    pnlPedInvalido->setVisible(order.PED_VALIDO == QLatin1String("N"));
    if (order.PED_STATUS == QLatin1String("3")) {
        for (QWidget *w : std::initializer_list<QWidget *>{dbUniIdenti, dbPedTipPed, dbCpgIdenti, dbCpgDescri, cbxPadrao,
                                                           btnConfirma})
            w->setEnabled(false);
    }
}

void TfrmCadPedido2::rebuildPaymentTerms()
{
    // The combos wait while the engine works out the terms.
    const QList<QComboBox *> combos{dbUniIdenti, dbPedTipPed, dbCpgIdenti};
    // Each combo's enabled state is saved and restored on every exit, including the early return
    // after an engine error. A combo disabled by a closed order therefore stays disabled.
    QList<bool> enabled;
    for (QComboBox *c : combos) {
        enabled << c->isEnabled();
        c->setEnabled(false);
    }
    const auto restore = qScopeGuard([&] {
        for (int i = 0; i < combos.size(); ++i)
            combos[i]->setEnabled(enabled[i]);
    });

    // Only a combo that has a current item overrides the choice; at index -1 the previous m_unit
    // or m_type is kept.
    if (dbUniIdenti->currentIndex() >= 0)
        m_unit = dbUniIdenti->currentData().toInt();
    if (dbPedTipPed->currentIndex() >= 0)
        m_type = dbPedTipPed->currentData().toString();
    // Kept before the model is cleared, because clearing it drops the current item. It holds the
    // selected term's code, or the placeholder (at first the order's own code).
    const QString previousText = dbCpgIdenti->currentIndex() >= 0 ? dbCpgIdenti->currentText()
                                                                  : dbCpgIdenti->placeholderText();
    try {
        m_terms = m_engine.ProbePaymentTerms(m_unit, m_type);
    } catch (const VeskError &e) {
        ui().error(FailureLog::shown(e));
        return;
    }
    // The sort is stable, so terms with the same description keep the engine's order. Model row i
    // is m_terms[i], which showTermDescription() relies on.
    std::stable_sort(m_terms.begin(), m_terms.end(),
                     [](const PaymentTermRow &a, const PaymentTermRow &b) { return a.CPG_DESCRI < b.CPG_DESCRI; });

    auto *model = static_cast<QStandardItemModel *>(dbCpgIdenti->model());
    model->removeRows(0, model->rowCount());
    for (const PaymentTermRow &t : m_terms) {
        auto *code = new QStandardItem(t.CPG_CODEXT);
        code->setData(t.CPG_IDENTI, Qt::UserRole);
        model->appendRow({code, new QStandardItem(t.CPG_DESCRI)});
    }
    if (auto *view = qobject_cast<QTableView *>(dbCpgIdenti->view())) {
        view->resizeColumnsToContents();
        // The popup is made as wide as the columns' total width plus a 24-pixel margin.
        view->setMinimumWidth(view->horizontalHeader()->length() + 24);
    }
    // A chosen term the new unit and type do not offer stays shown as it
    // was; confirming it lets the engine say why it is refused.
    const int found = dbCpgIdenti->findData(m_term);
    // The placeholder is set before the index, so an index of -1 still shows the earlier text. For
    // example, if the order's code is no longer offered, that code stays visible, m_term is
    // unchanged, and the old description remains.
    dbCpgIdenti->setPlaceholderText(previousText);
    dbCpgIdenti->setCurrentIndex(found);
    if (found >= 0)
        showTermDescription();
    // The unit and type combos are placed again on the values the probe used. A combo that had no
    // current item returns to the kept value, if that value is listed.
    putOnValue(dbUniIdenti, m_unit);
    putOnValue(dbPedTipPed, m_type);
}

void TfrmCadPedido2::showTermDescription()
{
    const int row = dbCpgIdenti->currentIndex();
    // The bounds check covers index -1 and a list that is shorter than the model.
    if (row >= 0 && row < int(m_terms.size()))
        dbCpgDescri->setText(m_terms[std::size_t(row)].CPG_DESCRI);
}

void TfrmCadPedido2::unitOrTypeChosen()
{
    // Re-picking the unit or type already in use does not query the engine again. m_unit and
    // m_type change only when the rebuild runs.
    const bool unitDiffers = dbUniIdenti->currentIndex() >= 0 && dbUniIdenti->currentData().toInt() != m_unit;
    const bool typeDiffers = dbPedTipPed->currentIndex() >= 0 && dbPedTipPed->currentData().toString() != m_type;
    if (unitDiffers || typeDiffers)
        Timer->start();
}

void TfrmCadPedido2::termChosen(int index)
{
    if (index < 0)
        return;
    const int term = dbCpgIdenti->itemData(index).toInt();
    // A term id of 0 is not recorded, although its row's description is still shown.
    if (term != 0 && term != m_term)
        m_term = term;
    showTermDescription();
}

void TfrmCadPedido2::Confirma()
{
    // Guards against re-entry while the engine works, and against F5 when the button is disabled
    // (closed order).
    if (!btnConfirma->isEnabled())
        return;
    btnConfirma->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Runs on every exit, including accept() and reject(), so the button and cursor always come
    // back.
    const auto restore = qScopeGuard([this] {
        btnConfirma->setEnabled(true);
        QApplication::restoreOverrideCursor();
    });

    // invalid tests for "not S", while mustAsk() tests for "N". An empty or other value therefore
    // also counts as invalid here and forces the apply.
    const bool changed = m_unit != m_shownUnit || m_type != m_shownType || m_term != m_shownTerm;
    const bool invalid = m_engine.qryPedido.PED_VALIDO != QLatin1String("S");
    // Nothing changed and the order is valid: no kit is re-applied, and the dialog ends with
    // Cancel, which the order screen reads as "not applied".
    if (!changed && !invalid) {
        m_engine.kits().setReapply(false);
        reject();
        return;
    }
    // The kit is re-applied only when the header really changed and the order is a pre-order or
    // already carries a kit (PED_KCB_IDENTI > 0). An invalid pre-order confirmed unchanged is
    // applied without re-applying its kit.
    const bool kitOrder = m_engine.OrderMode == QLatin1String("PREPEDIDO") || m_engine.qryPedido.PED_KCB_IDENTI > 0;
    m_engine.kits().setReapply(changed && kitOrder);
    try {
        m_engine.ApplyHeader(m_unit, m_type, m_term, cbxPadrao->isChecked());
    } catch (const VeskError &) {
        // The engine has shown why; the dialog stays open with the choice.
        m_engine.kits().setReapply(false);
        return;
    }
    const Order &order = m_engine.qryPedido;
    // All three fields must read back as chosen; if any one differs, the dialog stays open.
    if (order.PED_UNI_IDENTI != m_unit || order.PED_TIPPED != m_type || order.PED_CPG_IDENTI != m_term) {
        // The order refused the change (sent, or the data is out of date).
        m_engine.kits().setReapply(false);
        return;
    }
    // Accepted tells the order screen to refresh its minimum and possibly start the kit choice.
    accept();
}

bool TfrmCadPedido2::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() && isVisible()) {
        auto *target = static_cast<QWidget *>(watched);
        const bool here = target == this || isAncestorOf(target);
        auto *key = static_cast<QKeyEvent *>(event);
        if (here && key->key() == Qt::Key_F5 && key->modifiers() == Qt::NoModifier) {
            Confirma();
            return true;
        }
        // Down without modifiers on a closed combo opens its list instead of stepping to the next
        // entry. Once the list is open, Down moves inside it as usual.
        if (here && key->key() == Qt::Key_Down && key->modifiers() == Qt::NoModifier) {
            if (auto *combo = qobject_cast<QComboBox *>(target); combo && !combo->view()->isVisible()) {
                combo->showPopup();
                return true;
            }
        }
    }
    // Every other event goes on to the base screen's handling.
    return TfrmBase::eventFilter(watched, event);
}

} // namespace vesk

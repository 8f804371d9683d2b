// The store pick list and the dialogs around the order screen, driven on
// the demo data.
#include "DemoDesk.h"
#include "common/Sql.h"
#include "order_entry/OrderDiagnostics.h"
#include "order_entry/UCadObsNot.h"
#include "order_entry/UCadPedido2.h"
#include "order_entry/ULOVClient.h"
#include "order_entry/UPesqCpgMet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QApplication>

#include <gtest/gtest.h>

using namespace vesk;

namespace {

// This builds one pick-list row. TITVEN holds the overdue amount and CPD_QTDPED the orders sent.
// The city is "CIDADE " followed by the code, so a test can tell which row the labels show: code
// 88888 gives "CIDADE 88888".
StoreListRow store(int id, const QString &code, const QString &name, const QString &cnpj, double overdue = 0,
                   int sent = 0)
{
    StoreListRow r;
    r.CLI_IDENTI = id;
    r.CLI_CODEXT = code;
    r.CLI_RAZSOC = name;
    r.CLI_CNPJ = cnpj;
    r.TITVEN = overdue;
    r.CPD_QTDPED = sent;
    r.CLI_CIDADE = QStringLiteral("CIDADE ") + code;
    return r;
}

// This collects the column 1 text of every row in the grid's model, in the order the grid shows
// them.
QStringList listedNames(const TfrmLOVClient &lov)
{
    QStringList names;
    for (int r = 0; r < lov.grdLov->model()->rowCount(); ++r)
        names << lov.grdLov->model()->index(r, 1).data().toString();
    return names;
}

/// Chooses an entry of a combo as a person does: the list closes up on it.
void choose(QComboBox *combo, const QVariant &value)
{
    // ASSERT_GE only returns from choose, not from the calling test; the failure message shows the
    // value that was not found.
    const int index = combo->findData(value);
    ASSERT_GE(index, 0) << value.toString().toStdString();
    combo->setCurrentIndex(index);
    // setCurrentIndex alone does not emit activated, so it is emitted here by hand. Without it,
    // dialog code that reacts to a person's choice would never run.
    emit combo->activated(index);
}

/// Refuses one payment term for one unit; everything else as without
/// rules.
class TermRefusedForUnit : public CommercialRules {
public:
    TermRefusedForUnit(int unit, int term) : m_unit(unit), m_term(term) {}
    RuleAnswer CheckPaymentTermRestrictions(const ReferenceData &ref, const PricingContext &ctx, int termId,
                                            const QString &kind) const override
    {
        // The term is refused only when there is an order, its unit is m_unit and the term is
        // m_term. A null ctx.order, or any other unit or term, falls through to the base rules.
        if (ctx.order && ctx.order->PED_UNI_IDENTI == m_unit && termId == m_term)
            return {false, QStringLiteral("recusada")};
        return CommercialRules::CheckPaymentTermRestrictions(ref, ctx, termId, kind);
    }

private:
    int m_unit;
    int m_term;
};

} // namespace

// Each case names a caller and a mode and gives the list of the data module the dialog must use,
// plus the caption. Both spellings of the titles caller must reach the same list.
TEST(StorePickList, ListChosenByCallerAndMode)
{
    test::DemoDesk desk;
    struct Case {
        QString caller, mode;
        const std::vector<StoreListRow> *list;
        QString caption;
    } cases[] = {
        {"frmCadPedido", "PEDIDO", &desk.dm->qryClient, "Selecione uma loja"},
        {"", "PREPEDIDO", &desk.dm->qryClientPrePedido, "Selecione uma loja - Clientes Pré Pedido"},
        {"frmPesqPendTitulos2", "", &desk.dm->qryClientTitulos, "Selecione uma loja"},
        {"FRMPESQPENDTITULOS", "", &desk.dm->qryClientTitulos, "Selecione uma loja"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.caller + u'/' + c.mode).toStdString());
        // Addresses are compared, so sourceList must hand back the very vector held by dm, not an
        // equal one.
        EXPECT_EQ(&TfrmLOVClient::sourceList(*desk.dm, c.caller, c.mode), c.list);
        TfrmLOVClient lov(*desk.dm, nullptr, c.caller, c.mode);
        EXPECT_EQ(lov.windowTitle(), c.caption);
        // The shared lists start with "TODOS", which is no store to choose.
        EXPECT_EQ(lov.listedCount(), int(c.list->size()) - 1);
    }
    // The demo's stores carry their addresses into the list.
    TfrmLOVClient lov(*desk.dm);
    ASSERT_GT(lov.listedCount(), 0);
    EXPECT_FALSE(lov.lblCidade->text().isEmpty());
    EXPECT_FALSE(lov.lblEndereco->text().isEmpty());
}

TEST(StorePickList, TypedTextSearchesNameTaxNumberAndCodeAsTyped)
{
    test::DemoDesk desk;
    desk.dm->qryClient = {
        store(0, "TODOS", " TODOS", ""),
        store(1, "12300", "ALFA DROGARIA", "11111111000100", 150.0),
        store(2, "45612", "BETA 12 FARMA", "22222222000100", 0, 3),
        store(3, "77777", "O'HARA 100% SAUDE", "33312333000100"),
        store(4, "88888", "GAMA_FARMA", "44444444000100"),
    };
    TfrmLOVClient lov(*desk.dm);
    test::ScriptedInteraction ui;
    lov.setInteraction(&ui);
    lov.show();
    EXPECT_EQ(listedNames(lov), QStringList({"ALFA DROGARIA", "BETA 12 FARMA", "GAMA_FARMA", "O'HARA 100% SAUDE"}));

    // Overdue titles in red, orders sent in the period in blue.
    const QAbstractItemModel *model = lov.grdLov->model();
    // ALFA in row 0 has 150.0 overdue, so column 3 is red. BETA in row 1 has 3 orders sent, so
    // column 4 is blue. The other cells checked stay white.
    EXPECT_EQ(model->index(0, 3).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::red));
    EXPECT_EQ(model->index(0, 4).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::white));
    EXPECT_EQ(model->index(1, 3).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::white));
    EXPECT_EQ(model->index(1, 4).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::blue));

    struct Case {
        QString typed;
        QStringList listed;
    } cases[] = {
        // Code starting with it (ALFA), name containing it (BETA), tax
        // number containing it (O'HARA); BETA's code holds "12" only inside.
        {"12", {"ALFA DROGARIA", "BETA 12 FARMA", "O'HARA 100% SAUDE"}},
        // Quotes and wildcards are plain characters.
        {"'", {"O'HARA 100% SAUDE"}},
        {"100%", {"O'HARA 100% SAUDE"}},
        {"_", {"GAMA_FARMA"}},
        {"beta", {"BETA 12 FARMA"}},
        {"", {"ALFA DROGARIA", "BETA 12 FARMA", "GAMA_FARMA", "O'HARA 100% SAUDE"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        lov.edtProcur->clear();
        QTest::keyClicks(lov.edtProcur, c.typed);
        // The search box upper-cases what is typed, which is how "beta" finds "BETA 12 FARMA".
        EXPECT_EQ(lov.edtProcur->text(), c.typed.toUpper());
        EXPECT_EQ(listedNames(lov), c.listed);
    }

    // The arrows in the search box walk the list.
    lov.edtProcur->clear();
    // With the box empty, the current row is ALFA (id 1); Down moves to BETA, id 2.
    QTest::keyClick(lov.edtProcur, Qt::Key_Down);
    EXPECT_EQ(lov.chosenStoreId(), 2);

    // Typing in the grid goes to the search box; Enter chooses the row.
    lov.edtProcur->clear();
    lov.grdLov->setFocus();
    // Keys typed in the grid go to the search box. Backspace drops the "X", leaving "GAM". That
    // lists only GAMA_FARMA (id 4, code 88888), so the city label follows it.
    QTest::keyClicks(lov.grdLov, "gamx");
    QTest::keyClick(lov.grdLov, Qt::Key_Backspace);
    EXPECT_EQ(lov.edtProcur->text(), "GAM");
    EXPECT_EQ(lov.lblCidade->text(), "CIDADE 88888");
    QTest::keyClick(lov.grdLov, Qt::Key_Return);
    EXPECT_EQ(lov.result(), QDialog::Accepted);
    EXPECT_EQ(lov.chosenStoreId(), 4);
}

TEST(StorePickList, ANewOrderTakesTheOnlyStoreAsksAmongSeveralAndFailsWithoutAny)
{
    test::DemoDesk desk;
    // The person at the desk, once the list shows: types and chooses, or
    // cancels.
    const auto answer = [](const QString &typed, bool choose) {
        // chooseStore blocks in the list's own event loop. singleShot(0) runs once that loop is
        // turning and finds the list as the active modal widget. If no list was shown, the lambda
        // does nothing.
        QTimer::singleShot(0, [=] {
            auto *lov = qobject_cast<TfrmLOVClient *>(QApplication::activeModalWidget());
            if (!lov)
                return;
            QTest::keyClicks(lov->edtProcur, typed);
            choose ? lov->accept() : lov->reject();
        });
    };
    // chooseStore returns the chosen store id, or 0 when the list is cancelled.
    const auto choose = [&] { return TfrmLOVClient::chooseStore(*desk.dm, nullptr, "frmCadPedido", "PEDIDO", desk.ui); };
    const int santaRita = desk.scalar("SELECT CLI_IDENTI FROM TPD_CLIENT WHERE CLI_RAZSOC = 'FARMA SANTA RITA ME'").toInt();

    // "santa rita" is upper-cased by the box and narrows the list to that store; accepting returns
    // its id.
    answer("santa rita", true);
    EXPECT_EQ(choose(), santaRita);
    answer("", false);
    EXPECT_EQ(choose(), 0);

    const std::vector<StoreListRow> all = desk.dm->qryClient;
    desk.dm->qryClient = {all[0], all[3]};
    answer("", false); // would cancel, were the list shown
    EXPECT_EQ(choose(), all[3].CLI_IDENTI);
    QTest::qWait(10);

    desk.dm->qryClient = {all[0]};
    try {
        choose();
        ADD_FAILURE() << "no store, no order";
    } catch (const VeskError &e) {
        EXPECT_EQ(e.message(), "Não foram carregados os dados de nenhuma loja no sistema, clique \"Enviar e Receber\" "
                               "ou entre em contato com a distribuidora.");
    }
}

TEST(HeaderDialog, AnInvalidNewOrderAsksForTheHeaderAndConfirmingMakesItValid)
{
    test::DemoDesk desk;
    // The store's default unit does not serve it: the order is created
    // invalid and typing must wait for the header.
    desk.exec("UPDATE TPD_CONTRO SET CTR_UNI_IDENTI = 99 WHERE CTR_CODCLI = '10007'");
    EXPECT_THROW(desk.engine->CreateOrder(1), VeskError);
    ASSERT_TRUE(desk.engine->hasOrder());
    ASSERT_TRUE(TfrmCadPedido2::mustAsk(*desk.engine));

    TfrmCadPedido2 dlg(*desk.engine);
    dlg.setInteraction(&desk.ui);
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), "Parametros do pedido (frmCadPedido2)");
    EXPECT_TRUE(dlg.pnlPedInvalido->isVisible());
    // No entry of the unit combo is selected at first.
    EXPECT_EQ(dlg.dbUniIdenti->currentIndex(), -1);
    choose(dlg.dbUniIdenti, 2);
    // QTRY_COMPARE retries while processing events, since the chosen unit is updated through the
    // event loop.
    QTRY_COMPARE(dlg.chosenUnit(), 2);
    // F5 confirms the header. It turns the order valid on unit 2 and leaves the kit reapply flag
    // false.
    QTest::keyClick(&dlg, Qt::Key_F5);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(desk.engine->qryPedido.PED_UNI_IDENTI, 2);
    EXPECT_EQ(desk.engine->qryPedido.PED_VALIDO, "S");
    EXPECT_FALSE(TfrmCadPedido2::mustAsk(*desk.engine));
    EXPECT_FALSE(desk.engine->kits().reapply());
}

TEST(HeaderDialog, ConfirmingAppliesOnlyAChangedHeaderAndAsksForTheKitAgainOnPreOrders)
{
    // A term of 0 leaves the combo untouched. reapplyKit is the expected flag after confirming.
    // asDefault ticks cbxPadrao, which must write the term into TPD_CONTRO as the store's default.
    struct Case {
        const char *why;
        QString mode;
        int term; // 0: leave the term as it is
        int result;
        int reapplyKit;
        bool asDefault = false;
    } cases[] = {
        {"nothing changed", "PEDIDO", 0, QDialog::Rejected, 0},
        {"a typed order's term", "PEDIDO", 5, QDialog::Accepted, 0},
        {"a pre-order's term", "PREPEDIDO", 5, QDialog::Accepted, 1},
        {"a term kept as the store's default", "PEDIDO", 4, QDialog::Accepted, 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        test::DemoDesk desk;
        desk.engine->OrderMode = c.mode;
        desk.engine->CreateOrder(1);
        ASSERT_EQ(desk.engine->qryPedido.PED_VALIDO, "S");
        const int before = desk.engine->qryPedido.PED_CPG_IDENTI;
        // The opposite of what is expected: the dialog must set it.
        desk.engine->kits().setReapply(c.reapplyKit == 0);

        TfrmCadPedido2 dlg(*desk.engine);
        dlg.setInteraction(&desk.ui);
        dlg.show();
        EXPECT_FALSE(dlg.pnlPedInvalido->isVisible());
        EXPECT_EQ(dlg.dbCpgIdenti->currentData().toInt(), before);
        if (c.term)
            choose(dlg.dbCpgIdenti, c.term);
        dlg.cbxPadrao->setChecked(c.asDefault);
        // "Nothing changed" ends Rejected, while any changed term ends Accepted. Only a
        // pre-order's term change asks for the kit again.
        dlg.btnConfirma->click();
        EXPECT_EQ(dlg.result(), c.result);
        EXPECT_EQ(desk.engine->kits().reapply(), c.reapplyKit != 0);
        // With no change, the order and the store default keep the term read before. The default
        // takes the chosen term only when asDefault is set, as in the case choosing 4.
        EXPECT_EQ(desk.engine->qryPedido.PED_CPG_IDENTI, c.term ? c.term : before);
        EXPECT_EQ(desk.scalar("SELECT CTR_CPG_IDENTI FROM TPD_CONTRO WHERE CTR_CODCLI = '10007'").toInt(),
                  c.asDefault ? c.term : before);
        EXPECT_TRUE(desk.ui.errors.isEmpty()) << desk.ui.errors.join('\n').toStdString();
    }
}

TEST(HeaderDialog, ANewUnitListsItsOwnTermsAndKeepsShowingATermItDoesNotOffer)
{
    // Store 1 is served by units 2 and 1; unit 1 does not sell its default
    // term 3 ("2842").
    test::DemoDesk desk(std::make_unique<TermRefusedForUnit>(1, 3));
    // This link makes unit 1 serve store 1 as well, so the unit combo has a second choice to
    // switch to.
    desk.exec("INSERT INTO TPD_CLIUNI (CUN_CLI_IDENTI, CUN_UNI_IDENTI, CUN_UNI_UNILOG, CUN_FARCON) VALUES (1, 1, 1, 'A')");
    desk.engine->CreateOrder(1);
    ASSERT_EQ(desk.engine->qryPedido.PED_CPG_IDENTI, 3);

    TfrmCadPedido2 dlg(*desk.engine);
    dlg.setInteraction(&desk.ui);
    dlg.show();
    const auto listed = [&] {
        QList<int> ids;
        for (const PaymentTermRow &t : dlg.listedTerms())
            ids << t.CPG_IDENTI;
        return ids;
    };
    EXPECT_TRUE(listed().contains(3));
    const QString description = dlg.dbCpgDescri->text();

    // On unit 1 term 3 is refused, so the list drops it and nothing is selected. The combo still
    // shows "2842" as placeholder with the old description, and chosenTerm stays 3.
    choose(dlg.dbUniIdenti, 1);
    QTRY_COMPARE(dlg.chosenUnit(), 1);
    EXPECT_FALSE(listed().contains(3));
    EXPECT_FALSE(listed().isEmpty());
    EXPECT_EQ(dlg.dbCpgIdenti->currentIndex(), -1);
    EXPECT_EQ(dlg.dbCpgIdenti->placeholderText(), "2842");
    EXPECT_EQ(dlg.dbCpgDescri->text(), description);
    EXPECT_EQ(dlg.chosenTerm(), 3);
    // The probe left the order as it was.
    EXPECT_EQ(desk.engine->qryPedido.PED_UNI_IDENTI, 2);

    // Confirming the refused term: the engine says why, the dialog stays.
    dlg.Confirma();
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_FALSE(desk.ui.errors.isEmpty());

    // Back on unit 2 the term is offered again and shown.
    choose(dlg.dbUniIdenti, 2);
    QTRY_COMPARE(dlg.chosenUnit(), 2);
    EXPECT_EQ(dlg.dbCpgIdenti->currentData().toInt(), 3);
}

TEST(HeaderAndNoteDialogs, NothingChangesOnceTheOrderIsSent)
{
    test::DemoDesk desk;
    desk.engine->CreateOrder(1);
    // Status "3" is what marks the order as sent here. Every header field and both confirm buttons
    // are disabled, and F5 leaves the dialog open.
    desk.engine->qryPedido.PED_STATUS = "3";
    desk.engine->qryPedido.PED_OBSNOT = "ENTREGAR PELA MANHA";

    TfrmCadPedido2 header(*desk.engine);
    header.setInteraction(&desk.ui);
    header.show();
    for (QWidget *w : std::initializer_list<QWidget *>{header.dbUniIdenti, header.dbPedTipPed, header.dbCpgIdenti,
                                                       header.dbCpgDescri, header.cbxPadrao, header.btnConfirma})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    QTest::keyClick(&header, Qt::Key_F5);
    EXPECT_TRUE(header.isVisible());

    TfrmCadObsNot note(*desk.engine);
    note.show();
    EXPECT_FALSE(note.dbObsNot->isEnabled());
    EXPECT_FALSE(note.btnConfirma->isEnabled());
    note.dbObsNot->setPlainText("OUTRA");
    // accept is called directly, past the disabled button, and the order's note still does not
    // change.
    note.accept();
    EXPECT_EQ(desk.engine->qryPedido.PED_OBSNOT, "ENTREGAR PELA MANHA");
}

TEST(NoteDialog, CancelPutsTheNoteBackAndConfirmKeepsAtMostAHundredCharacters)
{
    test::DemoDesk desk;
    desk.engine->CreateOrder(1);
    desk.engine->qryPedido.PED_OBSNOT = "ANTIGA";

    {
        TfrmCadObsNot note(*desk.engine);
        note.show();
        EXPECT_EQ(note.windowTitle(), "Observação (frmCadObsNot)");
        note.dbObsNot->setFocus();
        // " nova" is added after the old note and upper-cased. Escape rejects the dialog, and the
        // order still holds "ANTIGA".
        QTest::keyClicks(note.dbObsNot, " nova");
        EXPECT_EQ(note.dbObsNot->toPlainText(), "ANTIGA NOVA");
        QTest::keyClick(note.dbObsNot, Qt::Key_Escape);
        EXPECT_EQ(note.result(), QDialog::Rejected);
        EXPECT_EQ(desk.engine->qryPedido.PED_OBSNOT, "ANTIGA");
    }
    {
        TfrmCadObsNot note(*desk.engine);
        note.show();
        // 120 characters are cut to MaxLength in the editor. Return accepts the dialog instead of
        // adding a line, and 100 "X" are stored.
        note.dbObsNot->setPlainText(QString(120, u'X'));
        EXPECT_EQ(note.dbObsNot->toPlainText().size(), TfrmCadObsNot::MaxLength);
        note.dbObsNot->setFocus();
        QTest::keyClick(note.dbObsNot, Qt::Key_Return);
        EXPECT_EQ(note.result(), QDialog::Accepted);
        EXPECT_EQ(desk.engine->qryPedido.PED_OBSNOT, QString(100, u'X'));
    }
}

TEST(DiagnosticsWindow, ShowsTheEngineListsAndTheRuleLogs)
{
    test::DemoDesk desk;
    desk.engine->CreateOrder(1);
    // The first product the store may buy becomes an item.
    QSqlQuery products = Sql::exec(desk.db(), "SELECT PRO_CODEXT FROM TPD_PRODUT ORDER BY PRO_IDENTI");
    // Products are tried in id order until one posts as an item; failed attempts are cancelled, so
    // exactly one item must remain.
    while (desk.engine->qryItePed.empty() && products.next()) {
        ASSERT_TRUE(desk.engine->InsertItem());
        if (!desk.engine->SetItemCode(products.value(0).toString()) || !desk.engine->SetItemQuantity(2)
            || !desk.engine->PostItem())
            desk.engine->CancelItem();
    }
    ASSERT_EQ(desk.engine->qryItePed.size(), 1u);

    EngineDiagnostics diagnostics(*desk.engine);
    // The "methods" log is registered with two fixed lines, which mmoLogMetodos shows joined by a
    // newline.
    diagnostics.setLog("methods", [] { return QStringList{"METODO 01 APLICADO", "METODO 02 FORA DA VIGENCIA"}; });
    TfrmPesqCpgMet dlg(diagnostics);
    dlg.show();
    QStringList captions;
    for (int i = 0; i < dlg.pgcPrincipal->count(); ++i)
        captions << dlg.pgcPrincipal->tabText(i);
    EXPECT_EQ(captions, QStringList({"Métodos validos", "Log dos métodos", "Condições válidas", "Log das condições",
                                     "Itens do Pedido", "Descontos aplicados", "Kits", "Clientes do Kit",
                                     "Vigência Desconto", "Promoção", "Condições do Kit", "Produtos do Kit"}));
    EXPECT_EQ(dlg.pgcPrincipal->currentIndex(), 0);
    EXPECT_EQ(dlg.mmoLogMetodos->toPlainText(), "METODO 01 APLICADO\nMETODO 02 FORA DA VIGENCIA");
    // Unregistered, the logs and the method list are the engine's own.
    const AllowedPaymentTerms allowed =
        desk.engine->rules().LoadAllowedPaymentTerms(desk.engine->reference(), desk.engine->pricingContext(false));
    EXPECT_FALSE(allowed.log.isEmpty());
    EXPECT_EQ(dlg.mmoLogCondicoes->toPlainText(), allowed.log.join('\n'));
    EXPECT_EQ(dlg.grid(4)->model()->rowCount(), 1);
    // The terms the rules allow this store's order, the expired campaign's left out.
    EXPECT_EQ(dlg.grid(2)->model()->rowCount(),
              int(desk.engine->ProbePaymentTerms(desk.engine->qryPedido.PED_UNI_IDENTI,
                                                 desk.engine->qryPedido.PED_TIPPED).size()));
    EXPECT_LT(dlg.grid(2)->model()->rowCount(), int(desk.engine->qryConPgt().size()));
    EXPECT_EQ(dlg.grid(0)->model()->rowCount(), int(desk.engine->methodList.size()));
}

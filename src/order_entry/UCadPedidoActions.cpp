// The order screen's tabs, search and actions.
#include "UCadPedido.h"

#include "OrderFooter.h"
#include "OrderGrids.h"
#include "OrderHeaderPanel.h"
#include "OrderSearchPanel.h"
#include "UCadFlex.h"
#include "UCadObsNot.h"
#include "UCadPedido2.h"
#include "UPesqProdut.h"
#include "orders/ProductFileExport.h"
#include "common/Clock.h"
#include "common/FailureLog.h"
#include "common/Interaction.h"
#include "common/Sql.h"
#include "common/VeskError.h"
#include "common/ui/TesLib.h"
#include "orders/ProductList.h"
#include "orders/UDmPedido.h"
#include "app/ExternalModules.h"
#include "app/InfoNotices.h"
#include "screens/UInfoDet.h"
#include "app/LogArchive.h"
#include "app/UDmVesk.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>

namespace vesk {

namespace {

// Shown when an OrderEntrySeams function has not been registered.
const QString kNotAvailable = QStringLiteral("Esta função não está disponível nesta versão do sistema.");

} // namespace

// ---------------------------------------------------------------- tabs

void TfrmCadPedido::ShowItemTab()
{
    pgcpedido->setCurrentWidget(tbspedido);
}

bool TfrmCadPedido::ShowTypingTab()
{
    pgcpedido->setCurrentWidget(tbsdigit);
    // True only when the typing tab is current afterwards, so the caller learns whether
    // onTabChanged let the switch stand.
    return typingTabActive();
}

void TfrmCadPedido::onTabChanged(int)
{
    if (typingTabActive()) {
        // A non-empty refusal sends the person back to the item tab. A refusal made only of spaces
        // refuses silently, because the warning is given only when the trimmed text is non-empty.
        const QString refusal = m_presenter.typingRefusal();
        if (!refusal.isEmpty()) {
            {
                // Signals are blocked so that going back to the item tab does not run this handler
                // again.
                const QSignalBlocker block(pgcpedido);
                pgcpedido->setCurrentWidget(tbspedido);
            }
            if (!refusal.trimmed().isEmpty())
                m_ui.warning(refusal);
            return;
        }
        // Pending item edits end before the catalogue is reloaded, so the catalogue shows the
        // order's current quantities.
        leaveItemGrid();
        m_products->reload();
        grdProdut->setFocus();
        if (!grdProdut->currentIndex().isValid())
            grdProdut->goToFirst(ColQuantity);
        if (!m_lastSearch.isEmpty()) {
            // The earlier search text comes back with the box's signals blocked, so setting it
            // does not count as new typing.
            const QSignalBlocker block(edtProcur);
            edtProcur->setText(m_lastSearch);
        }
    } else {
        // Leaving the typing tab throws away the product row being typed and keeps the search text
        // for the next visit.
        cancelProductPending();
        m_lastSearch = edtProcur->text();
        {
            const QSignalBlocker block(edtProcur);
            edtProcur->clear();
        }
        m_items->reload();
        grdItePed->setFocus();
        grdItePed->goToFirst(ColQuantity);
    }
    RefreshState();
    refreshCount();
    refreshHint();
}

// ---------------------------------------------------------------- search

void TfrmCadPedido::searchTextChanged()
{
    lblHint->clear();
    // Each keystroke stamps the time and restarts the timer. searchStep() later compares that
    // stamp with the configured delay, so a search runs only after typing pauses.
    m_lastKeystroke = Clock::now();
    Timer->start();
}

void TfrmCadPedido::TimerTick()
{
    // A due header dialog takes priority over the search. The timer is stopped first so that the
    // dialog's own event loop does not tick it again.
    if (m_headerDialogDue) {
        m_headerDialogDue = false;
        Timer->stop();
        CadPedido2();
        return;
    }
    // Stop ends the polling (for example when nothing is left to search), Wait keeps ticking, and
    // Run stops the timer and searches once.
    switch (OrderEntryPresenter::searchStep(edtProcur->text(), m_lastKeystroke, Clock::now(), m_dm.global().SearchDelayMs)) {
    case SearchStep::Stop:
        Timer->stop();
        return;
    case SearchStep::Wait:
        return;
    case SearchStep::Run:
        Timer->stop();
        runSearch();
        return;
    }
}

void TfrmCadPedido::runSearch()
{
    const QString text = edtProcur->text();
    const QString t = text.trimmed();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        ProductList *list = m_engine.qryItePedCache();
        const ReferenceData &ref = m_engine.reference();
        auto locate = [&](const QString &needle, int productId) -> int {
            return list ? OrderEntryPresenter::locate(*list, needle, productId) : -1;
        };
        // An empty box, or a product row still being typed, runs no search. A list narrowed by an
        // earlier smart search is reloaded in full and matched to the order's items.
        if (text.isEmpty() || m_products->pendingRow()) {
            if (m_listIsSearchResult) {
                m_engine.ReloadProductList();
                m_engine.SyncListWithItems();
                m_products->reload();
            }
            m_listIsSearchResult = false;
        } else if (m_smart) {
            // Smart search narrows the engine's list to the text. The cached list is fetched again
            // because the reload may have replaced it.
            m_engine.SearchProductList(text);
            m_listIsSearchResult = true;
            m_products->reload();
            list = m_engine.qryItePedCache();
            QString needle = t;
            int barcodeProduct = 0;
            // More than 11 characters are tried as a barcode. For example, a 13-digit code for
            // product 4521 that is in the list is located by the text "4521"; if locate() still
            // misses, the row of 4521 is used directly.
            if (t.size() > 11) {
                barcodeProduct = ref.productIdByBarcode(t);
                if (barcodeProduct > 0 && m_products->rowOfProduct(barcodeProduct) >= 0)
                    needle = QString::number(barcodeProduct);
                else
                    barcodeProduct = 0;
            }
            int row = locate(needle, 0);
            if (row < 0 && barcodeProduct > 0)
                row = m_products->rowOfProduct(barcodeProduct);
            if (row >= 0)
                grdProdut->goTo(row, ColQuantity);
        } else {
            // Plain search keeps the whole list and only moves to the first match; a barcode's
            // product id is passed along for the match.
            m_listIsSearchResult = false;
            const bool barcodeStep = text.size() > 11;
            const int barcodeProduct = barcodeStep ? ref.productIdByBarcode(text) : 0;
            const int row = locate(text, barcodeProduct);
            if (row >= 0)
                grdProdut->goTo(row, ColQuantity);
            else if (barcodeStep)
                lblHint->setText(QStringLiteral(" ") + QuotedText(text) + QStringLiteral(" não ")
                                 + QStringLiteral("encontrado. Repita a busca utilizando menos caracteres"));
        }
        lblQtdProdEncontrado->setText(OrderEntryPresenter::countText(m_products->rowCount(), true));
    } catch (const VeskError &e) {
        // The wait cursor is restored before the error is shown, so the message does not appear
        // under it.
        QApplication::restoreOverrideCursor();
        showError(QString(), FailureLog::shown(e));
        return;
    }
    QApplication::restoreOverrideCursor();
}

void TfrmCadPedido::smartSearchClicked()
{
    // Turning smart search on reruns the text already typed through the timer. Turning it off
    // clears the box quietly and, if the list was narrowed, restores and syncs the full list.
    m_smart = chkPesquisaInteligente->isChecked();
    if (m_smart) {
        m_search->showSmartSearch(true);
        if (!edtProcur->text().isEmpty())
            Timer->start();
    } else {
        {
            const QSignalBlocker block(edtProcur);
            edtProcur->clear();
        }
        m_search->showSmartSearch(false);
        if (m_listIsSearchResult) {
            m_listIsSearchResult = false;
            attempt([this] {
                m_engine.ReloadProductList();
                m_engine.SyncListWithItems();
            });
            m_products->reload();
            grdProdut->goToFirst(ColQuantity);
            lblQtdProdEncontrado->setText(OrderEntryPresenter::countText(m_products->rowCount(), true));
            // An empty full list means the remaining filters exclude every product, so the person
            // hears a beep and gets a warning.
            if (m_products->rowCount() == 0) {
                QApplication::beep();
                m_ui.warning(QStringLiteral("Atenção - Nenhum produto encontrado com o filtro selecionado !"));
            }
        }
    }
    if (typingTabActive())
        edtProcur->setFocus();
}

void TfrmCadPedido::supplierChosen(int index)
{
    // The typed row is dropped before the supplier filter changes the list under it.
    cancelProductPending();
    attempt([&] { m_engine.SetSupplierFilter(cbxFornec->itemData(index).toInt()); });
    showProductsFromTop();
    grdProdut->setFocus();
}

// ---------------------------------------------------------------- actions

void TfrmCadPedido::FechaPedido()
{
    const QString s = status();
    // On a closed order (status "2") the same key reopens it. Only statuses "0" and "1" go on to
    // closing.
    if (s == QLatin1String("2")) {
        reopenIfClosed();
        refreshCount();
        return;
    }
    if (s != QLatin1String("0") && s != QLatin1String("1"))
        return;
    if (!valid()) {
        m_ui.warning(QStringLiteral("Escolha a unidade, tipo de pedido e condição de pagamento para fechar o pedido"));
        return;
    }
    // What was typed and not saved yet goes with the order.
    if (grdProdut->hasFocus() || m_products->pendingRow())
        saveProductPending();
    if (m_items->pendingRow() || m_items->inserting)
        leaveItemGrid();
    QString first;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        // CloseOrder returns the number of an order to open next (empty for none), which goes to
        // m_nextOrders for the caller.
        first = m_engine.CloseOrder(true);
    } catch (const VeskError &e) {
        QApplication::restoreOverrideCursor();
        showError(QStringLiteral("Erro ao fechar pedido. ("), FailureLog::shown(e) + u')');
        // The engine holds the order as stored now (another station may
        // have closed it): the screen shows that, and its button follows.
        m_items->reload();
        m_products->reload();
        RefreshState();
        refreshCount();
        return;
    }
    QApplication::restoreOverrideCursor();
    // This global flag records that the order was closed from this screen; the screen then ends
    // with Accepted.
    m_dm.global().OrderClosedFromScreen = true;
    if (!first.isEmpty())
        m_nextOrders << first;
    accept();
}

void TfrmCadPedido::CadPedido2()
{
    // This prevents a second header dialog when the timer and the F5 key both ask for one.
    if (m_inHeaderDialog)
        return;
    m_inHeaderDialog = true;
    if (status() == QLatin1String("2"))
        reopenIfClosed();
    else if (m_engine.PromotionFilterOn) {
        try {
            m_engine.SwitchPromotionFilter();
        } catch (const VeskError &) {
        }
        showFilterButtons();
    }
    leaveItemGrid();
    cancelProductPending();
    // The current product's id is remembered so the list can come back to it after the reload.
    const QModelIndex productRow = grdProdut->currentIndex();
    const int product = productRow.isValid() ? productRow.data(ProductIdRole).toInt() : 0;
    // Read before the dialog opens, because applying a new header can change whether the order
    // counts as a kit order.
    const bool preOrder = m_presenter.kitOrder();
    TfrmCadPedido2 dialog(m_engine, this);
    dialog.setInteraction(&m_ui);
    const bool applied = dialog.exec() == QDialog::Accepted;
    m_inHeaderDialog = false;
    if (applied) {
        refreshMinimum();
        // The screen stays on the typing tab only when that tab is active, the order has no items
        // and the header is now valid; otherwise it goes to the items.
        if (!(typingTabActive() && m_engine.qryItePed.empty() && valid()))
            ShowItemTab();
        bool kitBlocked = false;
        // The reapply flag was set by the dialog's Confirma. If the delete fails, the flag is
        // cleared and the kit timer is not started.
        if (preOrder && m_engine.kits().reapply() && !m_engine.qryItePed.empty()) {
            // All the items go in one transaction, or none does; the kit is
            // not put over items that are still there.
            kitBlocked = !attempt([this] { m_engine.DeleteAllItems(); },
                                  QStringLiteral("Atenção - Erro ao apagar ítens do Pré-Pedido: "));
            if (kitBlocked)
                m_engine.kits().setReapply(false);
        }
        // The kit timer only starts the polling; kitTick() waits until the presenter says the kit
        // choice is due.
        if (!m_dm.global().KitScreenOpen && !kitBlocked)
            tmrKit->start();
    }
    // The grids and totals are refreshed even when the dialog was cancelled, because reopening or
    // the filter switch may have changed them.
    m_items->reload();
    m_products->reload();
    // The list keeps its place on the product the person was on.
    grdProdut->goTo(std::max(m_products->rowOfProduct(product), 0), ColQuantity);
    grdItePed->goToFirst(ColQuantity);
    RefreshState();
    refreshCount();
    refreshHint();
    activeGrid()->setFocus();
}

void TfrmCadPedido::ObsNot()
{
    TfrmCadObsNot dialog(m_engine, this);
    dialog.setInteraction(&m_ui);
    // Only an accepted dialog stores the order. The header panel is refreshed in both cases.
    if (dialog.exec() == QDialog::Accepted)
        attempt([this] { m_engine.PostOrder(); });
    refreshHeader();
    activeGrid()->setFocus();
}

void TfrmCadPedido::ImgPro()
{
    OrderGridView *grid = activeGrid();
    const std::optional<OrderItem> row = currentRow();
    // Nothing happens with no current row, an empty grid or a row without a product id.
    if (!row || grid->model()->rowCount() == 0 || row->ITP_PRO_IDENTI <= 0)
        return;
    TfrmPesqProdut details(m_dm.connection(), m_dm.global().ImageDir, row->ITP_PRO_IDENTI, *row, this);
    details.setInteraction(&m_ui);
    details.exec();
    grid->setFocus();
}

void TfrmCadPedido::FiltroSimilar()
{
    cancelProductPending();
    bool nothingToFilter = false;
    attempt([&] {
        // A second press undoes the filter: it clears the similar filter and the option filter and
        // gives the field combo back.
        if (m_similarOn) {
            m_similarOn = false;
            m_engine.SetSimilarFilter(std::nullopt);
            lblFiltroSimilar->setText(OrderFooter::similarCaption());
            cbxCampoFiltro->setCurrentIndex(0);
            cbxCampoFiltro->setEnabled(true);
            m_engine.SetOptionFilter(std::nullopt);
            return;
        }
        const QModelIndex current = grdProdut->currentIndex();
        const ProductList *list = m_engine.qryItePedCache();
        const int index = current.isValid() ? m_products->listIndex(current.row()) : -1;
        // With no current product there is no value to filter by, and the list is left as it is.
        if (!list || index < 0) {
            nothingToFilter = true;
            return;
        }
        const QString value = list->text(list->record(index).SIMILAR_COLUMN);
        m_similarOn = true;
        m_engine.SetSimilarFilter(value);
        lblFiltroSimilar->setText(QStringLiteral("Desfazer filtro <F8>"));
        // The field combo is locked on the filter's value, or on its first entry when that value
        // is not listed.
        const int shown = cbxCampoFiltro->findText(value);
        cbxCampoFiltro->setCurrentIndex(shown >= 0 ? shown : 0);
        cbxCampoFiltro->setEnabled(false);
    });
    if (!nothingToFilter)
        showProductsFromTop();
}

void TfrmCadPedido::MsgPainel()
{
    std::vector<AdminMessage> messages;
    try {
        // Only messages of type "4" are shown. An empty result opens no window.
        messages = InfoNotices::currentMessages(m_dm.connection(), QStringLiteral("4"));
    } catch (const VeskError &e) {
        showError(QString(), FailureLog::shown(e));
        return;
    }
    if (messages.empty())
        return;
    // One window at a time; F9 again starts the walk over.
    delete m_messageWindow;
    m_messageWindow = new TfrmInfoDet(this);
    m_messageWindow->setAttribute(Qt::WA_DeleteOnClose);
    m_messageWindow->setMessages(messages);
    m_messageWindow->show();
    m_messageWindow->raise();
}

void TfrmCadPedido::Flex()
{
    // With no current row an empty item is checked, and Available() decides whether flex applies.
    const OrderItem row = currentRow().value_or(OrderItem{});
    if (!TfrmCadFlex::Available(row)) {
        m_ui.warning(TfrmCadFlex::NotAvailableMessage());
        return;
    }
    if (!OrderEntrySeams::editFlex) {
        m_ui.warning(kNotAvailable);
        return;
    }
    // The active grid's pending edit is saved first, so the flex dialog sees the row as stored.
    if (activeGrid() == grdProdut)
        saveProductPending();
    else
        leaveItemGrid();
    m_flexMark = QStringLiteral("FLEX");
    attempt([&] {
        OrderEntrySeams::editFlex(this, m_engine, row.ITP_PRO_IDENTI, m_otherFlexBalance);
        // The list is synced only when the product is still among the order's items after the
        // dialog.
        if (m_engine.findItem(row.ITP_PRO_IDENTI))
            m_engine.SyncListWithItems();
    });
    m_flexMark.clear();
    afterItemsChanged(row.ITP_PRO_IDENTI);
}

void TfrmCadPedido::ExportarProdutos()
{
    // The library writes the file only by a product-file layout.
    if (lblExportarProdutos->isHidden())
        return;
    leaveItemGrid();
    cancelProductPending();
    QSqlDatabase &db = m_dm.connection();
    FtpSettings server;
    QString ownFolder;
    // The FTP settings and the installation folder are read first. If reading them fails, the
    // export stops before any filter is changed.
    if (!attempt([&] {
            server = readFtpSettings(db);
            QSqlQuery q = Sql::exec(db, QStringLiteral("SELECT SIS_CODACE, SIS_CODIGO FROM TPD_SISTEM"));
            if (q.next())
                ownFolder = InstallationFolder(q.value(0).toString(), q.value(1).toInt());
        }))
        return;
    // The server first: when it does not answer (the test says so) nothing
    // is changed.
    if (!m_dm.TestFtp(server.address, server.user, server.password))
        return;

    // The whole list goes out: every filter off, every supplier.
    attempt([this] {
        if (m_engine.PromotionFilterOn)
            m_engine.SwitchPromotionFilter();
        if (m_engine.LaunchFilterOn)
            m_engine.SwitchLaunchFilter();
        if (m_similarOn) {
            m_similarOn = false;
            m_engine.SetSimilarFilter(std::nullopt);
            lblFiltroSimilar->setText(OrderFooter::similarCaption());
        }
        if (cbxCampoFiltro->currentIndex() > 0 || !cbxCampoFiltro->isEnabled()) {
            cbxCampoFiltro->setCurrentIndex(0);
            cbxCampoFiltro->setEnabled(true);
            m_engine.SetOptionFilter(std::nullopt);
        }
        // An order bound to one supplier keeps it.
        if (cbxFornec->isEnabled() && cbxFornec->currentIndex() > 0) {
            cbxFornec->setCurrentIndex(0);
            m_engine.SetSupplierFilter(0);
        }
        if (m_listIsSearchResult) {
            m_listIsSearchResult = false;
            m_engine.ReloadProductList();
            m_engine.SyncListWithItems();
        }
    });
    showFilterButtons();

    ProductFileExport::Header header;
    // The file's header comes from the order's term code, unit code and client description,
    // stamped with the current time.
    header.termCode = m_engine.qryPedido.PED_CPG_CODEXT;
    header.unitCode = m_engine.qryPedido.PED_UNI_CODEXT;
    header.storeWord = ProductFileExport::storeWord(m_engine.qryPedido.PED_CLI_DESCRI);
    header.start = Clock::now();

    // The grid is not repainted while the list is walked, and nothing on
    // the screen takes input.
    grdProdut->setUpdatesEnabled(false);
    pnlConteudo->setEnabled(false);
    const QString step = QStringLiteral("Calculando valores. Aguarde, este processo pode demorar alguns minutos...");
    // Every row of the list, with its values worked out, is gathered now; progress is reported as
    // done out of total.
    const QList<OrderItem> rows = m_engine.ShowWholeList([&](int done, int total) { m_ui.progress(step, done, total); });

    ProductFileExport::Run run;
    run.db = db;
    run.ui = &m_ui;
    run.programDir = m_dm.programDir();
    run.ownFolder = ownFolder;
    run.allowPlainFtp = m_dm.allowsPlainFtp();
    // The file is written by the external Leiautex module. Whatever it throws becomes a VeskError,
    // and the database connection is reopened if the module left it closed, on failure as on
    // success.
    run.writeFile = [this] {
        QSqlDatabase &connection = m_dm.connection();
        const QVariantList params{m_dm.global().UserId, QStringLiteral("7"), QStringLiteral("1"), 0};
        ExternalModules::CallResult call;
        try {
            call = ExternalModules::ShowFrmLeiautex(m_dm.programDir(), qApp, &connection, params);
        } catch (...) {
            if (!connection.isOpen())
                connection.open();
            throw VeskError(QStringLiteral("Erro na DLL Leiautex."));
        }
        if (!connection.isOpen())
            connection.open();
        return call.output;
    };
    const ProductFileExport::Outcome outcome = ProductFileExport::Export(run, header, rows);

    pnlConteudo->setEnabled(true);
    grdProdut->setUpdatesEnabled(true);
    // Once a send has been tried, whether it worked or failed, the screen closes with Cancel. Any
    // other outcome returns to the list from its top.
    if (outcome == ProductFileExport::Outcome::Sent || outcome == ProductFileExport::Outcome::SendFailed) {
        reject();
        return;
    }
    showProductsFromTop();
    refreshHint();
    activeGrid()->setFocus();
}

void TfrmCadPedido::showFilterButtons()
{
    m_search->showFilterButtons(m_engine.PromotionFilterOn, m_engine.LaunchFilterOn);
}

void TfrmCadPedido::showProductsFromTop()
{
    m_products->reload();
    grdProdut->goToFirst(ColQuantity);
    refreshCount();
}

void TfrmCadPedido::showFilteredList()
{
    // After a filter switched: the buttons, the list from its first row, the count.
    showFilterButtons();
    showProductsFromTop();
}

void TfrmCadPedido::Filtro()
{
    cancelProductPending();
    attempt([this] { m_engine.SwitchPromotionFilter(); });
    // The promotion switch and the launch switch both end with the buttons and the list refreshed,
    // even when the switch failed. Only the promotion switch also moves focus, and only on the
    // typing tab.
    showFilteredList();
    if (typingTabActive())
        grdProdut->setFocus();
}

void TfrmCadPedido::Lancamento()
{
    cancelProductPending();
    attempt([this] { m_engine.SwitchLaunchFilter(); });
    showFilteredList();
}

void TfrmCadPedido::CompraFaltas()
{
    // An item being inserted or edited is discarded before the shortages are imported into the
    // order.
    if (m_items->inserting || m_items->pendingRow())
        cancelItemEdit();
    attempt([this] { m_engine.BuyShortages(); }, QStringLiteral("Erro ao importar as faltas: "));
    m_items->reload();
    afterItemsChanged(0);
}

void TfrmCadPedido::SeparaInativos()
{
    if (m_items->inserting || m_items->pendingRow())
        cancelItemEdit();
    const auto &items = m_engine.qryItePed;
    // Both "S" (inactive) and "A" items must be present; items with any other value count as
    // neither. For example, an order whose items are all "S" gets the second warning and is not
    // split.
    const bool anyInactive = std::any_of(items.begin(), items.end(), [](const OrderItem &i) { return i.ITP_SITPRO == QLatin1String("S"); });
    const bool anyAvailable = std::any_of(items.begin(), items.end(), [](const OrderItem &i) { return i.ITP_SITPRO == QLatin1String("A"); });
    if (!anyInactive) {
        m_ui.warning(QStringLiteral("Não existe nenhum item inativo no pedido"));
        return;
    }
    if (!anyAvailable) {
        m_ui.warning(QStringLiteral("Todos os itens estão inativos. Tente alterar a unidade, tipo de pedido ou condição de "
                                    "pagamento para faturar estes itens."));
        return;
    }
    ShowItemTab();
    QStringList created;
    // SplitInactiveItems returns the numbers of the orders it created. Only the first is announced
    // and queued in m_nextOrders, to be opened after the current order.
    attempt([&] { created = m_engine.SplitInactiveItems(true, false); },
            QStringLiteral("Não foi possível separar os itens inativos ("), QStringLiteral(")"));
    m_items->reload();
    afterItemsChanged(0);
    if (!created.isEmpty()) {
        const QString number = created.first();
        m_ui.warning(QStringLiteral("Os itens inativos foram separados para o pedido ") + number + u'.' + u'\n'
                         + QStringLiteral("Ao final do pedido atual você ")
                         + QStringLiteral("será direcionado a esse novo pedido para tentar faturar os ")
                         + QStringLiteral("itens separados."),
                     QStringLiteral("Separação de inativos"));
        m_nextOrders << number;
    }
}

void TfrmCadPedido::kitTick()
{
    // Polled by tmrKit; it does nothing until the presenter says the kit choice is due.
    if (!m_presenter.kitChoiceDue())
        return;
    tmrKit->stop();
    if (!OrderEntrySeams::chooseKit) {
        // Without a registered kit chooser the reapply flag is cleared, so the choice is not asked
        // for again, and the screen stays open.
        m_engine.kits().setReapply(false);
        m_ui.warning(kNotAvailable);
        return;
    }
    bool chosen = false;
    attempt([&] { chosen = OrderEntrySeams::chooseKit(this, m_engine); });
    // A cancelled choice, or one that failed, hides the kit label and closes the order screen with
    // Cancel.
    if (!chosen) {
        pnlPedido->lblKitPrePedido->hide();
        reject();
        return;
    }
    ShowItemTab();
    refreshMinimum();
    // The kit label shows the kit's text; the second argument says whether the order now carries a
    // kit.
    pnlPedido->showKit(m_presenter.kitText(QStringLiteral("Kit utilizado no pedido: ")), m_engine.qryPedido.PED_KCB_IDENTI > 0);
    refreshHeader();
    m_items->reload();
    grdItePed->goToFirst(ColQuantity);
    afterItemsChanged(0);
}

} // namespace vesk

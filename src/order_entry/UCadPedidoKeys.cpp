// The order screen's keys and clicks, and the typing of quantities and
// codes in its two grids.
#include "UCadPedido.h"

#include "OrderDiagnostics.h"
#include "OrderFooter.h"
#include "OrderGrids.h"
#include "OrderHeaderPanel.h"
#include "UCadFlex.h"
#include "UPesqCpgMet.h"
#include "common/Clock.h"
#include "common/FailureLog.h"
#include "common/Interaction.h"
#include "common/VeskError.h"
#include "orders/UDmPedido.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace vesk {

namespace {

bool isDigitKey(const QKeyEvent *key)
{
    // Only a single typed character that is a digit counts, and only with neither Ctrl nor Alt
    // held; Shift is not tested, so only the character the key produced matters.
    return key->text().size() == 1 && key->text().at(0).isDigit() && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}

// Unlike isDigitKey, which accepts any Unicode digit, this accepts only the ASCII letters a–z and
// A–Z, so accented letters return false; Ctrl and Alt rule it out in the same way.
bool isLetterKey(const QKeyEvent *key)
{
    if (key->text().size() != 1 || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    const QChar c = key->text().at(0);
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

} // namespace

// ---------------------------------------------------------------- keys and clicks

bool TfrmCadPedido::eventFilter(QObject *watched, QEvent *event)
{
    // Until the form is prepared, or once it has aborted, every event goes straight to the base
    // filter, so no click or key reaches the handlers below.
    if (m_aborted || !m_prepared)
        return TfrmBase::eventFilter(watched, event);
    // Clicks act on release. A release on a widget that runs an action is consumed. A release on a
    // disabled widget or on any unlisted widget returns false here, so it never reaches
    // TfrmBase::eventFilter.
    if (event->type() == QEvent::MouseButtonRelease && watched->isWidgetType()) {
        auto *w = static_cast<QWidget *>(watched);
        if (!w->isEnabled())
            return false;
        // The header panel is asked first, so if it claims a widget, that widget opens the header
        // dialog even if it is also one of the labels below.
        if (pnlPedido->opensHeaderDialog(w))
            CadPedido2();
        else if (w == lblObsNot)
            ObsNot();
        else if (w == lblImgPro)
            ImgPro();
        else if (w == lblFiltroSimilar)
            FiltroSimilar();
        else if (w == lblMsgPainel)
            MsgPainel();
        else if (w == lblFlex)
            Flex();
        else if (w == lblExportarProdutos)
            ExportarProdutos();
        else if (w == lblCompraFaltas)
            CompraFaltas();
        else if (w == lbl1)
            SeparaInativos();
        else
            return false;
        return true;
    }
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        auto *target = static_cast<QWidget *>(watched);
        QWidget *focus = QApplication::focusWidget();
        // Once per key, where it starts, and only inside this window.
        QWidget *modal = QApplication::activeModalWidget();
        // The filter can see the same key on several widgets in this window. Dispatching only when
        // the key's target is the focus widget (or the focus is outside this window) handles it
        // once. A modal window other than this one blocks it entirely.
        if ((target == this || isAncestorOf(target)) && isVisible() && (!focus || focus == target || !isAncestorOf(focus))
            && (!modal || modal == this)) {
            // Only keys that dispatchKey reports as handled are consumed; all others still go
            // through the base filter.
            if (dispatchKey(target, static_cast<QKeyEvent *>(event)))
                return true;
        }
    }
    return TfrmBase::eventFilter(watched, event);
}

bool TfrmCadPedido::dispatchKey(QWidget *target, QKeyEvent *key)
{
    const int k = key->key();
    // Only Ctrl, Alt and Shift are kept, so other modifiers such as the keypad flag do not spoil
    // comparisons like mods == Qt::NoModifier below.
    const Qt::KeyboardModifiers mods = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    const bool isFunctionKey = k >= Qt::Key_F1 && k <= Qt::Key_F12;
    // A sent order is only looked at.
    if (status() == QLatin1String("3")) {
        // In status "3" every function key is swallowed, and in either grid only Esc, the arrows
        // and the page keys get through; keys elsewhere behave as usual.
        if (isFunctionKey)
            return true;
        if ((target == grdItePed || target == grdProdut) && k != Qt::Key_Escape && k != Qt::Key_Up && k != Qt::Key_Down
            && k != Qt::Key_PageUp && k != Qt::Key_PageDown && k != Qt::Key_Left && k != Qt::Key_Right)
            return true;
        return false;
    }
    if (isFunctionKey) {
        switch (k) {
        case Qt::Key_F3:
            // Ctrl together with Alt or Shift opens the diagnostics window modally, over an
            // EngineDiagnostics built on the stack around m_engine. Plain F3 leaves the typing tab
            // for the item tab. F3 is consumed either way.
            if ((mods & Qt::ControlModifier) && (mods & (Qt::AltModifier | Qt::ShiftModifier))) {
                EngineDiagnostics diagnostics(m_engine);
                TfrmPesqCpgMet window(diagnostics, this);
                window.exec();
            } else if (typingTabActive()) {
                ShowItemTab();
            }
            return true;
        case Qt::Key_F4:
            // Alt+F4 is consumed with no action. Plain F4 opens the typing tab, unless the order
            // is locked or that tab is already active.
            if (mods & Qt::AltModifier)
                return true;
            if (!locked() && !typingTabActive())
                ShowTypingTab();
            return true;
        case Qt::Key_F5:
            CadPedido2();
            return true;
        case Qt::Key_F6:
            ObsNot();
            return true;
        case Qt::Key_F2:
            // F2, F7, F9 and F12 act only when their button or label is usable, and are consumed
            // even when they do nothing.
            if (btnFiltro->isEnabled() && !btnFiltro->isHidden())
                Filtro();
            return true;
        case Qt::Key_F7:
            if (lblImgPro->isEnabled())
                ImgPro();
            return true;
        case Qt::Key_F8:
            // F8 also needs text in lblFiltroSimilar; being visible is not enough.
            if (typingTabActive() && !lblFiltroSimilar->text().trimmed().isEmpty())
                FiltroSimilar();
            return true;
        case Qt::Key_F9:
            if (!lblMsgPainel->isHidden())
                MsgPainel();
            return true;
        case Qt::Key_F11:
            // Ctrl+F11 exports whether or not the flex label is shown.
            if (mods & Qt::ControlModifier)
                ExportarProdutos();
            else if (!lblFlex->isHidden())
                Flex();
            else
                // The label hides when the row has no flex: the key still
                // answers, so that it is not taken for a dead key.
                m_ui.warning(TfrmCadFlex::NotAvailableMessage());
            return true;
        case Qt::Key_F12:
            // Shift+F12 still closes the order; only Ctrl or Alt stop it.
            if (!(mods & (Qt::ControlModifier | Qt::AltModifier)) && btnFechaPedido->isEnabled() && !btnFechaPedido->isHidden())
                FechaPedido();
            return true;
        default:
            // F1, F10 and any function key not listed are left unhandled outside status "3".
            return false;
        }
    }
    // Down with no modifier on a closed combo box opens its list instead of changing the
    // selection. Once the list is open, the key is left to the popup.
    if (auto *combo = qobject_cast<QComboBox *>(target); combo && k == Qt::Key_Down && mods == Qt::NoModifier
                                                          && !combo->view()->isVisible()) {
        combo->showPopup();
        return true;
    }
    // Other keys go to the handler for the widget that received them; keys on any other widget
    // keep their default behaviour.
    if (target == grdProdut)
        return productGridKey(key);
    if (target == grdItePed)
        return itemGridKey(key);
    if (target == edtProcur)
        return searchBoxKey(key);
    return false;
}

// Returning false lets the line edit type the key; returning true discards it.
bool TfrmCadPedido::searchBoxKey(QKeyEvent *key)
{
    const int k = key->key();
    // Enter sends the focus to the product grid and is not passed to the edit.
    if (k == Qt::Key_Return || k == Qt::Key_Enter) {
        grdProdut->setFocus();
        return true;
    }
    const QString text = key->text();
    // Keys that type nothing (arrows, Home, End, Delete) and the ones that
    // move or close (Tab, Esc) keep their usual effect.
    if (text.isEmpty() || k == Qt::Key_Delete || k == Qt::Key_Tab || k == Qt::Key_Backtab || k == Qt::Key_Escape)
        return false;
    const QChar c = text.at(0);
    // Character codes 8 and 22, space, hyphen, dot, digits and ASCII letters are typed normally.
    if (c == QChar(8) || c == QChar(22) || c == u' ' || c == u'-' || c == u'.' || c.isDigit()
        || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'))
        return false;
    // Paste, select-all and copy shortcuts must pass. Their text is a control character, which
    // would otherwise fall to the final return and be swallowed.
    if (key->matches(QKeySequence::Paste) || key->matches(QKeySequence::SelectAll) || key->matches(QKeySequence::Copy))
        return false;
    return true; // every other character is swallowed
}

bool TfrmCadPedido::productGridKey(QKeyEvent *key)
{
    const int k = key->key();
    const QModelIndex current = grdProdut->currentIndex();
    // A digit adds to a pending quantity in the current row's quantity column; it is not saved
    // until Enter or a row change. On no row or on a read-only list, the digit is swallowed.
    if (isDigitKey(key)) {
        if (!current.isValid() || m_products->readOnly())
            return true;
        // Typing on a different row from the pending one starts the digits afresh. m_typed.digit
        // returns the text that is then shown as pending.
        if (m_products->pendingRow() && *m_products->pendingRow() != current.row())
            m_typed.clear();
        m_products->setPending(current.row(), ColQuantity, m_typed.digit(key->text().at(0)));
        return true;
    }
    if (isLetterKey(key)) {
        // A letter abandons any pending quantity and is added, in upper case, to the search text.
        cancelProductPending();
        QString text = edtProcur->text();
        // If the last keystroke is more than 10 seconds old, the search restarts with this letter.
        // For example, "AB", a pause of 12 s, then "c" gives "C". m_lastKeystroke is only read
        // here.
        if (m_lastKeystroke.isValid() && m_lastKeystroke.msecsTo(Clock::now()) > 10000)
            text.clear();
        edtProcur->setText(text + key->text().toUpper());
        return true;
    }
    // Enter saves a pending quantity and clears the search, then moves one row down in the
    // quantity column even when nothing was pending. current was taken before the save.
    if (k == Qt::Key_Return || k == Qt::Key_Enter) {
        if (m_products->pendingRow()) {
            saveProductPending();
            edtProcur->clear();
        }
        if (current.isValid())
            grdProdut->goTo(current.row() + 1, ColQuantity);
        return true;
    }
    // With no digits pending, Backspace shortens the search text; on empty text, chop changes
    // nothing.
    if (k == Qt::Key_Backspace) {
        if (m_products->pendingRow()) {
            // The cell being typed loses its last digit.
            const QString digits = m_typed.backspace();
            // Removing the last digit drops the pending state altogether instead of leaving an
            // empty pending cell.
            if (digits.isEmpty())
                cancelProductPending();
            else
                m_products->setPending(*m_products->pendingRow(), ColQuantity, digits);
            return true;
        }
        QString text = edtProcur->text();
        text.chop(1);
        edtProcur->setText(text);
        return true;
    }
    if (k == Qt::Key_Delete) {
        cancelProductPending();
        if (!current.isValid() || m_products->readOnly())
            return true;
        const int row = current.row();
        // Delete sets the list quantity to zero through the engine. A row already at zero is left
        // alone, so nothing is refreshed for it.
        if (m_products->shown(row).ITP_QTDPED == 0)
            return true;
        attempt([&] { m_engine.SetListQuantity(m_products->listIndex(row), 0); });
        m_products->rowChanged(row);
        afterItemsChanged(0);
        return true;
    }
    // Esc with nothing pending is not consumed: it is also excluded from the control-character
    // rule below, so it returns false.
    if (k == Qt::Key_Escape && m_products->pendingRow()) {
        cancelProductPending();
        return true;
    }
    const QString text = key->text();
    // Any other key that types a control character (such as a Ctrl combination) clears the digits
    // and the search and is consumed. Tab and Backtab keep their usual effect.
    if (!text.isEmpty() && text.at(0).unicode() < 32 && k != Qt::Key_Escape && k != Qt::Key_Tab && k != Qt::Key_Backtab) {
        m_typed.clear();
        edtProcur->clear();
        return true;
    }
    return false;
}

bool TfrmCadPedido::itemGridKey(QKeyEvent *key)
{
    const int k = key->key();
    const QModelIndex current = grdItePed->currentIndex();
    // newRow: the current row is the one being inserted; editing: an insertion is open or a cell
    // is pending.
    const bool newRow = current.isValid() && m_items->isNewRow(current.row());
    const bool editing = m_items->inserting || m_items->pendingRow().has_value();
    // Insert and Delete are consumed even while editing, but they act only when no edit is open,
    // so neither can start over an open edit.
    if (k == Qt::Key_Insert) {
        if (!editing)
            startItemInsert();
        return true;
    }
    if (k == Qt::Key_Delete) {
        if (!editing)
            deleteCurrentItem();
        return true;
    }
    if (k == Qt::Key_Escape) {
        // Esc is consumed only when there is an edit to cancel.
        if (editing) {
            cancelItemEdit();
            return true;
        }
        return false;
    }
    // Up on an empty new row (nothing typed, and the engine's edited item has no code) abandons
    // the insertion instead of moving. Once a code exists, Up moves as usual.
    if (k == Qt::Key_Up && newRow && m_codeTyped.trimmed().isEmpty()
        && (!m_engine.editedItem() || m_engine.editedItem()->ITP_PRO_CODEXT.trimmed().isEmpty())) {
        cancelItemEdit();
        return true;
    }
    if (k == Qt::Key_Return || k == Qt::Key_Enter) {
        if (!current.isValid())
            return true;
        // Enter in the new row's code column hands the code to the engine. The typed text and the
        // pending cell are cleared first, so they are gone whatever the outcome.
        if (current.column() == ColCode && newRow) {
            const QString code = m_codeTyped.trimmed();
            m_codeTyped.clear();
            m_items->clearPending();
            bool ok = false;
            attempt([&] { ok = m_engine.SetItemCode(code); });
            if (ok) {
                m_items->rowChanged(current.row());
                grdItePed->goTo(current.row(), ColQuantity);
            } else {
                // Cancelled by the engine, or moved to the product's item. A
                // code the engine could not price is said, or a mistyped
                // code would vanish without a word.
                if (!m_engine.codeRefusal().isEmpty())
                    m_ui.warning(m_engine.codeRefusal());
                // The grid stays in insert mode only if the engine still has an item open. After
                // the reload, the cursor goes to the row of the product the engine located, or to
                // the last row if that row is missing or goTo fails.
                m_items->inserting = m_engine.editedItem() != nullptr;
                m_items->reload();
                const int row = m_items->rowOfProduct(m_engine.locatedProduct());
                if (row < 0 || !grdItePed->goTo(row, ColQuantity))
                    grdItePed->goToLast(ColQuantity);
            }
            refreshHint();
            return true;
        }
        if (current.column() == ColQuantity) {
            // The product is read before saving, because the save reloads the grid and the
            // product's row can change.
            const int product = m_items->item(current.row()) ? m_items->item(current.row())->ITP_PRO_IDENTI : 0;
            if (!editing) {
                // Nothing typed: Enter only moves down.
                grdItePed->goTo(current.row() + 1, ColQuantity);
                return true;
            }
            // After a successful save, the cursor goes to the row below the product's row. For
            // example, if the product is now on row 4, it goes to row 5, or back to row 4 when
            // there is no row 5. If the product is no longer listed, the old row index is used.
            if (saveItemPending()) {
                const int row = m_items->rowOfProduct(product);
                const int next = row >= 0 ? row + 1 : current.row();
                if (!grdItePed->goTo(next, ColQuantity) && row >= 0)
                    grdItePed->goTo(row, ColQuantity);
            }
            return true;
        }
        // Enter in any other column is consumed with no action.
        return true;
    }
    if (m_items->readOnly())
        return isDigitKey(key) || isLetterKey(key);
    // The kit's mandatory products keep the kit's quantities.
    const QString typedText = key->text();
    // On an existing row of a kit's mandatory product, a printable key or Backspace without Ctrl
    // or Alt beeps and shows the error, in any column. Backspace is tested by key because its text
    // is not printable.
    if (current.isValid() && !newRow && !typedText.isEmpty() && (typedText.at(0).isPrint() || k == Qt::Key_Backspace)
        && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && mandatoryKitItem(current.row())) {
        QApplication::beep();
        m_ui.error(QStringLiteral("Atenção, alteração de quantidade não permitida !"));
        return true;
    }
    if (current.isValid() && current.column() == ColCode && newRow) {
        // Letters and digits build the code in upper case, shown as pending. Any other key in this
        // column returns false and gets default handling.
        if (isDigitKey(key) || isLetterKey(key)) {
            m_codeTyped += key->text().toUpper();
            m_items->setPending(current.row(), ColCode, m_codeTyped);
            return true;
        }
        if (k == Qt::Key_Backspace) {
            m_codeTyped.chop(1);
            m_items->setPending(current.row(), ColCode, m_codeTyped);
            return true;
        }
        return false;
    }
    // A digit in the quantity column works as on the product grid: moving to another row restarts
    // the digits.
    if (isDigitKey(key) && current.isValid() && current.column() == ColQuantity) {
        if (m_items->pendingRow() && *m_items->pendingRow() != current.row())
            m_typed.clear();
        m_items->setPending(current.row(), ColQuantity, m_typed.digit(key->text().at(0)));
        return true;
    }
    if (k == Qt::Key_Backspace && m_items->pendingRow()) {
        // Unlike the product grid, the pending cell stays even when Backspace empties it. An empty
        // text later saves as 0.
        m_items->setPending(*m_items->pendingRow(), ColQuantity, m_typed.backspace());
        return true;
    }
    const QString text = key->text();
    // The characters . , / * - + keep the digits typed so far, and any other typed character
    // clears them. Letters outside the code column are swallowed, and everything else passes
    // through.
    if (!text.isEmpty() && !QStringLiteral(".,/*-+").contains(text.at(0)))
        m_typed.clear();
    return isLetterKey(key);
}

// ---------------------------------------------------------------- typing quantities

bool TfrmCadPedido::mandatoryKitItem(int row) const
{
    const OrderItem *item = m_items->item(row);
    // A row with no item never counts as a mandatory kit item.
    return item && m_presenter.quantityFixedByKit(item->ITP_PRO_IDENTI);
}

void TfrmCadPedido::saveProductPending()
{
    const std::optional<int> row = m_products->pendingRow();
    if (!row)
        return;
    // Pending state is cleared before the engine call, so it is gone even if the call fails. Text
    // that does not parse becomes 0.0, which sets the quantity to zero.
    const double quantity = m_products->pendingText().toDouble();
    m_products->clearPending();
    m_typed.clear();
    const int index = m_products->listIndex(*row);
    // A row without a list index drops the typed quantity without calling the engine.
    if (index < 0)
        return;
    int product = 0;
    attempt([&] {
        product = m_products->shown(*row).ITP_PRO_IDENTI;
        m_engine.SetListQuantity(index, quantity);
    });
    // The flex mark is cleared after every save attempt, whatever attempt reported.
    m_flexMark.clear();
    m_products->rowChanged(*row);
    afterItemsChanged(product);
}

void TfrmCadPedido::cancelProductPending()
{
    m_typed.clear();
    m_products->clearPending();
}

bool TfrmCadPedido::saveItemPending()
{
    // Returns true only when the engine posted the item. With no pending cell but an insertion
    // open, the last row is taken as the inserted one.
    const std::optional<int> row = m_items->pendingRow();
    const bool inserting = m_items->inserting;
    if (!row && !inserting)
        return false;
    const int r = row ? *row : m_items->rowCount() - 1;
    const OrderItem *item = m_items->item(r);
    if (!item)
        return false;
    const int product = item->ITP_PRO_IDENTI;
    // The pending text is used only when it sits in the quantity column; otherwise (for example, a
    // pending code or a bare insertion), the item's current quantity is posted.
    const double quantity = row && m_items->pendingColumn() == ColQuantity ? m_items->pendingText().toDouble() : item->ITP_QTDPED;
    m_items->clearPending();
    m_typed.clear();
    bool ok = false;
    try {
        // An existing row must first be opened by product. If the engine refuses, this returns at
        // once, before insert mode is reset and the grid reloaded below.
        if (!m_items->isNewRow(r) && !m_engine.EditItem(product))
            return false;
        if (m_engine.SetItemQuantity(quantity))
            ok = m_engine.PostItem();
        // If setting the quantity or posting fails, the open engine item is cancelled so that none
        // is left open.
        if (!ok && m_engine.editedItem())
            m_engine.CancelItem();
    } catch (const VeskError &e) {
        // A VeskError also cancels any open item and is reported, and ok stays false.
        if (m_engine.editedItem())
            m_engine.CancelItem();
        showError(QString(), FailureLog::shown(e));
    }
    // Past the try block, insert mode ends and both the grid and the totals refresh, whether or
    // not the post succeeded.
    m_items->inserting = false;
    m_items->reload();
    afterItemsChanged(product);
    return ok;
}

void TfrmCadPedido::cancelItemEdit()
{
    m_typed.clear();
    m_codeTyped.clear();
    if (m_engine.editedItem())
        m_engine.CancelItem();
    const bool wasInserting = m_items->inserting;
    m_items->inserting = false;
    m_items->reload();
    // After an abandoned insertion, the cursor goes to the last row's quantity column.
    if (wasInserting)
        grdItePed->goToLast(ColQuantity);
    refreshHint();
}

void TfrmCadPedido::leaveItemGrid()
{
    // A pending item with a code and a positive quantity is kept.
    if (m_items->pendingRow() && m_items->pendingColumn() == ColQuantity && m_items->pendingText().toDouble() > 0) {
        const OrderItem *item = m_items->item(*m_items->pendingRow());
        if (item && !item->ITP_PRO_CODEXT.trimmed().isEmpty()) {
            saveItemPending();
            return;
        }
    }
    if (m_items->inserting || m_items->pendingRow())
        cancelItemEdit();
}

void TfrmCadPedido::startItemInsert()
{
    if (m_items->readOnly())
        return;
    bool ok = false;
    // The grid enters insert mode only after the engine accepts InsertItem. The cursor then goes
    // to the last row's code column.
    attempt([&] { ok = m_engine.InsertItem(); });
    if (!ok)
        return;
    m_codeTyped.clear();
    m_items->inserting = true;
    m_items->reload();
    grdItePed->goToLast(ColCode);
    refreshHint();
}

void TfrmCadPedido::deleteCurrentItem()
{
    const QModelIndex current = grdItePed->currentIndex();
    const OrderItem *item = current.isValid() ? m_items->item(current.row()) : nullptr;
    if (!item || m_items->readOnly())
        return;
    const int product = item->ITP_PRO_IDENTI;
    attempt([&] { m_engine.DeleteItem(product); });
    m_items->reload();
    // The cursor keeps its row index, clamped to the new last row. Deleting index 7 of 8 rows
    // lands on index 6. An empty list passes -1.
    grdItePed->goTo(qMin(current.row(), m_items->rowCount() - 1), ColQuantity);
    afterItemsChanged(0);
}

void TfrmCadPedido::afterItemsChanged(int focusProduct)
{
    // focusProduct is taken but not used; only the active tab's grid is reloaded.
    Q_UNUSED(focusProduct);
    if (typingTabActive()) {
        const QModelIndex current = grdItePed->currentIndex();
        m_items->reload();
        // The item grid's cursor is restored by index, so after rows move it may sit on a
        // different item.
        if (current.isValid() && current.row() < m_items->rowCount())
            grdItePed->setCurrentIndex(current);
    } else {
        // The product list holds the same quantities.
        m_products->reload();
    }
    // Totals, minimum, state, count and hint are then refreshed, in that order, for either tab.
    refreshTotals();
    refreshMinimum();
    RefreshState();
    refreshCount();
    refreshHint();
}

void TfrmCadPedido::onProductRowChanged()
{
    // Moving to another row saves what was typed on the row left.
    const QModelIndex current = grdProdut->currentIndex();
    // Leaving a row with a pending quantity saves it. Staying on the same row (for example, when
    // only the column changes) keeps the digits pending.
    if (m_products->pendingRow() && current.isValid() && *m_products->pendingRow() != current.row())
        saveProductPending();
    if (current.isValid() && current.column() != ColQuantity) {
        // The move back to the quantity column is deferred with a zero-delay timer so the current
        // change finishes first. The column is checked again because the cursor may have moved by
        // then.
        QTimer::singleShot(0, this, [this] {
            const QModelIndex c = grdProdut->currentIndex();
            if (c.isValid() && c.column() != ColQuantity)
                grdProdut->goTo(c.row(), ColQuantity);
        });
    }
    refreshCount();
    refreshHint();
}

void TfrmCadPedido::onItemRowChanged()
{
    const QModelIndex current = grdItePed->currentIndex();
    // Only a pending quantity is saved on a row change; a pending code is left as it is.
    if (m_items->pendingRow() && current.isValid() && *m_items->pendingRow() != current.row()
        && m_items->pendingColumn() == ColQuantity)
        saveItemPending();
    if (current.isValid()) {
        const OrderItem *item = m_items->item(current.row());
        // The cursor is sent to the code column for a row with no item, or for a new row still
        // without a code; otherwise it goes to the quantity column.
        const bool wantsCode = !item || (m_items->isNewRow(current.row()) && item->ITP_PRO_CODEXT.trimmed().isEmpty());
        const int column = wantsCode ? int(ColCode) : int(ColQuantity);
        if (current.column() != column) {
            QTimer::singleShot(0, this, [this, column] {
                const QModelIndex c = grdItePed->currentIndex();
                if (c.isValid() && c.column() != column)
                    grdItePed->goTo(c.row(), column);
            });
        }
    }
    refreshCount();
    refreshHint();
}

void TfrmCadPedido::reopenIfClosed()
{
    // Only an order in status "2" is reopened. A failure is shown with the message text around it,
    // and the grids are reloaded and moved to their first rows either way.
    if (status() != QLatin1String("2"))
        return;
    attempt([this] { m_engine.OpenOrder(m_number, true); }, QStringLiteral("Erro ao reabrir o pedido. ("), QStringLiteral(")"));
    m_items->reload();
    m_products->reload();
    putGridsOnFirstRow();
    RefreshState();
}

void TfrmCadPedido::putGridsOnFirstRow()
{
    // Both grids go to their first row's quantity column.
    grdItePed->goToFirst(ColQuantity);
    grdProdut->goToFirst(ColQuantity);
}

} // namespace vesk

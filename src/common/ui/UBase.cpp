/*
 * TfrmBase is a dialog with one full-size content panel for derived screens and an
 * application-wide key filter. The filter keeps only key presses and releases that start inside
 * this visible screen and passes them to keyPress or keyRelease. Those apply the Enter, F2,
 * upper-case and arrow rules; a true result swallows the key. Closing through closeEvent or done
 * first runs guardUnsavedChanges against the DataSet from setGuardedDataSet and reports through
 * ui(). The m_guarded flag limits that question to once per showing. The caption gets the object
 * name on the first show only.
 */
#include "UBase.h"

#include "DataSet.h"
#include "MessageBoxInteraction.h"
#include "TableColumn.h"
#include "WindowPlacement.h"
#include "common/FailureLog.h"
#include "common/VeskError.h"

#include <QAbstractButton>
#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTextBlock>
#include <QTextEdit>
#include <QVBoxLayout>

namespace vesk {

namespace {

// Dynamic property set by markBound and read by isBound, so any widget can carry the mark without
// subclassing.
const char *const kBoundProperty = "veskBound";

// The grid a widget belongs to (the grid itself or one of its cell editors).
QAbstractItemView *gridOf(QWidget *w, QWidget **editor)
{
    *editor = nullptr;
    // Walks up from w to its window. When the grid is an ancestor, the editor is the ancestor of w
    // that is a direct child of the viewport, where cell editors live. When w is the grid itself,
    // no editor is reported.
    for (QWidget *p = w; p; p = p->parentWidget()) {
        if (auto *view = qobject_cast<QAbstractItemView *>(p)) {
            if (p != w) {
                QWidget *e = w;
                while (e && e->parentWidget() != view->viewport())
                    e = e->parentWidget();
                *editor = e;
            }
            return view;
        }
        // Stops at the window boundary, so a grid in an enclosing window is never taken for this
        // widget's grid.
        if (p->isWindow())
            break;
    }
    return nullptr;
}

// Only table views can hide columns here; any other view reports every column as shown.
bool columnHidden(QAbstractItemView *view, int column)
{
    if (auto *table = qobject_cast<QTableView *>(view))
        return table->isColumnHidden(column);
    return false;
}

void closeCellEditor(QAbstractItemView *view, QWidget *editor, bool commit)
{
    // Uses the delegate of the current cell. Committing before closing writes the edited value to
    // the model, and NoHint keeps the view from moving on by itself.
    QAbstractItemDelegate *delegate = view->itemDelegateForIndex(view->currentIndex());
    if (!delegate)
        return;
    if (commit)
        emit delegate->commitData(editor);
    emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
}

// True only for an editable memo whose cursor paragraph holds text; an empty paragraph or
// read-only memo gives false.
bool memoLineHasText(QWidget *w)
{
    if (auto *plain = qobject_cast<QPlainTextEdit *>(w))
        return !plain->isReadOnly() && !plain->textCursor().block().text().isEmpty();
    if (auto *rich = qobject_cast<QTextEdit *>(w))
        return !rich->isReadOnly() && !rich->textCursor().block().text().isEmpty();
    return false;
}

bool isMemo(QWidget *w)
{
    return qobject_cast<QPlainTextEdit *>(w) || qobject_cast<QTextEdit *>(w);
}

} // namespace

TfrmBase::TfrmBase(QWidget *parent)
    : QDialog(parent)
{
    // Zero margins let pnlConteudo fill the whole dialog.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    pnlConteudo = new QWidget(this);
    pnlConteudo->setObjectName(QStringLiteral("pnlConteudo"));
    layout->addWidget(pnlConteudo);
    // The filter sees every key event in the application; eventFilter narrows it to this screen.
    // The destructor removes it so no dead object stays installed.
    qApp->installEventFilter(this);
}

TfrmBase::~TfrmBase()
{
    qApp->removeEventFilter(this);
}

void TfrmBase::setGuardedDataSet(DataSet *data, QAbstractItemView *view)
{
    m_data = data;
    m_view = view;
}

Interaction &TfrmBase::ui() const
{
    // Without a set interaction, questions and messages go to the shared message-box
    // implementation.
    return m_ui ? *m_ui : MessageBoxInteraction::shared();
}

void TfrmBase::markBound(QWidget *editor)
{
    editor->setProperty(kBoundProperty, true);
}

bool TfrmBase::isBound(const QWidget *editor)
{
    return editor && editor->property(kBoundProperty).toBool();
}

QString TfrmBase::captionWithName(const QString &caption, const QString &name)
{
    // ("Configurações", "frmCadContro") gives "Configurações (frmCadContro)"; an empty name leaves
    // the caption unchanged.
    return name.isEmpty() ? caption : caption + QStringLiteral(" (") + name + u')';
}

bool TfrmBase::enterPressed(QWidget *)
{
    // The default handles nothing, so applyEnterRule decides.
    return false;
}

void TfrmBase::showEvent(QShowEvent *event)
{
    // Done only once; a second show would otherwise give "X (n) (n)".
    if (!m_captionDone) {
        m_captionDone = true;
        setWindowTitle(captionWithName(windowTitle(), objectName()));
    }
    // Cleared on every show, so the next close of this showing asks again.
    m_guarded = false;
    // Spontaneous shows come from the window system, such as a restore, and keep the current
    // position.
    if (!event->spontaneous())
        WindowPlacement::place(this);
    QDialog::showEvent(event);
}

void TfrmBase::guardUnsavedChanges()
{
    // Nothing to ask when this showing already asked, no data is guarded, or the data has no
    // changes.
    if (m_guarded || !m_data || !m_data->isModified())
        return;
    // Set before asking, so a close that reaches both closeEvent and done asks only once.
    m_guarded = true;
    // No discards the changes through cancel; Yes goes on to save.
    if (!ui().question(QStringLiteral("O registro foi modificado, deseja salvar as alterações?"), true)) {
        m_data->cancel();
        return;
    }
    try {
        m_data->post();
    } catch (const VeskError &e) {
        ui().error(FailureLog::shown(e));
        m_data->cancel();
    }
}

void TfrmBase::closeEvent(QCloseEvent *event)
{
    guardUnsavedChanges();
    // The event is never ignored here: the screen closes whether the changes were saved or
    // discarded.
    QDialog::closeEvent(event);
}

void TfrmBase::done(int result)
{
    guardUnsavedChanges();
    QDialog::done(result);
}

bool TfrmBase::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses and releases are examined; every other event goes on untouched.
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    if (!watched->isWidgetType())
        return false;
    auto *target = static_cast<QWidget *>(watched);
    // A key travels from the focus widget up to its parents; the rules apply
    // once, where it starts, and only inside this screen (a window of its
    // own or embedded in a tab of the main window).
    if (!contains(target) || !isVisible())
        return false;
    // A key sent to a parent after its focused child passed it on is skipped here, so each rule
    // runs once per key.
    if (QWidget *focus = QApplication::focusWidget(); focus && focus != target && contains(focus))
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    // True swallows the key before any widget sees it.
    return event->type() == QEvent::KeyPress ? keyPress(target, key) : keyRelease(target, key);
}

bool TfrmBase::contains(const QWidget *w) const
{
    return w == this || isAncestorOf(w);
}

void TfrmBase::keyPressEvent(QKeyEvent *event)
{
    // Embedded in a tab the screen is no dialog: Escape must not hide it.
    if (!isWindow()) {
        QWidget::keyPressEvent(event);
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TfrmBase::keyPress(QWidget *target, QKeyEvent *event)
{
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Ctrl+Enter skips both the screen's own handling and the Enter rule.
        if (event->modifiers() & Qt::ControlModifier) {
            moveToNextControl(target);
            return true;
        }
        if (enterPressed(target))
            return true;
        return applyEnterRule(target);
    }
    // Only a bare F2 counts; Shift+F2 and similar go to the widget.
    if (key == Qt::Key_F2 && event->modifiers() == Qt::NoModifier)
        return applyOpenListRule(target);
    // Every other key goes to the upper-case rule, which lets it through unless it re-sends it.
    return applyUpperCase(target, event);
}

bool TfrmBase::keyRelease(QWidget *target, QKeyEvent *event)
{
    // Acts on the release, so the press still reaches the widget normally.
    if ((event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) && event->modifiers() == Qt::NoModifier)
        return moveRecord(target, event->key());
    return false;
}

void TfrmBase::moveToNextControl(QWidget *from)
{
    QWidget *w = from;
    QWidget *editor = nullptr;
    // From a grid or one of its cell editors, the whole grid is left, not just the cell.
    if (QAbstractItemView *view = gridOf(from, &editor))
        w = view;
    QWidget *next = w->nextInFocusChain();
    // Follows the focus chain past widgets that take no Tab focus or are hidden, disabled or
    // outside this screen. Coming back round to w means no candidate, and focus stays put.
    while (next && next != w && (!(next->focusPolicy() & Qt::TabFocus) || !next->isVisible() || !next->isEnabled()
                                 || !contains(next)))
        next = next->nextInFocusChain();
    if (next && next != w)
        next->setFocus(Qt::TabFocusReason);
}

bool TfrmBase::applyEnterRule(QWidget *focus)
{
    QWidget *editor = nullptr;
    if (QAbstractItemView *view = gridOf(focus, &editor)) {
        const QModelIndex current = view->currentIndex();
        if (editor) {
            // Editing a row: Enter moves right to the next column that may
            // be edited; the key stays in the grid.
            closeCellEditor(view, editor, true);
            const QAbstractItemModel *model = view->model();
            // Example: editing column 1 of five where column 2 is read-only and column 3 hidden
            // moves to column 4. With no such column, the current cell stays and only the editor
            // closes.
            for (int c = current.column() + 1; model && c < model->columnCount(current.parent()); ++c) {
                const QModelIndex next = model->index(current.row(), c, current.parent());
                if ((model->flags(next) & Qt::ItemIsEditable) && !columnHidden(view, c)) {
                    view->setCurrentIndex(next);
                    break;
                }
            }
            // Returns focus to the grid once the editor has closed.
            view->setFocus();
            return true;
        }
        // In a browsing grid, Enter opens the current cell's editor when both the model and the
        // grid's edit triggers allow it.
        if (current.isValid() && (view->model()->flags(current) & Qt::ItemIsEditable)
            && view->editTriggers() != QAbstractItemView::NoEditTriggers) {
            view->edit(current);
            return true;
        }
        // A read-only grid or cell passes Enter on to the next control.
        moveToNextControl(view);
        return true;
    }
    if (isMemo(focus)) {
        // A line with text lets the memo take Enter as a new line; Enter on an empty line leaves
        // the memo.
        if (memoLineHasText(focus))
            return false;
        moveToNextControl(focus);
        return true;
    }
    // With the popup open, the key goes on so the popup takes the highlighted choice.
    if (auto *combo = qobject_cast<QComboBox *>(focus); combo && combo->view()->isVisible())
        return false;
    if (auto *button = qobject_cast<QAbstractButton *>(focus)) {
        // A focused button is pressed, as the desktop does.
        button->click();
        return true;
    }
    // Any other control: Enter acts as Tab.
    moveToNextControl(focus);
    return true;
}

bool TfrmBase::applyOpenListRule(QWidget *focus)
{
    // A combo toggles its popup.
    if (auto *combo = qobject_cast<QComboBox *>(focus)) {
        QWidget *editor = nullptr;
        gridOf(focus, &editor);
        if (combo->view()->isVisible())
            combo->hidePopup();
        else
            combo->showPopup();
        return true;
    }
    QWidget *editor = nullptr;
    QAbstractItemView *view = gridOf(focus, &editor);
    // Outside a grid, or while a cell editor is open, F2 goes to the widget.
    if (!view || editor)
        return false;
    const QModelIndex current = view->currentIndex();
    // Only a cell whose PickListRole data holds a non-empty string list opens; other cells pass F2
    // on.
    if (!current.isValid() || current.data(PickListRole).toStringList().isEmpty())
        return false;
    view->edit(current);
    return true;
}

bool TfrmBase::applyUpperCase(QWidget *target, QKeyEvent *event)
{
    const QString text = event->text();
    // Keys with no text, such as Shift, or with non-printable text pass unchanged.
    if (text.isEmpty() || !text.at(0).isPrint())
        return false;
    const QString upper = text.toUpper();
    // Digits, capitals and other text with no lower case pass unchanged.
    if (upper == text)
        return false;
    QWidget *editor = nullptr;
    const bool inGrid = gridOf(target, &editor) != nullptr;
    // Outside grids the rule needs a bound memo, a bound combo, or a bound widget whose parent is
    // a combo.
    const bool boundEditor = isBound(target) && (isMemo(target) || qobject_cast<QComboBox *>(target)
                                                 || qobject_cast<QComboBox *>(target->parentWidget()));
    if (!inGrid && !boundEditor)
        return false;
    // A copy with upper-case text goes to the same target, and the original is swallowed. The copy
    // passes this filter again but stops at the unchanged-text check, so there is no loop.
    QKeyEvent upperEvent(event->type(), event->key(), event->modifiers(), upper, event->isAutoRepeat(),
                         ushort(event->count()));
    QCoreApplication::sendEvent(target, &upperEvent);
    return true;
}

bool TfrmBase::moveRecord(QWidget *target, int key)
{
    // Without a guarded grid and model, from an unbound widget, or while the data holds unsaved
    // changes, the arrow goes to the widget.
    if (!m_view || !m_view->model() || !isBound(target) || (m_data && m_data->isModified()))
        return false;
    const int rows = m_view->model()->rowCount();
    const QModelIndex current = m_view->currentIndex();
    // No current row counts as row 0, so Down moves to row 1.
    const int row = current.isValid() ? current.row() : 0;
    const int next = key == Qt::Key_Up ? row - 1 : row + 1;
    // Past either end the key is still swallowed without moving. Example: 3 rows, current row 2,
    // Down gives 3, which is not below 3.
    if (next < 0 || next >= rows)
        return true;
    m_view->setCurrentIndex(m_view->model()->index(next, current.isValid() ? current.column() : 0));
    return true;
}

} // namespace vesk

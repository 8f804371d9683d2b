/*
 * Tests TfrmBase's common behaviour and WindowPlacement's geometry: the caption carrying the
 * object name, the save-or-discard question on closing with pending edits, Enter and arrow keys,
 * upper-case typing in grid cells, and F2 opening pick lists. Each test builds its own Screen,
 * which attaches a ScriptedInteraction so questions are answered from a queue and recorded. The
 * Screen also gives the form a RecordTableModel whose poster records every posted row, a grid
 * using PickListDelegate, and two edits below it. setGuardedDataSet ties the model and grid to the
 * form, which is what the close and arrow-key tests rely on.
 */
#include "common/ui/PickListDelegate.h"
#include "common/ui/RecordTableModel.h"
#include "common/ui/UBase.h"
#include "common/ui/WindowPlacement.h"
#include "support/ScriptedInteraction.h"

#include <QApplication>
#include <QComboBox>
#include <QAbstractItemView>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace vesk;

namespace {

// A screen with a grid over three columns (the middle one read-only) and
// two edits below it.
struct Screen {
    TfrmBase form;
    RecordTableModel model;
    QTableView *grid = nullptr;
    QLineEdit *edtA = nullptr;
    QLineEdit *edtB = nullptr;
    test::ScriptedInteraction ui;
    // Each poster call appends one row's values, so its size counts the rows posted.
    QList<QVariantList> posted;

    Screen()
    {
        form.setObjectName("frmTeste");
        form.setWindowTitle("Teste");
        form.setInteraction(&ui);
        model.setColumns({{"COD", "Código", true}, {"NOME", "Nome", false}, {"QTD", "Qtde", true}});
        model.setRecords({"COD", "NOME", "QTD"}, {{"1", "um", 10}, {"2", "dois", 20}, {"3", "tres", 30}});
        // The poster ignores the field names and the third list and keeps only the row's values.
        model.setPoster([this](const QStringList &, const QVariantList &values, const QVariantList &) { posted << values; });
        auto *layout = new QVBoxLayout(form.pnlConteudo);
        grid = new QTableView(form.pnlConteudo);
        grid->setModel(&model);
        grid->setItemDelegate(new PickListDelegate(grid));
        edtA = new QLineEdit(form.pnlConteudo);
        edtB = new QLineEdit(form.pnlConteudo);
        // Only edtA is bound, so only it moves the grid row with the arrows, while edtB is the
        // plain edit.
        TfrmBase::markBound(edtA);
        layout->addWidget(grid);
        layout->addWidget(edtA);
        layout->addWidget(edtB);
        form.setGuardedDataSet(&model, grid);
        form.show();
        form.activateWindow();
        const bool active = QTest::qWaitForWindowActive(&form);
        Q_UNUSED(active); // offscreen windows may never report active; the keys go to the form anyway
    }
};

} // namespace

// The caption is the title followed by the object name in parentheses. Hiding and showing again
// must not add it twice, as in "Teste (frmTeste) (frmTeste)".
TEST(BaseForm, CaptionCarriesTheScreenName)
{
    Screen s;
    EXPECT_EQ(s.form.windowTitle(), "Teste (frmTeste)");
    s.form.hide();
    s.form.show();
    EXPECT_EQ(s.form.windowTitle(), "Teste (frmTeste)");
}

// With answer yes, one row is posted and QTD keeps 99; with no, nothing is posted and QTD returns
// to 10. Either way the model ends unmodified and the form closes.
TEST(BaseForm, ClosingWithUnsavedChangesAsksAndSavesOrDiscards)
{
    struct Case {
        bool answer;
        int postedRows;
        QVariant valueAfter;
    } cases[] = {{true, 1, 99}, {false, 0, 10}};
    for (const Case &c : cases) {
        Screen s;
        s.model.setData(s.model.index(0, 2), 99);
        // The answer is queued before close, since the question is asked during it.
        s.ui.answers << c.answer;
        s.form.close();
        EXPECT_EQ(s.ui.questions, QStringList{"O registro foi modificado, deseja salvar as alterações?"});
        EXPECT_EQ(s.posted.size(), c.postedRows);
        EXPECT_EQ(s.model.value(0, "QTD"), c.valueAfter);
        EXPECT_FALSE(s.model.isModified());
        EXPECT_FALSE(s.form.isVisible());
    }
    // Rejecting a form with nothing pending closes it without asking.
    Screen untouched;
    untouched.form.reject();
    EXPECT_TRUE(untouched.ui.questions.isEmpty());
}

// Starts at row 1, column 0. Typed "ab7" shows as "AB7", and Enter then skips the read-only column
// 1 and lands on column 2 with focus back on the grid.
TEST(BaseForm, EnterInAnEditedRowSkipsReadOnlyColumnsAndTypingIsUpperCase)
{
    Screen s;
    s.grid->setFocus();
    s.grid->setCurrentIndex(s.model.index(1, 0));
    // Browsing: Enter opens the cell for editing.
    QTest::keyClick(s.grid, Qt::Key_Return);
    QWidget *editor = QApplication::focusWidget();
    ASSERT_NE(editor, s.grid);
    auto *line = qobject_cast<QLineEdit *>(editor);
    ASSERT_NE(line, nullptr);
    // Selecting all makes the typed text replace the cell's "2".
    line->selectAll();
    QTest::keyClicks(line, "ab7");
    EXPECT_EQ(line->text(), "AB7");
    QTest::keyClick(line, Qt::Key_Return);
    EXPECT_EQ(s.model.value(1, "COD").toString(), "AB7");
    EXPECT_EQ(s.grid->currentIndex().column(), 2);
    EXPECT_EQ(QApplication::focusWidget(), s.grid);
}

// Enter in edtA moves focus to edtB. Three Downs from row 0 stop at row 2, the last of three rows,
// and Up goes back to row 1.
TEST(BaseForm, EnterMovesOnAndArrowsInBoundEditsMoveTheRow)
{
    Screen s;
    s.edtA->setFocus();
    QTest::keyClick(s.edtA, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), s.edtB);
    QTest::keyClicks(s.edtB, "abc");
    EXPECT_EQ(s.edtB->text(), "abc"); // plain edits keep what is typed

    s.grid->setCurrentIndex(s.model.index(0, 0));
    s.edtA->setFocus();
    QTest::keyClick(s.edtA, Qt::Key_Down);
    QTest::keyClick(s.edtA, Qt::Key_Down);
    QTest::keyClick(s.edtA, Qt::Key_Down);
    EXPECT_EQ(s.grid->currentIndex().row(), 2);
    QTest::keyClick(s.edtA, Qt::Key_Up);
    EXPECT_EQ(s.grid->currentIndex().row(), 1);
    // With an edit pending the arrows leave the row alone.
    s.model.setValue(1, "QTD", 5);
    QTest::keyClick(s.edtA, Qt::Key_Up);
    EXPECT_EQ(s.grid->currentIndex().row(), 1);
    // Discards the pending QTD value set above.
    s.model.cancel();
}

// A form turned into a plain child widget with Qt::Widget still moves focus on Enter, and Escape
// leaves it visible inside its host.
TEST(BaseForm, EmbeddedInAnotherWindowTheRulesStillApplyAndEscapeDoesNotHideIt)
{
    QWidget host;
    auto *layout = new QVBoxLayout(&host);
    auto *form = new TfrmBase(&host);
    form->setWindowFlags(Qt::Widget);
    layout->addWidget(form);
    auto *inner = new QVBoxLayout(form->pnlConteudo);
    auto *first = new QLineEdit(form->pnlConteudo);
    auto *second = new QLineEdit(form->pnlConteudo);
    inner->addWidget(first);
    inner->addWidget(second);
    host.show();
    host.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    first->setFocus();
    QTest::keyClick(first, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), second);
    QTest::keyClick(second, Qt::Key_Escape);
    EXPECT_TRUE(form->isVisible());
}

// The fourth part of a column spec gives COD a pick list of three values. F2 on NOME, which has
// none, leaves focus on the grid, while on COD it opens a combo editor with three items. F2 on an
// ordinary combo in the form shows its popup.
TEST(BaseForm, F2OpensAndClosesListsOfCombosAndPickListCells)
{
    Screen s;
    s.model.setColumns({{"COD", "Código", true, {"1", "2", "3"}}, {"NOME", "Nome", false}, {"QTD", "Qtde", true}});
    s.grid->setFocus();
    s.grid->setCurrentIndex(s.model.index(0, 1));
    QTest::keyClick(s.grid, Qt::Key_F2); // no pick list: nothing opens
    EXPECT_EQ(QApplication::focusWidget(), s.grid);
    s.grid->setCurrentIndex(s.model.index(0, 0));
    QTest::keyClick(s.grid, Qt::Key_F2);
    auto *editor = qobject_cast<QComboBox *>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->count(), 3);

    auto *combo = new QComboBox(s.form.pnlConteudo);
    combo->addItems({"A", "B"});
    s.form.pnlConteudo->layout()->addWidget(combo);
    combo->show();
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_F2);
    EXPECT_TRUE(combo->view()->isVisible());
    combo->hidePopup();
}

// A window is centred on its owner and then pulled onto the 1366x738 screen. For the first case,
// the owner's centre is (683, 369), so 400x300 gives (483, 219). For the second, the centre x of
// -250 gives x -460, which is clamped to 0, and y is 300-150 = 150. For the third, (1300, 650) is
// clamped to (966, 438). A window larger than the screen keeps its corner at (0, 0).
TEST(WindowPlacement, WindowsAreCentredOnTheirOwnerAndKeptOnScreen)
{
    const QRect screen(0, 0, 1366, 738);
    struct Case {
        const char *why;
        QSize size;
        QRect owner;
        QPoint expected;
    } cases[] = {
        {"centred on an owner in the middle", {400, 300}, {283, 169, 800, 400}, {483, 219}},
        {"an owner half off the left edge pulls the window in", {420, 300}, {-600, 100, 700, 400}, {0, 150}},
        {"an owner past the bottom right", {400, 300}, {1200, 600, 600, 400}, {966, 438}},
        {"larger than the screen: its top-left corner on screen", {1600, 900}, {0, 0, 1366, 738}, {0, 0}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(WindowPlacement::centredOn(c.size, c.owner, screen).topLeft(), c.expected) << c.why;
    // A place chosen on purpose is kept when it fits, else pulled in.
    EXPECT_EQ(WindowPlacement::keptInside({100, 50, 300, 200}, screen).topLeft(), QPoint(100, 50));
    // A window at x -418 is pulled to 0, and y 60, already inside, is kept.
    EXPECT_EQ(WindowPlacement::keptInside({-418, 60, 420, 300}, screen).topLeft(), QPoint(0, 60));
}

// The owner's centre is at x -150, so the 420-wide form would start at -360. It is pulled in until
// its frame's left edge meets the screen area's left.
TEST(WindowPlacement, BaseFormsOpenCentredOnTheirOwnerInsideTheScreen)
{
    QWidget owner;
    owner.setGeometry(-500, 100, 700, 500);
    owner.show();
    TfrmBase form(&owner);
    form.resize(420, 300);
    form.show();
    const QRect area = WindowPlacement::screenArea(&form);
    EXPECT_TRUE(area.contains(form.frameGeometry())) << "opened outside the screen";
    EXPECT_EQ(form.frameGeometry().left(), area.left());
    form.hide();

    // Moved on purpose beside something: kept there as far as the screen allows.
    WindowPlacement::moveOnScreen(&form, QPoint(area.left() - 418, area.top() + 40));
    form.show();
    EXPECT_EQ(form.frameGeometry().topLeft(), QPoint(area.left(), area.top() + 40));
}

#pragma once

#include <QDialog>

class QAbstractItemView;
class QVBoxLayout;

namespace vesk {

class DataSet;
class Interaction;

/// Base of nearly every screen: the common keyboard and close rules.
///
/// - Enter moves on: to the next editable cell in a grid being edited, into
///   edit mode in a browsing grid that allows it, a new line in a memo whose
///   line holds text, the choice in an open combo, otherwise the next
///   control. Ctrl+Enter always moves to the next control.
/// - F2 opens and closes lists: combo boxes and grid cells with a pick list.
/// - Letters typed into grids, bound memos and bound combos are upper case.
/// - Up and Down in a bound edit move the guarded grid's current row while
///   nothing is being edited.
/// - Closing with unsaved changes in the guarded data asks "O registro foi
///   modificado, deseja salvar as alterações?" (Yes saves, No discards).
/// - The caption gets the screen's name: "Configurações (frmCadContro)".
///
/// Derived screens put their widgets in `pnlConteudo`, mark bound editors
/// with markBound(), and register their data with setGuardedDataSet().
class TfrmBase : public QDialog {
    Q_OBJECT
public:
    explicit TfrmBase(QWidget *parent = nullptr);
    ~TfrmBase() override;

    /// The data whose unsaved changes are guarded on close; `view` is the
    /// grid whose current row the arrows in bound edits move.
    void setGuardedDataSet(DataSet *data, QAbstractItemView *view = nullptr);
    DataSet *guardedDataSet() const { return m_data; }

    /// Where the screen's questions and messages go (message boxes unless
    /// set; tests script them).
    void setInteraction(Interaction *ui) { m_ui = ui; }
    Interaction &ui() const;

    /// Marks an editor as bound to the guarded data (arrow and upper-case
    /// rules apply to it).
    static void markBound(QWidget *editor);
    static bool isBound(const QWidget *editor);

    /// "caption (name)", the caption rule of every screen.
    static QString captionWithName(const QString &caption, const QString &name);

    QWidget *pnlConteudo = nullptr;

protected:
    /// A screen's own Enter handling for one control; true when handled.
    virtual bool enterPressed(QWidget *focus);
    /// Runs the unsaved-changes question once per close.
    virtual void guardUnsavedChanges();

    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void done(int result) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool contains(const QWidget *w) const;
    bool keyPress(QWidget *target, QKeyEvent *event);
    bool keyRelease(QWidget *target, QKeyEvent *event);
    bool applyEnterRule(QWidget *focus);
    bool applyOpenListRule(QWidget *focus);
    bool applyUpperCase(QWidget *target, QKeyEvent *event);
    bool moveRecord(QWidget *target, int key);
    void moveToNextControl(QWidget *from);

    DataSet *m_data = nullptr;
    QAbstractItemView *m_view = nullptr;
    Interaction *m_ui = nullptr;
    bool m_captionDone = false;
    bool m_guarded = false;
};

} // namespace vesk

#pragma once

#include <QDialog>

#include <functional>

class QAbstractItemModel;
class QPushButton;
class QTableView;

namespace vesk {

class Interaction;

/// The store pick list ("Selecione uma loja", `TfrmLOVClient`) for the
/// screens outside the order entry that choose a store: the shortage list,
/// the pending titles and the item transfer. The program plugs it in with
/// the order entry screens; until then `show` is empty and those screens
/// offer a plain list.
struct StoreChoice {
    /// Shows the stores of the caller's list (as the pick list chooses it
    /// by caller name and mode) on the store `current`: the chosen store's
    /// id, -1 when cancelled, 0 when no store was on the chosen row.
    using Show = std::function<int(QWidget *parent, const QString &callerName, const QString &mode, Interaction &ui,
                                   int current)>;
    static Show show;
};

/// Base of the pick lists: a search panel on top (`pnlBusca`), the grid
/// `grdLov` and "&Ok" / "&Cancelar" below. The window sees the keys before
/// its controls: Enter chooses the current row (OK), Esc cancels, and
/// letters are typed in upper case.
///
/// A derived list opens its rows with openList(); when that fails the
/// window shows "Não foi possível mostrar a lista de valores." and exec()
/// ends with Cancel without showing.
class TfrmBaseLOV : public QDialog {
    Q_OBJECT
public:
    explicit TfrmBaseLOV(QWidget *parent = nullptr);
    ~TfrmBaseLOV() override;

    /// Where the window's messages go (message boxes unless set).
    void setInteraction(Interaction *ui) { m_ui = ui; }
    Interaction &ui() const;

    /// Whether the list could be opened.
    bool listOpen() const { return m_listOpen; }

    int exec() override;

    QWidget *pnlBusca = nullptr;
    QTableView *grdLov = nullptr;
    QWidget *pnlAcao = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancelar = nullptr;

protected:
    /// Runs `open`; an exception marks the list as not open.
    void openList(const std::function<void()> &open);
    /// Puts the grid on a model and its first row.
    void setListModel(QAbstractItemModel *model);

    bool eventFilter(QObject *watched, QEvent *event) override;
    /// Opens centred on the caller and on screen.
    void showEvent(QShowEvent *event) override;

private:
    Interaction *m_ui = nullptr;
    bool m_listOpen = true;
};

} // namespace vesk

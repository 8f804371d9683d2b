#pragma once

#include "common/Clock.h"
#include "common/ui/UBase.h"

#include <QDateTime>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTableView;
class QToolButton;

namespace vesk {

class GridModel;
class TdmVesk;

/// "Digitação de Faltas", the tab "Meu falteiro": the whole catalogue with
/// the quantity the store has noted as lacking; a quantity typed in "Qtde.
/// À Somar" is added to it (a minus sign takes away, never below zero) and
/// written to the store's shortage list at once.
class TfrmCadFaltas : public TfrmBase {
    Q_OBJECT
public:
    /// Chooses the store when none is given (the list shows only with more
    /// than one); null when there is no valid store or the choice was
    /// cancelled, after telling the user.
    static TfrmCadFaltas *create(TdmVesk &dm, int storeId, Interaction &ui, QWidget *parent = nullptr);

    /// The time written with each change; tests fix it.
    std::function<QDateTime()> now = [] { return Clock::now(); };

    /// Adds `typed` to the product of `row`; false when refused.
    bool AddQuantity(int row, double typed);
    /// Positions the list by the search text.
    void Search(const QString &text);
    void ChangeStore();
    void Reload();
    int store() const { return m_store; }
    GridModel *model() const { return m_model; }

    QLineEdit *edtProdut = nullptr;
    QComboBox *cbxFornec = nullptr;
    QCheckBox *ChkSomenteItensPedidos = nullptr;
    QCheckBox *ChkPosicionaPesquisa = nullptr;
    QTableView *grdFaltas = nullptr;
    QLabel *lblRazSoc = nullptr;
    QToolButton *SpeedButton1 = nullptr;

public slots:
    void refreshScreen();
    void refreshPermissions() {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    /// Enter in the product search goes to that product's quantity, as on
    /// the order screen, not to the next control.
    bool enterPressed(QWidget *focus) override;

private:
    TfrmCadFaltas(TdmVesk &dm, int storeId, QWidget *parent);
    /// The store pick list, shown only with more than one store: the
    /// chosen id, -1 when cancelled, 0 when there is no store.
    static int chooseStore(TdmVesk &dm, Interaction &ui, int current, QWidget *parent);
    void buildScreen();
    void loadSuppliers();
    void showStore();
    void onQuantityEdited(int row);
    void focusQuantity(int row);

    TdmVesk &m_dm;
    int m_store = 0;
    GridModel *m_model = nullptr;
    bool m_handling = false;
    qint64 m_lastEnter = 0;
};

} // namespace vesk

#pragma once

#include "common/Clock.h"
#include "common/ui/UBase.h"

#include <QDate>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QToolButton;

namespace vesk {

class GridModel;
class TdmVesk;

/// "Títulos Pendentes", for an installation that orders for its own
/// stores: the stores' credit positions, and the open titles of one store
/// (of every store while none is chosen). Overdue titles are red.
class TfrmPesqPendTitulos : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmPesqPendTitulos(TdmVesk &dm, QWidget *parent = nullptr);

    std::function<QDate()> today = [] { return Clock::today(); };

    /// Each time the tab is shown: the chosen store's name and its titles.
    void ShowTitles();
    /// Takes the store under the credit grid's cursor.
    void ChooseCurrentStore(bool moveToTitles);
    /// "&Mudar de loja".
    void ChangeStore();
    void FilterStores(const QString &text);
    int chosenStore() const { return m_store; }

    GridModel *credit() const { return m_credit; }
    GridModel *titles() const { return m_titles; }

    QTabWidget *pgeTit = nullptr;
    QTableView *grdAtuCli = nullptr;
    QTableView *grdPenden = nullptr;
    QLineEdit *edtFiltro = nullptr;
    QLabel *lblRazSoc = nullptr;
    QPushButton *btnMudaLoja = nullptr;
    QToolButton *SpeedButton2 = nullptr;

public slots:
    /// Each time the tab is shown: the credit list and the titles again.
    void refreshScreen();
    void refreshPermissions() {}

private:
    void loadCredit();
    void loadTitles();

    TdmVesk &m_dm;
    GridModel *m_credit = nullptr;
    GridModel *m_titles = nullptr;
    int m_store = 0;
    QString m_filter;
};

} // namespace vesk

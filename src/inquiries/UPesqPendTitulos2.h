#pragma once

#include "ExcelExport.h"
#include "PendingTitles.h"
#include "common/Clock.h"
#include "common/ui/UBase.h"

#include <QDate>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QToolButton;

namespace vesk {

class GridModel;
class TdmVesk;

/// "Pesquisa de títulos por ", for the installations of representatives
/// and their managers: managers → representatives → stores → titles, each
/// list following the row chosen in the one before, and an advanced search
/// over the titles of a store, a representative, a manager or every
/// manager. Which lists show depends on the installation type.
class TfrmPesqPendTitulos2 : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmPesqPendTitulos2(TdmVesk &dm, QWidget *parent = nullptr);

    std::function<QDate()> today = [] { return Clock::today(); };

    enum Tab { TabGea = 0, TabRep = 1, TabCli = 2, TabTit = 3, TabAvan = 4 };
    void showTabFor(Tab tab);
    /// The "Títulos" buttons and the store choice of the advanced search.
    void SearchTitles(PendingTitles::Scope scope, const QVariant &key);
    void ChooseStoreForSearch();
    void setShowAllStores(bool all);
    void FilterStores(const QString &text);
    void FilterDue(int filter);

    GridModel *managers() const { return m_gea; }
    GridModel *representatives() const { return m_rep; }
    GridModel *stores() const { return m_cli; }
    GridModel *titles() const { return m_tit; }
    GridModel *advanced() const { return m_avan; }

    QTabWidget *pgcTitulos = nullptr;
    QTableView *grdGea = nullptr;
    QTableView *grdRep = nullptr;
    QTableView *grdCli = nullptr;
    QTableView *grdTit = nullptr;
    QTableView *grdAvan = nullptr;
    QCheckBox *chkTodos = nullptr;
    QLineEdit *edtFiltro = nullptr;
    QComboBox *cbxFiltro = nullptr;
    QLabel *lblGerente = nullptr;
    QLabel *lblRepresentante = nullptr;
    QLabel *lblCliente = nullptr;
    QLabel *lblAvanGerente = nullptr;
    QLabel *lblAvanRepresentante = nullptr;
    QLabel *lblAvanCliente = nullptr;

public slots:
    void refreshScreen();
    void refreshPermissions() {}

private:
    void buildScreen();
    void applyInstallType();
    void loadManagers();
    void loadRepresentatives();
    void loadStores();
    void loadTitles();
    void showStores();
    void showAdvanced();
    void updateHeaders();
    void exportGrid(const GridModel &model, ExcelList list, const QString &title);
    QString selected(QTableView *grid, GridModel *model, const QString &field) const;
    QWidget *gridPage(QTableView *&grid, GridModel *model, const QString &name, QToolButton *&excel, const QString &excelName,
                      QWidget *above = nullptr);

    TdmVesk &m_dm;
    GridModel *m_gea = nullptr;
    GridModel *m_rep = nullptr;
    GridModel *m_cli = nullptr;
    GridModel *m_tit = nullptr;
    GridModel *m_avan = nullptr;
    QStringList m_cliFields;
    QList<QVariantList> m_cliRows;
    QStringList m_avanFields;
    QList<QVariantList> m_avanRows;
    ExcelList m_avanList = ExcelList::Penden2;
    int m_searchStore = 0;
    bool m_allStores = false;
};

} // namespace vesk

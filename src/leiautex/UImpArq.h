#pragma once

#include "OrderFileReader.h"
#include "UDMArq.h"
#include "UDmClient.h"
#include "ULogPanes.h"
#include "common/ui/UBase.h"

#include <QSqlDatabase>
#include <QVariantList>

#include <memory>

class QCheckBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTextEdit;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace vesk::leiautex {

/// "Compra por Arquivo": the order files waiting in the import folder,
/// ticked and bought through the order file reader, with the run's account
/// in two log panes.
class TfrmImpArq : public TfrmBase {
    Q_OBJECT
public:
    TfrmImpArq(QSqlDatabase db, Interaction &ui, const QVariantList &params, QWidget *parent = nullptr);
    ~TfrmImpArq() override;

    /// Reads the kind settings and the default layout; false when the
    /// screen must not be shown.
    bool initialise();

    TDMArq &engine() { return *m_arq; }
    int tickedCount() const { return m_ticked; }

    /// "&Comprar".
    void buy();
    /// Lists the files of the import folder.
    void refresh();

    QTabWidget *pages = nullptr;
    QLineEdit *edtDirImp = nullptr;
    QLineEdit *edtFilImp = nullptr;
    QLineEdit *edtDirBkp = nullptr;
    QToolButton *SpeedButton2 = nullptr;
    QCheckBox *chkpersonaliza = nullptr;
    QTreeWidget *lstPedido = nullptr;
    QPushButton *btnInicia = nullptr;
    QProgressBar *pbaGeral = nullptr;
    QCheckBox *ckbFechaAut = nullptr;
    QCheckBox *ckbEnviaAut = nullptr;
    QTextEdit *redDescri = nullptr;
    QTextEdit *redLogErr = nullptr;
    QPushButton *btnGraLog = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildWidgets();
    void activateFolders();
    void applyImportFolderChange();
    void importFolderEdited();
    void backupFolderEdited();
    void maskEdited();
    void personaliseClicked();
    void itemChanged(QTreeWidgetItem *item, int column);
    void updateButton();
    void writeReport();
    QLineEdit *folderEdit(const QString &name, const QString &dialogText, QWidget *parent);

    QVariantList m_params;
    std::unique_ptr<TLogPanes> m_log;
    std::unique_ptr<TDMArq> m_arq;
    std::unique_ptr<TdmClient> m_client;
    std::unique_ptr<OrderFileReader> m_reader;
    int m_ticked = 0;
    bool m_activated = false;
    bool m_filling = false;
};

} // namespace vesk::leiautex

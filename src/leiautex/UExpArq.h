#pragma once

#include "ReturnFileWriter.h"
#include "UDMArq.h"
#include "ULogPanes.h"
#include "common/ui/UBase.h"

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariantList>

#include <memory>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;
class QTextEdit;
class QTimer;

namespace vesk {
class DateEdit;
}

namespace vesk::leiautex {

/// "Exportação": chooses the kind of return file, filters and marks the
/// returns, sets the export folders and runs the return file writer; in
/// automatic mode it runs the automatic export by itself and closes.
class TfrmExpArq : public TfrmBase {
    Q_OBJECT
public:
    TfrmExpArq(QSqlDatabase db, Interaction &ui, const QVariantList &params, const QVariantList &extra,
               QWidget *parent = nullptr);
    ~TfrmExpArq() override;

    /// Reads the kind settings and the default layout (in automatic mode,
    /// the pending work); false when the screen must not be shown.
    bool initialise();

    TDMArq &engine() { return *m_arq; }
    QStringList markedReturns() const { return m_marked; }
    int visibleRows() const;

    /// "&Exportar" (a press during a run asks it to stop).
    void exportPressed();
    void loadGrid();
    void applyFilter();
    void toggleRow(int row);

    QTabWidget *pages = nullptr;
    QComboBox *cbxClient = nullptr;
    DateEdit *dtpDataIni = nullptr;
    DateEdit *dtpDataFim = nullptr;
    QList<QRadioButton *> grpTipArq;
    QTableWidget *grdExpArq = nullptr;
    QCheckBox *ckbTodos = nullptr;
    QLineEdit *edtTotPed = nullptr;
    QPushButton *btnInicia = nullptr;
    QCheckBox *chkpersonaliza = nullptr;
    QLineEdit *edtDirExp = nullptr;
    QCheckBox *ckbMultiDir = nullptr;
    QLineEdit *edtDirFal = nullptr;
    QLineEdit *edtDirPre = nullptr;
    QLineEdit *edtDirNot = nullptr;
    QTextEdit *redDescri = nullptr;
    QProgressBar *pbaGeral = nullptr;
    QTextEdit *redLogErr = nullptr;
    QPushButton *btnGraLog = nullptr;
    QTimer *TimerExpAut = nullptr;
    QTimer *TimerExp = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    struct GridRow {
        QString id;
        QString order;
        QString store;
        QString name;
        QDateTime ordered;
        QDateTime processed;
        QString unit;
        QString client;
        bool visible = true;
    };

    void buildWidgets();
    QWidget *buildDirectoryPage();
    void loadStores();
    void showRows();
    void updateCount();
    void radioChosen(int index);
    void allToggled(bool checked);
    void startDateClosed();
    void activateFolders();
    void folderEdited(QLineEdit *edit);
    void multiDirToggled();
    void personaliseClicked();
    void automaticTimer();
    void beginRun();
    void endRun();
    void writeReport();
    QString view() const;
    QLineEdit *folderEdit(const QString &name, QWidget *parent);

    QVariantList m_params;
    QStringList m_extra;
    QStringList m_marked;
    QList<GridRow> m_rows;
    QList<KindSettings> m_pending;
    std::unique_ptr<TLogPanes> m_log;
    std::unique_ptr<TDMArq> m_arq;
    std::unique_ptr<ReturnFileWriter> m_writer;
    QString m_kind;
    int m_autoFlag = 0;
    bool m_running = false;
    bool m_activated = false;
    bool m_exportedAutomatically = false;
};

} // namespace vesk::leiautex

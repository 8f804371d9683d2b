#pragma once

#include "ProductFileWriter.h"
#include "UDMArq.h"
#include "ULogPanes.h"
#include "common/ui/UBase.h"

#include <QSqlDatabase>
#include <QVariantList>

#include <memory>

class QProgressBar;
class QPushButton;
class QTabWidget;
class QTextEdit;
class QTimer;

namespace vesk::leiautex {

/// "Exportação de Produtos": writes the product table (kind "7") or a
/// kind "5" file by itself when shown, offers the product table for
/// saving, and closes.
class TfrmExpPro : public TfrmBase {
    Q_OBJECT
public:
    TfrmExpPro(QSqlDatabase db, Interaction &ui, const QVariantList &params, const QVariantList &extra,
               QWidget *parent = nullptr);
    ~TfrmExpPro() override;

    /// Reads the kind settings and the default layout; false when the
    /// screen must not be shown.
    bool initialise();
    /// "&Exportar" (a press during a run asks it to stop).
    void exportPressed();
    /// The name chosen in the save dialog; empty when cancelled.
    const QString &chosenFile() const { return m_chosen; }
    TDMArq &engine() { return *m_arq; }
    ProductFileWriter &writer() { return *m_writer; }
    /// Asks for the name to save the product table under (a test replaces it).
    std::function<QString(const QString &folder, const QString &proposed)> askFileName;

    QTabWidget *pages = nullptr;
    QTextEdit *redDescri = nullptr;
    QPushButton *btnInicia = nullptr;
    QProgressBar *pbaGeral = nullptr;
    QTextEdit *redLogErr = nullptr;
    QPushButton *btnGraLog = nullptr;
    QTimer *TimerExp = nullptr;
    QTimer *TimerClose = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildWidgets();
    void offerFile();

    QString m_kind;
    QString m_chosen;
    std::unique_ptr<TLogPanes> m_log;
    std::unique_ptr<TDMArq> m_arq;
    std::unique_ptr<ProductFileWriter> m_writer;
    bool m_running = false;
    bool m_activated = false;
};

} // namespace vesk::leiautex

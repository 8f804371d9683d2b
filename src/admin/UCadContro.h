#pragma once

#include "SettingsAdmin.h"
#include "common/ui/UBase.h"

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTabWidget;
class QTableWidget;

namespace vesk {

class TdmVesk;

/// "Configurações": the installation's settings row (folders, kept
/// history, order splitting, the distributor's server and access), the
/// reference codes of the installed stores, the FTP connection test and the
/// full reinstallation.
class TfrmCadContro : public TfrmBase {
    Q_OBJECT
public:
    /// `sendAndReceive` runs the main window's "Enviar e receber" after a
    /// reinstallation.
    TfrmCadContro(TdmVesk &dm, std::function<void()> sendAndReceive, QWidget *parent = nullptr);

    /// Saves the settings row; false (after a warning, with the focus on
    /// the field) when a rule refuses it.
    bool SaveSettings();
    /// "Gravar": saves and closes.
    void Gravar();
    void ToggleFtpPanel();
    void TestConnection();
    void Reinstall();

    /// "Conexão OK." (information box); tests replace it.
    std::function<void(const QString &title, const QString &text)> showInformation;

    QTabWidget *pgeControle = nullptr;
    QLineEdit *edtDirImp = nullptr;
    QLineEdit *edtDirExp = nullptr;
    QSpinBox *edtHistor = nullptr;
    QLineEdit *DbTipUsu = nullptr;
    QLineEdit *dbEmpres = nullptr;
    QCheckBox *dbQbrPsi = nullptr;
    QCheckBox *dbQbInat = nullptr;
    QCheckBox *dbQbrFor = nullptr;
    QCheckBox *ckbEnvFec = nullptr;
    QLineEdit *dbSrvFtp = nullptr;
    QLineEdit *dbSvFtp2 = nullptr;
    QLineEdit *dbUsuFtp = nullptr;
    QLineEdit *dbSenFtp = nullptr;
    QLineEdit *dbtFTP = nullptr;
    QLineEdit *dbtUsuario = nullptr;
    QLineEdit *dbtPass = nullptr;
    QStackedWidget *pnlConexao = nullptr;
    QPushButton *lblConfFtp = nullptr;
    QPushButton *lblTestar = nullptr;
    QPushButton *btnGravar = nullptr;
    QPushButton *btnCancelar = nullptr;
    QPushButton *btnReinstalar = nullptr;
    QTableWidget *grdClientes = nullptr;

protected:
    void guardUnsavedChanges() override;

private:
    void load();
    void loadStores();
    void storeEdited(int row, int column);
    QLineEdit *folderEdit(QWidget *parent, const char *name);

    TdmVesk &m_dm;
    std::function<void()> m_sendAndReceive;
    SystemSettings m_settings;
    std::vector<InstalledStore> m_stores;
    bool m_modified = false;
    bool m_loading = false;
};

} // namespace vesk

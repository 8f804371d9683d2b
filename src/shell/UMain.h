#pragma once

#include <QHash>
#include <QMainWindow>
#include <QVariantList>

#include <functional>

class QAction;
class QLabel;
class QMenu;
class QTabWidget;
class QTimer;
class QToolBar;

namespace vesk {

class Interaction;
class TdmPedido;
class TdmVesk;
class TfrmInfo;

/// The application's main window: the tool bar, the five tabs with the
/// everyday screens, the menu that opens every other screen, the status bar.
/// It decides what the user may do (user type, data freshness,
/// installation type), calls the layout-file library and the
/// send-and-receive module, refreshes the marketing pictures, restarts the
/// installation when the module asks, and sends the log.
///
/// Each menu entry carries its `Tag`: the highest user type allowed. Screens
/// built elsewhere plug in with wireAction() and setTabScreenFactory(); an
/// entry nobody wired stays disabled.
class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    TfrmMain(TdmVesk &dm, Interaction &ui, QWidget *parent = nullptr);
    ~TfrmMain() override;

    /// The screen a tab shows, created on its first use.
    void setTabScreenFactory(const QString &tabName, std::function<QWidget *(QWidget *parent)> factory);
    /// What a menu entry or action does; the entry becomes usable.
    void wireAction(const QString &name, std::function<void()> handler);

    /// The order engine's reload, run after buying by file and after send
    /// and receive.
    std::function<void()> reloadOrders;
    /// Makes the reloads above reload the order engine's reference data.
    void setOrderEngine(TdmPedido &engine);
    /// Starts a program without waiting (the synchronisation program at a
    /// restart); tests record the call.
    std::function<bool(const QString &program, const QStringList &arguments)> startProcess;

    void ApplyPermissions();
    void ApplyInstallTypeRules();
    void RefreshMarketingPictures();
    /// Mode 0: chosen by the user; 1: automatic after closing orders.
    void SendAndReceive(int mode);
    void SendLog();
    void BuyByFile();
    void ExportReturnFiles();
    void OpenLayoutEditor();
    /// "&Sair": back to the first tab, or leave from it.
    void Leave();

    QAction *action(const QString &name) const;
    /// Whether the user type, the data and the installation allow an entry
    /// (it is enabled when also wired).
    bool isPermitted(const QString &name) const;
    bool isTabShown(const QString &tabName) const;
    void showTab(const QString &tabName);
    QString currentTabName() const;

    QTabWidget *pgeMain = nullptr;
    QToolBar *tbrMain = nullptr;
    QAction *sepPrePedido = nullptr;
    QTimer *TimerEnvFec = nullptr;
    TfrmInfo *frmInfo = nullptr;
    QLabel *pnlHint = nullptr;
    QLabel *pnlUserPicture = nullptr;
    QLabel *pnlUser = nullptr;
    QLabel *pnlExtra = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool event(QEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    void placeWindow();
    void buildTabs();
    void buildMenus();
    void buildToolBar();
    void buildStatusBar();
    QAction *addEntry(QMenu *menu, const QString &name, const QString &caption, int tag);
    QMenu *addSubMenu(QMenu *parent, const QString &name, const QString &caption, int tag);
    void applyTags(const QList<QAction *> &actions, int userType);
    void setPermitted(QAction *a, bool permitted);
    void onTabChanged(int index);
    void ensureTabScreen(const QString &tabName);
    void updateClosingEntries();
    bool libraryCall(const std::function<bool()> &call);
    void afterSendAndReceive();
    void refreshInfoPanel();
    void restartInstallation();

    TdmVesk &m_dm;
    Interaction &m_ui;
    QHash<QString, QAction *> m_actions;
    QHash<QString, std::function<void()>> m_handlers;
    QHash<QString, std::function<QWidget *(QWidget *)>> m_tabFactories;
    QHash<QString, QWidget *> m_tabScreens;
    bool m_activationSuspended = false;
    bool m_leaving = false;
    QPoint m_home;
};

} // namespace vesk

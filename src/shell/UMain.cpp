/*
 * Runs the program's main window: it builds the five tabs, the menus, the tool bar and the status
 * bar, then enables each entry by the user's type, the data's validity, the installation type and
 * whether kits exist. Entries are created and kept by name in m_actions; their handlers are kept
 * by name in m_handlers and looked up when an entry fires, so handlers wired later through
 * setOrderEngine and setTabScreenFactory still take effect. An entry is enabled only when its
 * permission, stored as a property, is true and a handler exists. Calls into external libraries
 * and the send-and-receive module suspend activation handling, reopen the database connection if
 * needed, and then refresh rights, lists and the information panel.
 */
#include "UMain.h"

#include "app/ExternalModules.h"
#include "SendReceiveSummary.h"
#include "common/FailureLog.h"
#include "inquiries/UPesqExpTab.h"
#include "app/LogArchive.h"
#include "app/MarketingPictures.h"
#include "app/HttpDownload.h"
#include "app/StartupRules.h"
#include "app/UDmVesk.h"
#include "UInfo.h"
#include "common/Clock.h"
#include "common/Interaction.h"
#include "common/Sql.h"
#include "common/VeskError.h"
#include "common/ui/ElidedLabel.h"
#include "database/UGlobal.h"
#include "orders/UDmPedido.h"
#include "database/UVeskConst.h"
#include "admin/UCadContro.h"
#include "admin/UCadUsuari.h"
#include "admin/UContato.h"
#include "admin/ULimpaBase.h"
#include "admin/USobre.h"
#include "reports/UImpFaltas.h"
#include "reports/UImpPedido.h"
#include "reports/UImpPreNot.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QProcess>
#include <QScreen>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace vesk {

namespace {

// Property holding an entry's tag: the highest user type number allowed to use it. With tag 2,
// users of types 0 to 2 may use the entry and type 3 may not.
const char *const kTag = "Tag";
// Property holding the permission computed for an entry. It is kept apart from the enabled state
// because being enabled also needs a wired handler; before the first permission pass the property
// is invalid.
const char *const kPermitted = "veskPermitted";
const QString kNoKits = QStringLiteral("No momento não existem kits disponíveis");

// Entries that open a tab become usable once the tab has its screen.
const QHash<QString, QString> kTabOfAction{
    {QStringLiteral("actPesqPedido"), QStringLiteral("tabPedido")},
    {QStringLiteral("actPesqPrePedido"), QStringLiteral("tabPrePedido")},
    {QStringLiteral("actCadFaltas"), QStringLiteral("tabFaltas")},
    {QStringLiteral("mnuTitulos"), QStringLiteral("TabPendTitulos")},
};

// The data serves until the end of the day its validity ends, as the order
// engine and the information panel count it.
bool dataValidToday(const TGlobal &global)
{
    // An invalid date counts as expired. Only the date part is compared, so data valid until some
    // moment of a day still serves for the rest of that day.
    return global.DataValidUntil.isValid() && Clock::today() <= global.DataValidUntil.date();
}

// Examples: " 2 " gives 2; an empty or non-numeric type gives 99. Since every entry's tag except
// the help entries' is below 99, such a user keeps only Ajuda, Contatos and Sobre.
int userTypeNumber(const QString &type)
{
    bool ok = false;
    const int n = type.trimmed().toInt(&ok);
    // A type that does not read as a number gets the fewest rights.
    return ok ? n : 99;
}

} // namespace

// The build order matters. The tool bar looks up actions made by buildMenus, and the status bar
// reads the user's name from TGlobal, so both come after their sources.
TfrmMain::TfrmMain(TdmVesk &dm, Interaction &ui, QWidget *parent)
    : QMainWindow(parent), m_dm(dm), m_ui(ui)
{
    setObjectName(QStringLiteral("frmMain"));
    QApplication::setApplicationDisplayName(QString());
    setWindowTitle(UVeskConst::SystemCaption + QStringLiteral(" - Brannox"));
    // Kept in a replaceable member so that restartInstallation's launch of the sync program can be
    // swapped out; by default the program is started detached and outlives this process.
    startProcess = [](const QString &program, const QStringList &arguments) {
        return QProcess::startDetached(program, arguments);
    };

    buildTabs();
    buildMenus();
    buildToolBar();
    buildStatusBar();

    // One second after ApplyPermissions starts it, this runs send-and-receive with mode 1, where
    // the menu uses mode 0. Being single-shot, repeated starts only push that single run later.
    // closeEvent stops it so that it cannot fire after the window closes.
    TimerEnvFec = new QTimer(this);
    TimerEnvFec->setObjectName(QStringLiteral("TimerEnvFec"));
    TimerEnvFec->setInterval(1000);
    TimerEnvFec->setSingleShot(true);
    connect(TimerEnvFec, &QTimer::timeout, this, [this] { SendAndReceive(1); });

    // Handlers wired here enable their entries at once, because no permission has been stored yet.
    // The ApplyPermissions call at the end of the constructor then sets their real state.
    wireAction(QStringLiteral("actFechar"), [this] { Leave(); });
    wireAction(QStringLiteral("actEnviarReceber"), [this] { SendAndReceive(0); });
    wireAction(QStringLiteral("actCompraArq"), [this] { BuyByFile(); });
    wireAction(QStringLiteral("actExpArq"), [this] { ExportReturnFiles(); });
    wireAction(QStringLiteral("Layout1"), [this] { OpenLayoutEditor(); });
    wireAction(QStringLiteral("mnuLog"), [this] { SendLog(); });
    wireAction(QStringLiteral("Orcamentos1"), [this] { TfrmImpPedido(m_dm.connection(), m_dm.qryClient, this).exec(); });
    wireAction(QStringLiteral("PrNotas2"), [this] { TfrmImpPreNot(m_dm.connection(), m_dm.qryClient, this).exec(); });
    wireAction(QStringLiteral("Faltas1"), [this] { TfrmImpFaltas(m_dm.connection(), m_dm.qryClient, this).exec(); });
    wireAction(QStringLiteral("mnuCadContro"), [this] {
        TfrmCadContro(m_dm, [this] { SendAndReceive(0); }, this).exec();
    });
    wireAction(QStringLiteral("mnuCadUsuari"), [this] { TfrmCadUsuari(m_dm.connection(), m_dm.global().UserId, this).exec(); });
    wireAction(QStringLiteral("Limpezadohistorico1"), [this] { TfrmLimpaBase(m_dm.connection(), true, this).exec(); });
    wireAction(QStringLiteral("mnuContatos"), [this] {
        TfrmContato contacts(m_dm.programDir(), m_ui, this);
        // The contacts dialog opens only if its data loaded.
        if (contacts.Load())
            contacts.exec();
    });
    wireAction(QStringLiteral("Sobre1"), [this] { TfrmSobre(m_dm.programDir(), m_dm.config(), this).exec(); });

    // Coming back to the program brings its open windows forward together,
    // except while a library or the module has the screen.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        // While a library or the module owns the screen, m_activationSuspended keeps this from
        // pulling the program's windows over it.
        if (state != Qt::ApplicationActive || m_activationSuspended)
            return;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->isVisible())
                w->raise();
        }
    });

    // placeWindow runs first, so m_home is set before any moveEvent compares against it.
    placeWindow();
    pgeMain->setCurrentIndex(0);
    // Connected only after the first index is set, so no tab screen is built during construction;
    // showEvent makes the first onTabChanged call.
    connect(pgeMain, &QTabWidget::currentChanged, this, &TfrmMain::onTabChanged);
    // Must run before ApplyPermissions, which reads the kit visibility of actPesqPrePedido that
    // this sets.
    ApplyInstallTypeRules();
    ApplyPermissions();
    // The window opens on the information tab, so the two order-only menu bar entries start
    // hidden.
    updateClosingEntries();
}

TfrmMain::~TfrmMain() = default;

// ---- building ----

void TfrmMain::placeWindow()
{
    const QScreen *screen = QApplication::primaryScreen();
    // Without a primary screen, a 1024x768 area at the origin is used. The window fills the area,
    // may not grow beyond it, and moveEvent keeps it at m_home.
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    m_home = area.topLeft();
    setGeometry(area);
    setMaximumSize(area.size());
}

void TfrmMain::buildTabs()
{
    pgeMain = new QTabWidget(this);
    pgeMain->setObjectName(QStringLiteral("pgeMain"));
    // The tabs are later addressed by index: 0 the information panel, 1 orders, 2 pre-orders, 3
    // shortages and 4 pending titles. Changing this order breaks ApplyPermissions,
    // ApplyInstallTypeRules and showEvent.
    const QList<QPair<QString, QString>> tabs{
        {QStringLiteral("tabInfo"), QStringLiteral("Informações")},
        {QStringLiteral("tabPedido"), QStringLiteral("Meus pedidos")},
        {QStringLiteral("tabPrePedido"), QStringLiteral("Meus Pré-Pedidos")},
        {QStringLiteral("tabFaltas"), QStringLiteral("Meu falteiro")},
        {QStringLiteral("TabPendTitulos"), QStringLiteral("Títulos Pendentes/Limites")},
    };
    for (const auto &[name, caption] : tabs) {
        auto *page = new QWidget(pgeMain);
        page->setObjectName(name);
        // Each page gets an empty, margin-free layout so that ensureTabScreen and showEvent can
        // drop a screen into it later.
        auto *layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        pgeMain->addTab(page, caption);
    }
    setCentralWidget(pgeMain);
}

// Creates a tagged menu entry, registered by name. Its handler is looked up by name each time it
// fires, so an entry may exist before its handler; firing it with no handler does nothing.
QAction *TfrmMain::addEntry(QMenu *menu, const QString &name, const QString &caption, int tag)
{
    auto *a = new QAction(caption, this);
    a->setObjectName(name);
    a->setProperty(kTag, tag);
    menu->addAction(a);
    m_actions.insert(name, a);
    connect(a, &QAction::triggered, this, [this, name] {
        if (auto handler = m_handlers.value(name))
            handler();
    });
    return a;
}

// A null parent puts the menu on the menu bar. The menu's own action is tagged and registered
// under the same name, so applyTags can switch whole submenus, and setPermitted counts it as wired
// because it has a menu.
QMenu *TfrmMain::addSubMenu(QMenu *parent, const QString &name, const QString &caption, int tag)
{
    QMenu *menu = parent ? parent->addMenu(caption) : menuBar()->addMenu(caption);
    menu->setObjectName(name);
    menu->menuAction()->setObjectName(name);
    menu->menuAction()->setProperty(kTag, tag);
    m_actions.insert(name, menu->menuAction());
    return menu;
}

void TfrmMain::buildMenus()
{
    // Every caption carries its Alt+letter, unique among its neighbours, so
    // the whole menu is reachable from the keyboard.
    QMenu *compras = addSubMenu(nullptr, QStringLiteral("mnuCompras"), QStringLiteral("&Compras"), 3);
    // Tags follow the user-type rule above. For example, "Meus Pré-Pedidos" has tag 0 and is open
    // only to type 0, while "Digitar Falteiro" has tag 3.
    addEntry(compras, QStringLiteral("actPesqPedido"), QStringLiteral("&Meus Pedidos"), 2);
    addEntry(compras, QStringLiteral("actPesqPrePedido"), QStringLiteral("Meus &Pré-Pedidos"), 0);
    addEntry(compras, QStringLiteral("actCadPedido"), QStringLiteral("&Digitar pedido"), 2);
    addEntry(compras, QStringLiteral("actCompraArq"), QStringLiteral("Comprar por &arquivo"), 2);
    addEntry(compras, QStringLiteral("actCompraFal"), QStringLiteral("&Comprar falteiro"), 2);
    addEntry(compras, QStringLiteral("actCadFaltas"), QStringLiteral("Digitar &Falteiro"), 3);
    addEntry(compras, QStringLiteral("actEnviarReceber"), QStringLiteral("&Enviar e receber"), 2);

    QMenu *consultas = addSubMenu(nullptr, QStringLiteral("mnuConsultas"), QStringLiteral("C&onsultas"), 2);
    addEntry(consultas, QStringLiteral("mnuTitulos"), QStringLiteral("&Títulos Pendentes/Limites"), 1);
    QMenu *exportacao = addSubMenu(consultas, QStringLiteral("mnuExportacao"), QStringLiteral("&Exportação de arquivos"), 2);
    addEntry(exportacao, QStringLiteral("actExpArq"), QStringLiteral("&Faltas/Pre-nota/Nota"), 0);
    addEntry(exportacao, QStringLiteral("mnuExpTab"), QStringLiteral("&Produto"), 0);
    QMenu *relatorios = addSubMenu(consultas, QStringLiteral("mnuRelatorios"), QStringLiteral("&Relatórios"), 2);
    addEntry(relatorios, QStringLiteral("Faltas1"), QStringLiteral("&Faltas"), 2);
    addEntry(relatorios, QStringLiteral("PrNotas2"), QStringLiteral("&Pré-Notas/Notas"), 2);
    addEntry(relatorios, QStringLiteral("Orcamentos1"), QStringLiteral("Pedidos/&Orçamentos"), 2);

    QMenu *admin = addSubMenu(nullptr, QStringLiteral("mnuAdministracao"), QStringLiteral("&Administração"), 0);
    addEntry(admin, QStringLiteral("mnuCadContro"), QStringLiteral("&Configurações"), 0);
    addEntry(admin, QStringLiteral("mnuCadUsuari"), QStringLiteral("&Usuários"), 0);
    QAction *cleaning = addEntry(admin, QStringLiteral("Limpezadohistorico1"), QStringLiteral("&Limpeza do histórico"), 0);
    cleaning->setStatusTip(QStringLiteral("Limpa dados e pedidos antigos do seu sistema"));
    addEntry(admin, QStringLiteral("Layout1"), QStringLiteral("L&ay-out"), 0);

    // Two entries straight on the menu bar, shown only with the order tabs.
    for (const auto &[name, caption] : {std::pair{QStringLiteral("actPesqPedido2"), QStringLiteral("&Fechamento automático")},
                                        std::pair{QStringLiteral("actTransfPed"), QStringLiteral("&Transferir/Copiar itens")}}) {
        auto *a = new QAction(caption, this);
        a->setObjectName(name);
        a->setProperty(kTag, 0);
        menuBar()->addAction(a);
        m_actions.insert(name, a);
        connect(a, &QAction::triggered, this, [this, name] {
            if (auto handler = m_handlers.value(name))
                handler();
        });
    }

    // Tag 99 keeps the help menu usable for any user type, including the 99 given to an unreadable
    // type. The menu shows only an icon because its caption is empty.
    QMenu *help = addSubMenu(nullptr, QStringLiteral("mnuAjudaMenu"), QString(), 99);
    help->menuAction()->setIcon(style()->standardIcon(QStyle::SP_MessageBoxQuestion));
    QAction *ajuda = addEntry(help, QStringLiteral("mnuAjuda"), QStringLiteral("&Ajuda"), 99);
    ajuda->setShortcut(QKeySequence(Qt::Key_F1));
    addEntry(help, QStringLiteral("mnuContatos"), QStringLiteral("&Contatos"), 99);
    addEntry(help, QStringLiteral("Sobre1"), QStringLiteral("&Sobre"), 99);
    addEntry(help, QStringLiteral("mnuLog"), QStringLiteral("&Enviar LOG"), 0);

    // Actions that live only on the tool bar.
    for (const auto &[name, caption] : {std::pair{QStringLiteral("actCadPrePedido"), QStringLiteral("Digitar Pré-Pedido")},
                                        std::pair{QStringLiteral("actFechar"), QStringLiteral("&Sair")}}) {
        // These actions carry no tag and are not on the menu bar, so applyTags never touches them.
        // ApplyPermissions sets their permission directly: actFechar always, actCadPrePedido from
        // the order rule and the kits.
        auto *a = new QAction(caption, this);
        a->setObjectName(name);
        m_actions.insert(name, a);
        connect(a, &QAction::triggered, this, [this, name] {
            if (auto handler = m_handlers.value(name))
                handler();
        });
    }
    action(QStringLiteral("actFechar"))->setStatusTip(QStringLiteral("Sair do sistema"));
    action(QStringLiteral("actFechar"))->setToolTip(QStringLiteral("Sair do sistema"));
}

void TfrmMain::buildToolBar()
{
    tbrMain = addToolBar(QStringLiteral("tbrMain"));
    tbrMain->setObjectName(QStringLiteral("tbrMain"));
    tbrMain->setMovable(false);
    tbrMain->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // A separate tool-bar action with its own caption and the menu entry's icon. Firing it
    // triggers the menu entry, and each change of the menu entry is copied to its enabled and
    // visible state, so it follows that entry's permission.
    QAction *typeOrder = tbrMain->addAction(action(QStringLiteral("actCadPedido"))->icon(), QStringLiteral("Digitar Pedido"));
    typeOrder->setObjectName(QStringLiteral("btnCadPedido"));
    connect(typeOrder, &QAction::triggered, action(QStringLiteral("actCadPedido")), &QAction::trigger);
    connect(action(QStringLiteral("actCadPedido")), &QAction::changed, typeOrder, [this, typeOrder] {
        typeOrder->setEnabled(action(QStringLiteral("actCadPedido"))->isEnabled());
        typeOrder->setVisible(action(QStringLiteral("actCadPedido"))->isVisible());
    });
    tbrMain->addAction(action(QStringLiteral("actPesqPedido")));
    // Kept so that ApplyInstallTypeRules can hide it together with the pre-order buttons when
    // there are no kits.
    sepPrePedido = tbrMain->addSeparator();
    tbrMain->addAction(action(QStringLiteral("actCadPrePedido")));
    tbrMain->addAction(action(QStringLiteral("actPesqPrePedido")));
    tbrMain->addSeparator();
    tbrMain->addAction(action(QStringLiteral("actCompraFal")));
    tbrMain->addAction(action(QStringLiteral("actCompraArq")));
    tbrMain->addAction(action(QStringLiteral("actEnviarReceber")));
    tbrMain->addSeparator();
    tbrMain->addAction(action(QStringLiteral("actFechar")));
}

void TfrmMain::buildStatusBar()
{
    pnlHint = new QLabel(this);
    pnlHint->setObjectName(QStringLiteral("pnlHint"));
    pnlHint->setFixedWidth(450);
    auto *user = new QWidget(this);
    auto *userLayout = new QHBoxLayout(user);
    userLayout->setContentsMargins(2, 0, 2, 0);
    pnlUserPicture = new QLabel(user);
    // Falls back to 16 pixels when the status bar reports no height; the same height sizes the
    // picture and enters the width sum below.
    const int height = statusBar()->sizeHint().height() > 0 ? statusBar()->sizeHint().height() : 16;
    pnlUserPicture->setPixmap(style()->standardIcon(QStyle::SP_DirHomeIcon).pixmap(height, height));
    auto *name = new ElidedLabel(m_dm.global().UserName, user);
    pnlUser = name;
    pnlUser->setObjectName(QStringLiteral("pnlUser"));
    userLayout->addWidget(pnlUserPicture);
    userLayout->addWidget(pnlUser, 1);
    // 200 pixels, or the room the user's name needs up to 360; a longer
    // name is cut and shown whole in the tool tip.
    const int needed = 2 + height + userLayout->spacing() + name->sizeHint().width() + 2 + 4;
    user->setFixedWidth(qBound(200, needed, 360));
    pnlExtra = new QLabel(this);
    pnlExtra->setFixedWidth(50);
    statusBar()->addWidget(pnlHint);
    statusBar()->addWidget(user);
    statusBar()->addWidget(pnlExtra);
}

// ---- hooks ----

void TfrmMain::setOrderEngine(TdmPedido &engine)
{
    // "Exporta produtos" prices with the order engine.
    wireAction(QStringLiteral("mnuExpTab"), [this, &engine] {
        // A new screen is built on each click. The engine is captured by reference, so it has to
        // live as long as this window.
        TfrmPesqExpTab screen(m_dm, engine, m_ui, this);
        screen.exec();
    });
    // The only place reloadOrders is set, so callers check it first. A reference-data error is
    // logged and shown, not passed on.
    reloadOrders = [this, &engine] {
        try {
            engine.LoadReferenceData();
        } catch (const VeskError &e) {
            m_ui.error(FailureLog::shown(e));
        }
    };
}

void TfrmMain::setTabScreenFactory(const QString &tabName, std::function<QWidget *(QWidget *)> factory)
{
    // Every entry that opens this tab and has no handler of its own gets one that shows the tab,
    // which through wireAction also enables it if permitted. For example, registering "tabPedido"
    // wires actPesqPedido.
    m_tabFactories.insert(tabName, std::move(factory));
    for (auto it = kTabOfAction.cbegin(); it != kTabOfAction.cend(); ++it) {
        if (it.value() == tabName && !m_handlers.contains(it.key()))
            wireAction(it.key(), [this, tabName] { showTab(tabName); });
    }
}

void TfrmMain::wireAction(const QString &name, std::function<void()> handler)
{
    // Replaces any handler already under this name; a name with no action just stores the handler.
    // An entry whose permission is not yet computed is enabled, and otherwise it follows its
    // stored permission.
    m_handlers.insert(name, std::move(handler));
    if (QAction *a = action(name))
        a->setEnabled(a->property(kPermitted).toBool() || !a->property(kPermitted).isValid());
}

QAction *TfrmMain::action(const QString &name) const
{
    // Returns null for an unknown name. Many callers use the result without checking, so names
    // must match those created in buildMenus.
    return m_actions.value(name);
}

bool TfrmMain::isPermitted(const QString &name) const
{
    const QAction *a = action(name);
    // False for an unknown entry and for one whose permission has not been computed yet.
    return a && a->property(kPermitted).toBool();
}

// ---- permissions ----

void TfrmMain::setPermitted(QAction *a, bool permitted)
{
    a->setProperty(kPermitted, permitted);
    // Example: "Digitar pedido" (tag 2) for a type 1 user is permitted, but it stays disabled
    // until a handler for it is wired, and wireAction then enables it.
    const bool wired = a->menu() != nullptr || m_handlers.contains(a->objectName());
    a->setEnabled(permitted && wired);
}

void TfrmMain::applyTags(const QList<QAction *> &actions, int userType)
{
    // Separators and untagged actions are skipped. A submenu's own action is set and then each of
    // its children is checked on its own tag.
    for (QAction *a : actions) {
        if (a->isSeparator() || !a->property(kTag).isValid())
            continue;
        setPermitted(a, a->property(kTag).toInt() >= userType);
        if (a->menu())
            applyTags(a->menu()->actions(), userType);
    }
}

void TfrmMain::ApplyPermissions()
{
    const int type = userTypeNumber(m_dm.global().UserType);
    // Tags are applied first on every call, which resets the narrowing below. Calling this again
    // therefore never compounds earlier refusals.
    applyTags(menuBar()->actions(), type);

    const bool dataValid = dataValidToday(m_dm.global());
    // Typing orders needs data valid today and a user type of at most 2, on top of the entry's tag
    // result. For example, type 2 with expired data leaves "Digitar pedido" and "Comprar falteiro"
    // refused.
    const bool mayTypeOrders = dataValid && type <= 2;
    for (const QString &name : {QStringLiteral("actCadPedido"), QStringLiteral("actCompraFal")})
        setPermitted(action(name), isPermitted(name) && mayTypeOrders);
    // Kit presence is read from the visibility ApplyInstallTypeRules set on the pre-order search
    // entry.
    const bool kits = action(QStringLiteral("actPesqPrePedido"))->isVisible();
    setPermitted(action(QStringLiteral("actCadPrePedido")), mayTypeOrders && kits);
    setPermitted(action(QStringLiteral("actCompraArq")), isPermitted(QStringLiteral("actCompraArq")) && type < 3);
    setPermitted(action(QStringLiteral("actFechar")), true);

    // Tab 1 (orders) needs type below 3 and tab 4 (pending titles) needs type below 2, whatever
    // the menu tags say.
    pgeMain->setTabVisible(1, type < 3);
    pgeMain->setTabVisible(4, type < 2);
    // A tab is a way into its menu entry's screen and follows the entry's
    // right: whoever may not use "Meus Pré-Pedidos" from the menu or the
    // tool bar does not get its tab either.
    pgeMain->setTabVisible(2, action(QStringLiteral("actPesqPrePedido"))->isVisible()
                                  && isPermitted(QStringLiteral("actPesqPrePedido")));

    // When typing pre-orders is allowed, the hint is empty and the tool tip falls back to each
    // entry's icon text.
    const QString hint = isPermitted(QStringLiteral("actCadPrePedido")) ? QString() : kNoKits;
    for (const QString &name : {QStringLiteral("actCadPrePedido"), QStringLiteral("actPesqPrePedido")}) {
        action(name)->setStatusTip(hint);
        action(name)->setToolTip(hint.isEmpty() ? action(name)->iconText() : hint);
    }

    // Each tab screen built so far is asked, by method name, to refresh its own rights.
    for (QWidget *screen : std::as_const(m_tabScreens))
        QMetaObject::invokeMethod(screen, "refreshPermissions", Qt::DirectConnection);

    // ApplyPermissions runs on each activation, which is where a pending send after an order
    // closed on an order tab gets noticed. The flag is cleared before the timer starts, so the
    // send is requested only once.
    const QString tab = currentTabName();
    TGlobal &g = m_dm.global();
    if ((tab == QLatin1String("tabPedido") || tab == QLatin1String("tabPrePedido")) && g.SendOnClose
        && g.OrderClosedFromScreen) {
        g.OrderClosedFromScreen = false;
        TimerEnvFec->start();
    }
}

void TfrmMain::ApplyInstallTypeRules()
{
    const QString type = m_dm.global().InstallType;
    // Installation types "4" and "5" have no shortage list: the shortage tab and the file and
    // shortage purchase entries are hidden.
    const bool noShortage = type == QLatin1String("4") || type == QLatin1String("5");
    pgeMain->setTabVisible(3, !noShortage);
    for (const QString &name : {QStringLiteral("actCompraArq"), QStringLiteral("actCompraFal"), QStringLiteral("actCadFaltas")})
        action(name)->setVisible(!noShortage);

    bool kits = false;
    try {
        // Any error reloading the lists counts as having no kits.
        m_dm.reloadLists();
        kits = m_dm.qryClientPrePedido.size() >= 2; // more than the "TODOS" row
    } catch (const VeskError &) {
        kits = false;
    }
    for (const QString &name : {QStringLiteral("actCadPrePedido"), QStringLiteral("actPesqPrePedido")})
        action(name)->setVisible(kits);
    sepPrePedido->setVisible(kits);
    // The pre-order tab needs kits and the search entry's permission. Before the first
    // ApplyPermissions that permission reads false, so the tab starts hidden.
    pgeMain->setTabVisible(2, kits && isPermitted(QStringLiteral("actPesqPrePedido")));
    QAction *typePreOrder = action(QStringLiteral("actCadPrePedido"));
    // Only narrows a permission already granted on valid data. With no kits the entry becomes
    // refused, and with kits it stays as it was.
    if (isPermitted(QStringLiteral("actCadPrePedido")) && dataValidToday(m_dm.global()))
        setPermitted(typePreOrder, kits);
    if (!isPermitted(QStringLiteral("actCadPrePedido"))) {
        for (const QString &name : {QStringLiteral("actCadPrePedido"), QStringLiteral("actPesqPrePedido")})
            action(name)->setToolTip(kNoKits);
    }
}

// ---- tabs ----

QString TfrmMain::currentTabName() const
{
    QWidget *page = pgeMain->currentWidget();
    // Empty when the tab widget has no current page.
    return page ? page->objectName() : QString();
}

bool TfrmMain::isTabShown(const QString &tabName) const
{
    // False for a hidden tab and for a name that matches no page.
    for (int i = 0; i < pgeMain->count(); ++i) {
        if (pgeMain->widget(i)->objectName() == tabName)
            return pgeMain->isTabVisible(i);
    }
    return false;
}

void TfrmMain::showTab(const QString &tabName)
{
    // A hidden tab stays hidden: it is hidden for a reason (rights, no
    // kits, the installation's type).
    for (int i = 0; i < pgeMain->count(); ++i) {
        // The hidden-tab rule holds for every caller, including the handlers wired by
        // setTabScreenFactory.
        if (pgeMain->widget(i)->objectName() == tabName && pgeMain->isTabVisible(i))
            pgeMain->setCurrentIndex(i);
    }
}

void TfrmMain::ensureTabScreen(const QString &tabName)
{
    // A screen is built only once per tab. On later visits it is asked to refresh instead, by
    // method name.
    if (m_tabScreens.contains(tabName)) {
        QMetaObject::invokeMethod(m_tabScreens.value(tabName), "refreshScreen", Qt::DirectConnection);
        return;
    }
    // A tab with no factory, no matching page or a factory returning null stays empty, and the
    // next visit tries again.
    const auto factory = m_tabFactories.value(tabName);
    if (!factory)
        return;
    QWidget *page = pgeMain->findChild<QWidget *>(tabName);
    if (!page)
        return;
    QWidget *screen = factory(page);
    if (!screen)
        return;
    // Clears any window flags so that the screen is embedded in the page instead of opening as its
    // own window.
    screen->setWindowFlags(Qt::Widget);
    page->layout()->addWidget(screen);
    screen->show();
    m_tabScreens.insert(tabName, screen);
}

void TfrmMain::onTabChanged(int)
{
    const QString tab = currentTabName();
    // The information tab has no factory. Its panel is created in showEvent, and until then
    // frmInfo is null and nothing happens.
    if (tab != QLatin1String("tabInfo"))
        ensureTabScreen(tab);
    else if (frmInfo)
        frmInfo->Activate();
    updateClosingEntries();
}

void TfrmMain::updateClosingEntries()
{
    const QString tab = currentTabName();
    const bool orders = tab == QLatin1String("tabPedido") || tab == QLatin1String("tabPrePedido");
    action(QStringLiteral("actPesqPedido2"))->setVisible(orders);
    action(QStringLiteral("actTransfPed"))->setVisible(orders);
}

// ---- window events ----

void TfrmMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // The panel is created on the first show because its panel heights depend on the page's real
    // height.
    if (!frmInfo) {
        QWidget *page = pgeMain->widget(0);
        frmInfo = new TfrmInfo(m_dm, page);
        // Lets the panel know whether it is currently on screen: its tab is current and the window
        // is visible.
        frmInfo->isShowing = [this] { return pgeMain->currentIndex() == 0 && isVisible(); };
        page->layout()->addWidget(frmInfo);
        frmInfo->show();
        // Example: a 600-pixel page gives (600-24)/3-15 = 177 pixels for each panel; a page under
        // 69 pixels gives 0 through the lower bound.
        const int panel = qMax(0, (page->height() - 24) / 3 - 15);
        frmInfo->pnlSuperior->setFixedHeight(panel);
        frmInfo->pnlInferior->setFixedHeight(panel);
        frmInfo->Activate();
    }
    // Runs on every show, so the current tab's screen is built or refreshed and the order-only
    // entries match the tab.
    onTabChanged(pgeMain->currentIndex());
}

void TfrmMain::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // Rights and data validity are applied again each time the window becomes active, except while
    // a library or the module holds the screen.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !m_activationSuspended) {
        ApplyPermissions();
        if (frmInfo && pgeMain->currentIndex() == 0)
            frmInfo->Activate();
    }
}

bool TfrmMain::event(QEvent *event)
{
    if (event->type() == QEvent::StatusTip) {
        // Status tips go to the hint panel instead of the status bar's message area, and the event
        // is consumed so the default handling does not run.
        pnlHint->setText(static_cast<QStatusTipEvent *>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

void TfrmMain::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    // The window stays where it was placed: the whole screen.
    if (isVisible() && !isMinimized() && pos() != m_home)
        QTimer::singleShot(0, this, [this] {
            if (pos() != m_home)
                move(m_home);
        });
}

void TfrmMain::Leave()
{
    // Leaving from another tab only returns to the information tab. From the information tab the
    // window closes, and m_leaving skips the exit question.
    if (pgeMain->currentIndex() != 0) {
        pgeMain->setCurrentIndex(0);
        return;
    }
    m_leaving = true;
    close();
    m_leaving = false;
}

void TfrmMain::closeEvent(QCloseEvent *event)
{
    // Closing any other way, for example from the title bar, asks first. Refusing keeps the window
    // open.
    if (!m_leaving && !m_ui.question(QStringLiteral("Deseja sair do sistema?"), true)) {
        event->ignore();
        return;
    }
    TimerEnvFec->stop();
    event->accept();
}

// ---- library calls ----

bool TfrmMain::libraryCall(const std::function<bool()> &call)
{
    // The library may throw or close the database connection. Afterwards activation is restored
    // and the connection reopened; a throw shows the error, closes the window and returns false.
    m_activationSuspended = true;
    bool result = false;
    bool failed = false;
    try {
        result = call();
    } catch (...) {
        failed = true;
    }
    m_activationSuspended = false;
    if (!m_dm.connection().isOpen())
        m_dm.connection().open();
    if (failed) {
        m_ui.error(QStringLiteral("Erro na DLL Leiautex."));
        close();
    }
    return result;
}

void TfrmMain::BuyByFile()
{
    const QVariantList params{m_dm.global().UserId, QStringLiteral("1"), QStringLiteral("0"), 0};
    libraryCall([&] {
        return ExternalModules::ShowFrmLeiautex(m_dm.programDir(), qApp, &m_dm.connection(), params).result;
    });
    // The library drops an order of a file that got no item before its
    // commit; an order without items found here is another desk's or
    // station's, being typed, and is left alone.
    if (reloadOrders)
        reloadOrders();
    // Orders, rights and the panel are refreshed after buying by file, because the library may
    // have added orders.
    ApplyPermissions();
    refreshInfoPanel();
}

void TfrmMain::ExportReturnFiles()
{
    const QVariantList params{m_dm.global().UserId, QStringLiteral("2"), QStringLiteral("1"), 0};
    libraryCall([&] {
        return ExternalModules::ShowFrmLeiautex(m_dm.programDir(), qApp, &m_dm.connection(), params).result;
    });
}

void TfrmMain::OpenLayoutEditor()
{
    libraryCall([&] { return ExternalModules::ShowFrmCadLayOut(m_dm.programDir(), qApp, &m_dm.connection()).result; });
}

// ---- send and receive ----

void TfrmMain::SendAndReceive(int mode)
{
    bool restart = false;
    bool called = false;
    // Read before the module runs, so the summary shown afterwards can compare the two states.
    const SendReceiveSummary before = SendReceiveSummary::read(m_dm.connection());
    m_activationSuspended = true;
    try {
        called = ExternalModules::ShowFrmVeskWeb(m_dm.programDir(), qApp, this, m_dm.BuildConnectionString(false), mode,
                                                 &restart).called;
    } catch (...) {
        restart = false;
    }
    m_activationSuspended = false;
    if (!m_dm.connection().isOpen())
        m_dm.connection().open();
    // When the module asks for a restart, no summary is shown and the installation restarts
    // through the sync program.
    if (restart) {
        restartInstallation();
        return;
    }
    afterSendAndReceive();
    // The module shows nothing of what it did: the person is told what went
    // and what came, or why nothing did.
    m_ui.warning(called ? SendReceiveSummary::describe(before, SendReceiveSummary::read(m_dm.connection()))
                        : SendReceiveSummary::moduleMissing(m_dm.programDir()),
                 QStringLiteral("Enviar e receber"));
}

void TfrmMain::afterSendAndReceive()
{
    // A settings load error is shown and the remaining steps still run.
    try {
        m_dm.LoadSettings();
    } catch (const VeskError &e) {
        m_ui.error(FailureLog::shown(e));
    }
    if (reloadOrders)
        reloadOrders();
    ApplyPermissions();
    // Same library call as ExportReturnFiles, except for the last parameter.
    const QVariantList params{m_dm.global().UserId, QStringLiteral("2"), QStringLiteral("1"), 1};
    libraryCall([&] {
        return ExternalModules::ShowFrmLeiautex(m_dm.programDir(), qApp, &m_dm.connection(), params).result;
    });
    RefreshMarketingPictures();
    // Runs after the settings reload, so the installation type and the kit list reflect what was
    // received.
    ApplyInstallTypeRules();
    refreshInfoPanel();
}

void TfrmMain::refreshInfoPanel()
{
    // The window's activation is suspended while a library has the screen,
    // so the panel would keep the notices and tips of before the call. On
    // another tab the panel catches up when its tab is shown again.
    if (frmInfo && currentTabName() == QLatin1String("tabInfo"))
        frmInfo->Activate();
}

void TfrmMain::restartInstallation()
{
    // Other visible top-level windows are closed first, except any whose name reads frmMain in
    // capitals.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w != this && w->isVisible() && w->objectName().toUpper() != QLatin1String("FRMMAIN"))
            w->close();
    }
    const QString sync = StartupRules::findSyncProgram(m_dm.programDir());
    // Uses the bundled name when no sync program is found in the program directory. The program
    // receives this executable's path and "/R:" followed by the system caption.
    startProcess(sync.isEmpty() ? StartupRules::SyncProgramName : sync,
                 {QApplication::applicationFilePath(), QStringLiteral("/R:") + UVeskConst::SystemCaption});
    // m_leaving skips the exit question. The application then quits even if other windows are
    // still open.
    m_leaving = true;
    close();
    m_leaving = false;
    QCoreApplication::quit();
}

// ---- pictures and log ----

void TfrmMain::RefreshMarketingPictures()
{
    try {
        TGlobal &g = m_dm.global();
        MarketingPictures pictures(m_dm.connection(), g.MarketingDir, m_dm.programDir());
        HttpDownload http;
        // Pictures are downloaded and stale ones pruned even before the panel exists; only the
        // slide update needs frmInfo. Any VeskError is logged and shown.
        pictures.download(http);
        pictures.prune();
        if (frmInfo)
            frmInfo->setSlides(pictures.slideList(), MarketingPictures::slideInterval(m_dm.connection()));
    } catch (const VeskError &e) {
        m_ui.error(FailureLog::shown(e));
    }
}

void TfrmMain::SendLog()
{
    SendLogArchive(m_dm);
}

} // namespace vesk

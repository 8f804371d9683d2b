#pragma once

#include "OrderEntryPresenter.h"
#include "OrderHeaderPanel.h"
#include "OrderGridView.h"
#include "OrderMarquee.h"
#include "common/ui/ElidedLabel.h"
#include "common/ui/UBase.h"
#include "model/OrderItem.h"
#include "orders/EngineModes.h"
#include "screens/UInfoDet.h"

#include <QDateTime>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTimer;

namespace vesk {

class Interaction;
class ItemGridModel;
class OrderFooter;
class OrderSearchPanel;
class ProductGridModel;
class TdmPedido;
class TdmVesk;

/// What the order screen reaches that is built elsewhere: the kit choice of
/// a pre-order and the flex dialog. Until one is registered the screen says
/// the function is not available and goes on.
struct OrderEntrySeams {
    /// Chooses and applies a kit for the current pre-order; false when the
    /// person cancelled (the screen then closes).
    static std::function<bool(QWidget *parent, TdmPedido &engine)> chooseKit;
    /// The flex dialog for the current row; true when the row was changed.
    static std::function<bool(QWidget *parent, TdmPedido &engine, int productId, double otherOrdersBalance)> editFlex;
};

/// The order screen ("Pedido manual"): one order typed, inspected, reopened
/// and closed, over the order engine. The item tab lists the order's items;
/// the typing tab lists the whole catalogue with the order's quantities.
/// Everything is reachable from the keyboard.
///
/// The screen is made of the header panel, the two grids with the search
/// panel, the footer and the marquee (each a widget of its own); it keeps
/// their controls by name, the key table and the order of the steps, and
/// asks OrderEntryPresenter for the decisions.
class TfrmCadPedido : public TfrmBase {
    Q_OBJECT
public:
    /// Opens an order (`number`), or picks a store and creates one when the
    /// number is empty. `mode` is "PEDIDO", "PREPEDIDO" or empty (buying the
    /// shortage list, with `buyShortages`). Throws VeskError when the order
    /// cannot be opened or created; `aborted()` tells a silent abort.
    TfrmCadPedido(TdmVesk &dm, TdmPedido &engine, Interaction &ui, const QString &number, const QString &mode,
                  bool buyShortages, QWidget *parent = nullptr);
    ~TfrmCadPedido() override;

    /// Opens the screen modally as the main window and the inquiries do;
    /// errors are shown with "Não foi possivel criar o pedido: ". Returns
    /// the number of the order it showed (empty when none).
    static QString Run(TdmVesk &dm, TdmPedido &engine, Interaction &ui, QWidget *parent, const QString &number,
                       const QString &mode, bool buyShortages);

    bool aborted() const { return m_aborted; }
    QString orderNumber() const { return m_number; }
    const QStringList &nextOrders() const { return m_nextOrders; }

    // Actions (keys and clicks).
    void FechaPedido();            // F12
    void CadPedido2();             // F5
    void ObsNot();                 // F6
    void ImgPro();                 // F7
    void FiltroSimilar();          // F8
    /// F9: the type-"4" messages in the detail window, walked with "<"
    /// and ">".
    void MsgPainel();
    /// The window F9 opened last (null before).
    TfrmInfoDet *messageWindow() const { return m_messageWindow; }
    void Flex();                   // F11
    /// The product file of the order's priced list, sent to the
    /// distributor and copied where the person chooses (Ctrl+F11).
    void ExportarProdutos();
    void Filtro();                 // F2, "EM PROMOÇÃO"
    void Lancamento();             // "LANÇAMENTOS"
    void CompraFaltas();
    void SeparaInativos();
    void ShowItemTab();            // F3
    bool ShowTypingTab();          // F4
    /// One tick of the 500 ms timer: the delayed header dialog or the search.
    void TimerTick();
    void MarqueeTick();
    /// The state-dependent controls, the totals and the hint line.
    void RefreshState();

    ProductGridModel *productModel() const { return m_products; }
    ItemGridModel *itemModel() const { return m_items; }
    bool listIsSearchResult() const { return m_listIsSearchResult; }
    /// Where the marquee is (tests).
    QString marqueeText() const;

    // The header panel (the order's number, store, unit, type and terms).
    OrderHeaderPanel *pnlPedido = nullptr;
    // Tabs.
    QTabWidget *pgcpedido = nullptr;
    QWidget *tbspedido = nullptr;
    QWidget *tbsdigit = nullptr;
    OrderGridView *grdItePed = nullptr;
    OrderGridView *grdProdut = nullptr;
    // The search panel's controls.
    QWidget *pnlBuscar = nullptr;
    QLineEdit *edtProcur = nullptr;
    QComboBox *cbxFornec = nullptr;
    QLabel *lblCaptionFiltro = nullptr;
    QComboBox *cbxCampoFiltro = nullptr;
    QCheckBox *chkPesquisaInteligente = nullptr;
    QPushButton *btnFiltro = nullptr;
    QPushButton *BtnLancamento = nullptr;
    ElidedLabel *lblPMaxiC = nullptr;
    // Footer (the footer's controls).
    QLabel *lblFiltroSimilar = nullptr;
    QLabel *lblObsNot = nullptr;
    ElidedLabel *lblHint = nullptr;
    QLabel *lblExportarProdutos = nullptr;
    ElidedLabel *lblFornec = nullptr;
    QLabel *lblMsgPainel = nullptr;
    QLabel *lblImgPro = nullptr;
    QLabel *lblFlex = nullptr;
    QWidget *pnlTotPedido = nullptr;
    QLabel *dbQtdIte = nullptr;
    QLabel *dbQtdPed = nullptr;
    QLabel *dbTotBrt = nullptr;
    QLabel *dbTotDes = nullptr;
    QLabel *dbTotRep = nullptr;
    QLabel *dbTotLiq = nullptr;
    QLabel *dbTotalST = nullptr;
    ElidedLabel *lblMinimo = nullptr;
    QLabel *lblCompraFaltas = nullptr;
    QLabel *lbl1 = nullptr;
    ElidedLabel *lblQtdProdEncontrado = nullptr;
    QPushButton *btnFechaPedido = nullptr;
    QWidget *pnlLegenda = nullptr;
    ElidedLabel *pnlLetreiro = nullptr;
    QTimer *Timer = nullptr;
    QTimer *TimerLet = nullptr;
    QTimer *tmrKit = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void done(int result) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void showFilterButtons(); // the promotion and launch buttons as the engine's filters stand
    void showFilteredList();
    /// The product list again from its first row, with its count.
    void showProductsFromTop();
    /// Runs an engine step; a failure is shown (the message between
    /// `prefix` and `suffix`) and the screen goes on. False when it failed.
    bool attempt(const std::function<void()> &step, const QString &prefix = QString(), const QString &suffix = QString());
    void build();
    void buildTabs();
    void prepare();
    void openOrCreate(const QString &number);
    bool dispatchKey(QWidget *target, QKeyEvent *key);
    bool productGridKey(QKeyEvent *key);
    bool itemGridKey(QKeyEvent *key);
    bool searchBoxKey(QKeyEvent *key);
    void onTabChanged(int index);
    void onProductRowChanged();
    void onItemRowChanged();
    void saveProductPending();
    void cancelProductPending();
    bool saveItemPending();
    void cancelItemEdit();
    void leaveItemGrid();
    void startItemInsert();
    void deleteCurrentItem();
    void afterItemsChanged(int focusProduct);
    void reopenIfClosed();
    bool mandatoryKitItem(int row) const;
    /// The current row of the active grid, as shown (null for none).
    std::optional<OrderItem> currentRow() const;
    void putGridsOnFirstRow();
    void searchTextChanged();
    void runSearch();
    void smartSearchClicked();
    void supplierChosen(int index);
    void refreshCount();
    void refreshHint();
    void refreshTotals();
    void refreshHeader();
    void refreshMinimum();
    void kitTick();
    /// Connects the controls to the screen's actions.
    void connectControls();
    bool closeWindow();
    void showError(const QString &prefix, const QString &message);
    OrderGridView *activeGrid() const;
    bool typingTabActive() const;
    bool locked() const;
    bool valid() const;
    QString status() const;

    TdmVesk &m_dm;
    TdmPedido &m_engine;
    std::optional<ModeScope> m_attended; // the engine is attended while the screen is open
    Interaction &m_ui;
    QString m_mode;
    bool m_buyShortages = false;
    QString m_number;
    QStringList m_nextOrders;
    bool m_aborted = false;
    bool m_prepared = false;
    bool m_closing = false;
    bool m_inHeaderDialog = false;
    ProductGridModel *m_products = nullptr;
    ItemGridModel *m_items = nullptr;
    QuantityTyping m_typed;
    QString m_codeTyped;
    QString m_flexMark;
    QDateTime m_lastKeystroke;
    bool m_smart = false;
    bool m_listIsSearchResult = false;
    QString m_lastSearch;
    bool m_similarOn = false;
    bool m_headerDialogDue = false;
    double m_otherFlexBalance = 0;
    OrderEntryPresenter m_presenter;
    OrderSearchPanel *m_search = nullptr;
    OrderFooter *m_footer = nullptr;
    OrderMarquee *m_marqueeBar = nullptr;
    QPointer<TfrmInfoDet> m_messageWindow;
};

} // namespace vesk

#pragma once

#include "common/ui/ElidedLabel.h"

#include <QWidget>

class QLabel;
class QPushButton;

namespace vesk {

struct CloseButtonState;
struct RunningTotals;

/// The legend of the grids' indicator pictures.
class OrderLegend : public QWidget {
    Q_OBJECT
public:
    explicit OrderLegend(QWidget *parent = nullptr);
};

/// The order's running totals: items and quantity, gross, discounts,
/// pass-through discount, net and tax substitution.
class OrderTotalsPanel : public QWidget {
    Q_OBJECT
public:
    explicit OrderTotalsPanel(QWidget *parent = nullptr);

    void showTotals(const RunningTotals &totals);

    QLabel *dbQtdIte = nullptr;
    QLabel *dbQtdPed = nullptr;
    QLabel *dbTotBrt = nullptr;
    QLabel *dbTotDes = nullptr;
    QLabel *dbTotRep = nullptr;
    QLabel *dbTotLiq = nullptr;
    QLabel *dbTotalST = nullptr;
};

/// The order screen's footer: the hint line, the action links with the
/// current row's supplier, the legend, the totals, the order's minimum, the
/// row count and the close button. The screen answers the links' clicks.
class OrderFooter : public QWidget {
    Q_OBJECT
public:
    explicit OrderFooter(QWidget *parent = nullptr);

    /// The similar-products link's caption while its filter is off.
    static QString similarCaption();

    void showMinimum(const QString &minimum);
    void showCloseButton(const CloseButtonState &state);
    /// The links that act on a click, in the order they stand.
    QList<QLabel *> links() const;

    ElidedLabel *lblHint = nullptr;
    QLabel *lblFiltroSimilar = nullptr;
    QLabel *lblObsNot = nullptr;
    QLabel *lblImgPro = nullptr;
    QLabel *lblMsgPainel = nullptr;
    QLabel *lblFlex = nullptr;
    QLabel *lblExportarProdutos = nullptr;
    QLabel *lblCompraFaltas = nullptr;
    QLabel *lbl1 = nullptr;
    ElidedLabel *lblFornec = nullptr;
    OrderLegend *pnlLegenda = nullptr;
    OrderTotalsPanel *pnlTotPedido = nullptr;
    ElidedLabel *lblMinimo = nullptr;
    ElidedLabel *lblQtdProdEncontrado = nullptr;
    QPushButton *btnFechaPedido = nullptr;
};

} // namespace vesk

/*
 * Lays out the order screen's footer from plain Qt widgets: a hint line, a row of underlined
 * clickable captions with the supplier's name, a legend of the grids' indicator pictures, a grid
 * of running totals and a closing box. OrderFooter creates the legend and totals panels as its
 * children, so Qt's parent ownership frees every widget along with the footer. Data flows one way:
 * the screen calls showTotals, showMinimum and showCloseButton whenever its state changes. The
 * footer connects nothing itself; the screen reaches the links through links() to react to clicks.
 */
#include "OrderFooter.h"

#include "OrderEntryPresenter.h"
#include "OrderGrids.h"
#include "orders/RunningTotals.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace vesk {

namespace {

/// A caption that runs an action when clicked.
QLabel *clickLabel(const QString &name, const QString &text, QWidget *parent)
{
    // Only the look of a link is set here: a hand cursor and an underlined font. Nothing in this
    // helper reacts to a click, so the owner of the label must catch it.
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setCursor(Qt::PointingHandCursor);
    QFont f = l->font();
    f.setUnderline(true);
    l->setFont(f);
    return l;
}

} // namespace

OrderLegend::OrderLegend(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pnlLegenda"));
    auto *legend = new QGridLayout(this);
    legend->setContentsMargins(0, 0, 0, 0);
    legend->setVerticalSpacing(0);
    // Legend order: available, unavailable, critical, controlled, shortage.
    const int images[5] = {0, 2, 1, 3, 4};
    for (int i = 0; i < 5; ++i) {
        auto *icon = new QLabel(this);
        // images[i] turns the legend position into orderIndicatorIcon's index. The icons draw
        // unavailable as 2 and critical as 1, while orderLegendText puts unavailable at position 1
        // and critical at 2. Changing one side without the other mislabels the balls.
        icon->setPixmap(orderIndicatorIcon(images[i]).pixmap(16, 16));
        // Entry i goes to row i % 3 and to the column pair starting at (i / 3) * 2. Entries 0–2
        // fill columns 0–1, and entries 3–4 fill rows 0–1 of columns 2–3.
        legend->addWidget(icon, i % 3, (i / 3) * 2);
        legend->addWidget(new QLabel(orderLegendText(i), this), i % 3, (i / 3) * 2 + 1);
    }
}

OrderTotalsPanel::OrderTotalsPanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pnlTotPedido"));
    auto *totals = new QGridLayout(this);
    totals->setContentsMargins(4, 0, 4, 0);
    totals->setVerticalSpacing(0);
    // Each value label gets an object name equal to its member, right alignment, bold text and a
    // 90-pixel minimum width, so the figures line up in a column.
    auto value = [this](const QString &name) {
        auto *l = new QLabel(this);
        l->setObjectName(name);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setMinimumWidth(90);
        l->setStyleSheet(QStringLiteral("font-weight: bold;"));
        return l;
    };
    dbQtdIte = value(QStringLiteral("dbQtdIte"));
    dbQtdPed = value(QStringLiteral("dbQtdPed"));
    dbTotBrt = value(QStringLiteral("dbTotBrt"));
    dbTotDes = value(QStringLiteral("dbTotDes"));
    dbTotRep = value(QStringLiteral("dbTotRep"));
    dbTotLiq = value(QStringLiteral("dbTotLiq"));
    dbTotalST = value(QStringLiteral("dbTotalST"));
    // Captions sit in column 0 or 3 with their values to the right. The first row splits into
    // total quantity (column 1) and then item count (column 2); the other left-hand values span
    // both columns.
    auto caption = [this](const char *text) { return new QLabel(QString::fromUtf8(text), this); };
    totals->addWidget(caption("Total / Qtde. Itens:"), 0, 0);
    totals->addWidget(dbQtdPed, 0, 1);
    totals->addWidget(dbQtdIte, 0, 2);
    totals->addWidget(caption("Total Bruto:"), 1, 0);
    totals->addWidget(dbTotBrt, 1, 1, 1, 2);
    totals->addWidget(caption("Descontos:"), 2, 0);
    totals->addWidget(dbTotDes, 2, 1, 1, 2);
    totals->addWidget(caption("Desc.Repasse:"), 0, 3);
    totals->addWidget(dbTotRep, 0, 4);
    totals->addWidget(caption("Total Liquido:"), 1, 3);
    totals->addWidget(dbTotLiq, 1, 4);
    totals->addWidget(caption("Valor Total ST:"), 2, 3);
    totals->addWidget(dbTotalST, 2, 4);
}

void OrderTotalsPanel::showTotals(const RunningTotals &t)
{
    // Figures are always formatted with Brazilian Portuguese conventions, whatever the system
    // locale, so 1234.5 shows as 1.234,50.
    const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    const auto money = [&brazil](double v) { return brazil.toString(v, 'f', 2); };
    dbQtdIte->setText(brazil.toString(t.ItemCount));
    // The quantity total is cast to int before display, which drops any fractional part: 12.7
    // shows as 12.
    dbQtdPed->setText(brazil.toString(int(t.TotalQty)));
    dbTotBrt->setText(money(t.TotalGross));
    dbTotDes->setText(money(t.TotalDiscount));
    dbTotRep->setText(money(t.TotalPassOn));
    dbTotLiq->setText(money(t.TotalNet));
    dbTotalST->setText(money(t.TotalST));
}

OrderFooter::OrderFooter(QWidget *parent) : QWidget(parent)
{
    // Three stacked rows: first the hint line, then the links with the supplier's name, then the
    // legend, the totals and the closing box.
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 0, 4, 2);
    outer->setSpacing(2);

    lblHint = new ElidedLabel(this);
    lblHint->setObjectName(QStringLiteral("lblHint"));
    lblHint->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    outer->addWidget(lblHint);

    auto *row = new QHBoxLayout;
    lblFiltroSimilar = clickLabel(QStringLiteral("lblFiltroSimilar"), similarCaption(), this);
    lblObsNot = clickLabel(QStringLiteral("lblObsNot"), QStringLiteral("Observação <F6>"), this);
    lblImgPro = clickLabel(QStringLiteral("lblImgPro"), QStringLiteral("Detalhes do Produto <F7>"), this);
    lblMsgPainel = clickLabel(QStringLiteral("lblMsgPainel"), QStringLiteral("Mensagens <F9>"), this);
    lblFlex = clickLabel(QStringLiteral("lblFlex"), QStringLiteral("Flex <F11>"), this);
    lblExportarProdutos = clickLabel(QStringLiteral("lblExportarProdutos"), QStringLiteral("Exportar produtos <CTRL + F11>"), this);
    lblCompraFaltas = clickLabel(QStringLiteral("lblCompraFaltas"), QStringLiteral("Incluir as faltas no pedido"), this);
    lbl1 = clickLabel(QStringLiteral("lbl1"), QStringLiteral("Separar itens inativos"), this);
    // Links are added in the order links() returns, so that list decides both their left-to-right
    // placement here and the set the screen handles.
    for (QLabel *l : links())
        row->addWidget(l);
    // The supplier's name, right-aligned, takes what the links leave.
    lblFornec = new ElidedLabel(this);
    lblFornec->setObjectName(QStringLiteral("lblFornec"));
    lblFornec->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblFornec->setMinimumWidth(lblFornec->fontMetrics().averageCharWidth() * 30); // most names whole
    row->addWidget(lblFornec, 1);
    outer->addLayout(row);

    auto *bottom = new QHBoxLayout;
    pnlLegenda = new OrderLegend(this);
    bottom->addWidget(pnlLegenda);
    // The stretch pushes the totals and the closing box to the right edge and leaves the legend at
    // the left.
    bottom->addStretch(1);
    pnlTotPedido = new OrderTotalsPanel(this);
    bottom->addWidget(pnlTotPedido);

    auto *closeBox = new QVBoxLayout;
    lblMinimo = new ElidedLabel(this);
    lblMinimo->setObjectName(QStringLiteral("lblMinimo"));
    // Room reserved for a minimum in the thousands; never sized to its text.
    lblMinimo->setMinimumWidth(lblMinimo->fontMetrics().horizontalAdvance(QStringLiteral("Mínimo para o pedido: R$ 99.999,99")));
    lblQtdProdEncontrado = new ElidedLabel(this);
    lblQtdProdEncontrado->setObjectName(QStringLiteral("lblQtdProdEncontrado"));
    btnFechaPedido = new QPushButton(QStringLiteral("Fechar Pedido <F12>"), this);
    btnFechaPedido->setObjectName(QStringLiteral("btnFechaPedido"));
    btnFechaPedido->setMinimumHeight(34);
    // Without auto-default, the button does not become the one that Enter presses when the footer
    // sits inside a dialog.
    btnFechaPedido->setAutoDefault(false);
    closeBox->addWidget(lblMinimo);
    closeBox->addWidget(lblQtdProdEncontrado);
    closeBox->addWidget(btnFechaPedido);
    bottom->addLayout(closeBox);
    outer->addLayout(bottom);
}

QString OrderFooter::similarCaption()
{
    return QStringLiteral("Filtro Similares <F8>");
}

QList<QLabel *> OrderFooter::links() const
{
    // This order must match the constructor's row. A new link needs an entry here to be laid out
    // and to be reached by the screen.
    return {lblFiltroSimilar, lblObsNot, lblImgPro, lblMsgPainel, lblFlex, lblExportarProdutos, lblCompraFaltas, lbl1};
}

void OrderFooter::showMinimum(const QString &minimum)
{
    // The caller passes the figure already formatted; only the caption is prepended.
    lblMinimo->setText(QStringLiteral("Mínimo para o pedido: ") + minimum);
}

void OrderFooter::showCloseButton(const CloseButtonState &close)
{
    // All four properties are overwritten on every call, so the caller must fill each field; no
    // earlier caption, hint or state is kept.
    btnFechaPedido->setVisible(close.visible);
    btnFechaPedido->setText(close.caption);
    btnFechaPedido->setToolTip(close.hint);
    btnFechaPedido->setEnabled(close.enabled);
}

} // namespace vesk

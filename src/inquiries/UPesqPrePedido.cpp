/*
 * Adds a bold label above the order grid of the pre-order inquiry that names the kit of the
 * current row. Each time the current row changes, the label's text is rebuilt from a lookup of the
 * row's kit id.
 */
#include "UPesqPrePedido.h"

#include "common/Interaction.h"
#include "common/Sql.h"
#include "app/UDmVesk.h"

#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

namespace vesk {

TfrmPesqPrePedido::TfrmPesqPrePedido(TdmVesk &dm, TdmPedido &engine, QWidget *parent)
    : TfrmPesqPedido(dm, engine, parent, OrderInquiry::Kind::PreOrders)
{
    lblKitPrePedido = new QLabel(QStringLiteral("Kit do pedido:"), pnlConteudo);
    lblKitPrePedido->setObjectName(QStringLiteral("lblKitPrePedido"));
    QFont bold = lblKitPrePedido->font();
    bold.setBold(true);
    lblKitPrePedido->setFont(bold);
    auto *layout = static_cast<QVBoxLayout *>(pnlConteudo->layout());
    layout->insertWidget(layout->indexOf(grdPedido), lblKitPrePedido);
    // Run once here so the label already shows the kit of whatever row is current when
    // construction ends.
    currentRowChanged();
}

void TfrmPesqPrePedido::currentRowChanged()
{
    TfrmPesqPedido::currentRowChanged();
    // Guards any call that arrives before this constructor has created the label.
    if (!lblKitPrePedido)
        return;
    QString kit;
    const QVariant id = currentValue(QStringLiteral("PED_KCB_IDENTI"));
    // A null or non-positive kit id means no lookup, so kit stays empty and the label shows only
    // its caption.
    if (id.toInt() > 0) {
        guarded([&] {
            kit = Sql::scalar(m_dm.connection(), QStringLiteral("SELECT KCB_DESCRI FROM TPD_KITCAB WHERE KCB_IDENTI = ?"),
                              {id.toInt()}).toString();
        });
    }
    lblKitPrePedido->setText(kit.isEmpty() ? QStringLiteral("Kit do pedido:") : QStringLiteral("Kit do pedido: ") + kit);
}

} // namespace vesk

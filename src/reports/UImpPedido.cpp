/*
 * Supplies the "Orçamentos" dialog, whose createReport builds TfrmRelPedido from the shared
 * filters.
 */
#include "UImpPedido.h"

namespace vesk {

TfrmImpPedido::TfrmImpPedido(QSqlDatabase db, const std::vector<StoreListRow> &stores, QWidget *parent)
    : TfrmBaseImp(std::move(db), stores, parent)
{
    setObjectName(QStringLiteral("frmImpPedido"));
    setWindowTitle(QStringLiteral("Orçamentos"));
}

std::unique_ptr<TfrmBaseRel> TfrmImpPedido::createReport(const ReportRequest &request)
{
    return std::make_unique<TfrmRelPedido>(m_db, request);
}

QString TfrmImpPedido::noFilterWarning() const
{
    // Non-empty, so request() refuses a report with no order, date or store.
    return QStringLiteral("Selecione pela uma condição de filtro");
}

} // namespace vesk

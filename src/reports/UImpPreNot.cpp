/*
 * Supplies the "Notas / Pré Notas" dialog, whose createReport builds TfrmRelPreNot from the shared
 * filters.
 */
#include "UImpPreNot.h"

namespace vesk {

TfrmImpPreNot::TfrmImpPreNot(QSqlDatabase db, const std::vector<StoreListRow> &stores, QWidget *parent)
    : TfrmBaseImp(std::move(db), stores, parent)
{
    setObjectName(QStringLiteral("frmImpPreNot"));
    setWindowTitle(QStringLiteral("Notas / Pré Notas"));
}

std::unique_ptr<TfrmBaseRel> TfrmImpPreNot::createReport(const ReportRequest &request)
{
    return std::make_unique<TfrmRelPreNot>(m_db, request);
}

QString TfrmImpPreNot::noFilterWarning() const
{
    // Non-empty, so request() refuses a report with no order, date or store.
    return QStringLiteral("Selecione pelo menos uma condição de filtro");
}

} // namespace vesk

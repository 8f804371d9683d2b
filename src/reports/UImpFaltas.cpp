#include "UImpFaltas.h"

namespace vesk {

TfrmImpFaltas::TfrmImpFaltas(QSqlDatabase db, const std::vector<StoreListRow> &stores, QWidget *parent)
    : TfrmBaseImp(std::move(db), stores, parent)
{
    setObjectName(QStringLiteral("frmImpFaltas"));
    setWindowTitle(QStringLiteral("Faltas"));
}

std::unique_ptr<TfrmBaseRel> TfrmImpFaltas::createReport(const ReportRequest &request)
{
    return std::make_unique<TfrmRelFaltas>(m_db, request);
}

QString TfrmImpFaltas::noFilterWarning() const
{
    // With no filter every returned order with a cut item is listed.
    return QString();
}

} // namespace vesk

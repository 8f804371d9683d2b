#pragma once

#include "UBaseImp.h"

namespace vesk {

/// The report dialog "Orçamentos": its filters create `TfrmRelPedido`.
class TfrmImpPedido : public TfrmBaseImp {
    Q_OBJECT
public:
    TfrmImpPedido(QSqlDatabase db, const std::vector<StoreListRow> &stores, QWidget *parent = nullptr);

protected:
    std::unique_ptr<TfrmBaseRel> createReport(const ReportRequest &request) override;
    QString noFilterWarning() const override;
};

} // namespace vesk

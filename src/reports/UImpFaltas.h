#pragma once

#include "UBaseImp.h"

namespace vesk {

/// The report dialog "Faltas": its filters create `TfrmRelFaltas`.
class TfrmImpFaltas : public TfrmBaseImp {
    Q_OBJECT
public:
    TfrmImpFaltas(QSqlDatabase db, const std::vector<StoreListRow> &stores, QWidget *parent = nullptr);

protected:
    std::unique_ptr<TfrmBaseRel> createReport(const ReportRequest &request) override;
    QString noFilterWarning() const override;
};

} // namespace vesk

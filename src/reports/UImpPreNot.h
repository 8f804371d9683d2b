#pragma once

#include "UBaseImp.h"

namespace vesk {

/// The report dialog "Notas / Pré Notas": its filters create `TfrmRelPreNot`.
class TfrmImpPreNot : public TfrmBaseImp {
    Q_OBJECT
public:
    TfrmImpPreNot(QSqlDatabase db, const std::vector<StoreListRow> &stores, QWidget *parent = nullptr);

protected:
    std::unique_ptr<TfrmBaseRel> createReport(const ReportRequest &request) override;
    QString noFilterWarning() const override;
};

} // namespace vesk

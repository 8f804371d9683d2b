#pragma once

#include "OrderReturns.h"
#include "common/ui/UBase.h"

#include <QDate>
#include <QSqlDatabase>

class QLabel;
class QTableView;

namespace vesk {

class GridModel;

/// "Retorno(s)": what the distributor sent back for one order — its
/// pre-invoices and invoices with their totals, every returned item with
/// how it was served, and the sums over all of them. Read-only.
class TfrmPesqRetPed : public TfrmBase {
    Q_OBJECT
public:
    /// Opens the order's data at once; errors propagate to the caller.
    TfrmPesqRetPed(QSqlDatabase db, const QString &number, int storeId, const QDate &orderDate, QWidget *parent = nullptr);

    GridModel *returns() const { return m_returns; }
    GridModel *items() const { return m_items; }
    const OrderReturns::Totals &totals() const { return m_totals; }
    /// The rows each of the two fixed columns merges from `row` on (1 when
    /// the cell stands alone, 0 when it is merged into the row above).
    int spanAt(int row, int column) const;

    QLabel *lblPedImp = nullptr;
    QLabel *lblPedExt = nullptr;
    QLabel *lblClient = nullptr;
    QLabel *lblDesSit = nullptr;
    QTableView *GrdRetPed = nullptr;
    QTableView *GrdRetIte = nullptr;
    QTableView *GrdRetIteFixed = nullptr;

private:
    void load();
    void buildScreen();
    void mergeRuns();
    QVariant itemStyle(int row, const QString &field, int role) const;

    QSqlDatabase m_db;
    OrderReturns::Key m_key;
    OrderReturns::Header m_header;
    OrderReturns::Totals m_totals;
    GridModel *m_returns = nullptr;
    GridModel *m_items = nullptr;
    QList<QLabel *> m_headerValues;
    QList<QLabel *> m_totalValues;
};

} // namespace vesk

#pragma once

#include "ReportDocument.h"
#include "ReportLayout.h"
#include "common/Clock.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>

#include <optional>

class QPrinter;
class QWidget;

namespace vesk {

/// Base of the printed reports: a report read once from the database and
/// laid out once into pages, then shown in a print preview, sent to a
/// printer or written into a PDF file. Other screens (the order inquiries)
/// create a report for one order and call Preview() or ExportToPdf().
class TfrmBaseRel {
public:
    explicit TfrmBaseRel(reports::ReportDocument document);
    virtual ~TfrmBaseRel();

    const reports::ReportDocument &document() const { return m_document; }
    /// The pages, laid out on first use.
    const reports::PageModel &pages();
    bool isEmpty() const { return m_document.isEmpty(); }
    QString caption() const { return m_document.title; }

    /// The print preview (modal), from which the user prints.
    void Preview(QWidget *parent);
    /// Paints every page on a printer set up by the caller.
    void Print(QPrinter &printer);
    /// Writes the report into a PDF file; throws VeskError.
    void ExportToPdf(const QString &fileName);

private:
    reports::ReportDocument m_document;
    std::optional<reports::PageModel> m_pages;
};

/// The filters a report is created with: the page-break flag, the store
/// (0 = all), the day (invalid = any) and the order number (eleven digits,
/// empty = any).
struct ReportRequest {
    bool pageBreak = false;
    int storeId = 0;
    QDate date;
    QString orderNumber;
    QDate printDate = Clock::today();
};

/// "Orçamento": the orders in states "0", "2" and "3". Throws VeskError
/// "Erro ao abrir pedidos" when the data cannot be read.
class TfrmRelPedido : public TfrmBaseRel {
public:
    TfrmRelPedido(const QSqlDatabase &db, const ReportRequest &request);
};

/// "Relatório de Notas / Pré Notas": what the distributor returned.
class TfrmRelPreNot : public TfrmBaseRel {
public:
    TfrmRelPreNot(const QSqlDatabase &db, const ReportRequest &request);
};

/// "Relatório de Faltas": the returned items whose quantity was cut.
class TfrmRelFaltas : public TfrmBaseRel {
public:
    TfrmRelFaltas(const QSqlDatabase &db, const ReportRequest &request);
};

} // namespace vesk

/*
 * Reads a report document through a builder that rewraps its errors and lays it out into pages
 * once. It then sends those cached pages to the print preview, a printer or a PDF file. Preview's
 * paint requests go through Print, so every output uses the same page model.
 */
#include "UBaseRel.h"

#include "ReportData.h"
#include "common/VeskError.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace vesk {

namespace {

reports::ReportFilter filterOf(const ReportRequest &r)
{
    return {r.orderNumber, r.date, r.storeId, r.pageBreak};
}

template <class Build>
reports::ReportDocument read(Build build)
{
    try {
        return build();
    } catch (const VeskError &e) {
        // Only VeskError is rewrapped, keeping its message in parentheses; other exceptions pass
        // unchanged.
        throw VeskError(QStringLiteral("Erro ao abrir pedidos (%1)").arg(e.message()));
    }
}

} // namespace

TfrmBaseRel::TfrmBaseRel(reports::ReportDocument document) : m_document(std::move(document)) {}

TfrmBaseRel::~TfrmBaseRel() = default;

const reports::PageModel &TfrmBaseRel::pages()
{
    // Layout runs on the first call only; later previews, prints and exports reuse it.
    if (!m_pages)
        m_pages = reports::layOutReport(m_document);
    return *m_pages;
}

void TfrmBaseRel::Print(QPrinter &printer)
{
    const reports::PageModel &model = pages();
    printer.setFullPage(true);
    // Full page with zero margins, so the model's point coordinates start at the paper's corner.
    printer.setPageLayout(QPageLayout(QPageSize(model.pageSize, QPageSize::Point), QPageLayout::Portrait,
                                      QMarginsF(0, 0, 0, 0)));
    printer.setDocName(m_document.title);
    QPainter painter;
    if (!painter.begin(&printer))
        throw VeskError(QStringLiteral("Não foi possível iniciar a impressão"));
    reports::paintPages(painter, printer, model);
    painter.end();
}

void TfrmBaseRel::Preview(QWidget *parent)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(true);
    printer.setPageLayout(QPageLayout(QPageSize(pages().pageSize, QPageSize::Point), QPageLayout::Portrait,
                                      QMarginsF(0, 0, 0, 0)));
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(m_document.title);
    // Called for the first display and again for each refresh or print from the dialog, each time
    // on the dialog's printer.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [this](QPrinter *p) { Print(*p); });
    dialog.resize(900, 760);
    dialog.exec();
}

void TfrmBaseRel::ExportToPdf(const QString &fileName)
{
    reports::writePdf(pages(), fileName, m_document.title);
}

TfrmRelPedido::TfrmRelPedido(const QSqlDatabase &db, const ReportRequest &r)
    : TfrmBaseRel(read([&] { return reports::ordersReport(db, filterOf(r), r.printDate); }))
{
}

TfrmRelPreNot::TfrmRelPreNot(const QSqlDatabase &db, const ReportRequest &r)
    : TfrmBaseRel(read([&] { return reports::returnsReport(db, filterOf(r), r.printDate); }))
{
}

TfrmRelFaltas::TfrmRelFaltas(const QSqlDatabase &db, const ReportRequest &r)
    : TfrmBaseRel(read([&] { return reports::shortagesReport(db, filterOf(r), r.printDate); }))
{
}

} // namespace vesk

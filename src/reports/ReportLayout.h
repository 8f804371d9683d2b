#pragma once

#include "ReportDocument.h"

#include <QLineF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <vector>

class QPagedPaintDevice;
class QPainter;

namespace vesk::reports {

/// A text placed on a page, in points (1/72 inch) from the page's corner.
struct PageText {
    QRectF rect;
    QString text;
    int alignment = 0; // Qt::Alignment flags
    bool bold = false;
    int size = 8;      // in points
};

struct ReportPage {
    std::vector<PageText> texts;
    std::vector<QLineF> lines;
};

/// A report cut into pages once; every output paints these same pages, so
/// the preview, the printer and the PDF file never disagree.
struct PageModel {
    QSizeF pageSize; // points
    std::vector<ReportPage> pages;

    int pageCount() const { return int(pages.size()); }
    /// Every text of a page, in reading order, one line per band row.
    QString pageText(int page) const;
};

/// A4 portrait, in points.
QSizeF a4Points();

/// Lays a report out: the page header on the first page, the column titles
/// in each group header (and again when a group goes on to the next page),
/// the detail rows, the group footer kept whole, a new page per group when
/// asked, and the page footer (program, page, date, maker) on the last page.
/// Needs a GUI application (font metrics).
PageModel layOutReport(const ReportDocument &doc, QSizeF pageSize = a4Points());

/// Paints one page scaled to the painter's device width.
void paintPage(QPainter &painter, const PageModel &model, int page, double deviceWidth);
/// Paints every page on a paged device (printer, PDF writer) already begun
/// by `painter`.
void paintPages(QPainter &painter, QPagedPaintDevice &device, const PageModel &model);
/// Writes the pages into a PDF file; throws VeskError when the file cannot
/// be written.
void writePdf(const PageModel &model, const QString &fileName, const QString &title);

} // namespace vesk::reports

#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <vector>

namespace vesk::reports {

/// One "label value" pair of a group header or footer line.
struct ReportField {
    QString label;
    QString value;
};
using ReportLine = std::vector<ReportField>;

/// A column of the detail band: its title, its share of the page width and
/// whether its values are numbers (right-aligned).
struct ReportColumn {
    QString title;
    double weight = 1;
    bool numeric = false;
};

/// One group of a banded report: the rows of one order, with the lines
/// printed above and below them.
struct ReportGroup {
    QString key;
    std::vector<ReportLine> header;
    std::vector<QStringList> rows;
    QStringList totalRow; // sums printed under the columns, when any
    std::vector<ReportLine> footer;
};

/// What a banded report prints, already read from the database and
/// formatted: no geometry here. The layout (ReportLayout) cuts it into
/// pages once; preview, printer and PDF paint the same pages.
struct ReportDocument {
    QString title;        // the report's caption
    QString description;  // under the title on the first page
    QString programName;  // first part of the page footer
    QString maker = QStringLiteral("Brannox");
    QDate printDate;
    bool pageBreakPerGroup = false;
    std::vector<ReportColumn> columns;
    std::vector<ReportGroup> groups;

    bool isEmpty() const { return groups.empty(); }
};

} // namespace vesk::reports

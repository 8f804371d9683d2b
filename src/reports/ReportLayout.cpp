#include "ReportLayout.h"

#include "common/VeskError.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <algorithm>
#include <map>

namespace vesk::reports {

namespace {

constexpr double kMargin = 28;      // about 1 cm
constexpr double kFieldGap = 10;
constexpr double kCellPadding = 2;
constexpr int kBodySize = 8;
constexpr int kTitleSize = 13;

QFont reportFont(int size, bool bold)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setStyleHint(QFont::SansSerif);
    // Pixel sizes in the layout's units (points): the painter's scale turns
    // them into the device's resolution, and the metrics do not depend on
    // the screen the layout happens to run on.
    f.setPixelSize(size);
    f.setBold(bold);
    return f;
}

class PageBuilder {
public:
    PageBuilder(const ReportDocument &doc, QSizeF pageSize)
        : m_doc(doc), m_size(pageSize), m_width(pageSize.width() - 2 * kMargin),
          m_body(reportFont(kBodySize, false)), m_bodyBold(reportFont(kBodySize, true))
    {
        m_lineHeight = std::ceil(m_body.height() * 1.25);
        std::vector<double> widths = fittedWidths();
        if (widths.empty())
            widths = weightedWidths();
        // A column title is never cut: a narrow column takes what it needs
        // from the widest one.
        for (size_t i = 0; i < widths.size(); ++i) {
            const double needed = m_bodyBold.horizontalAdvance(doc.columns[i].title) + 2 * kCellPadding + 2;
            if (widths[i] >= needed)
                continue;
            const auto widest = std::max_element(widths.begin(), widths.end());
            const double taken = std::min(needed - widths[i], *widest - needed);
            if (taken > 0 && &*widest != &widths[i]) {
                *widest -= taken;
                widths[i] += taken;
            }
        }
        double x = kMargin;
        for (double w : widths) {
            m_columnX.push_back({x, w});
            x += w;
        }
        m_footerHeight = 3 * m_lineHeight + 4;
    }

    PageModel build()
    {
        newPage();
        addPageHeader();
        bool firstGroup = true;
        for (const ReportGroup &g : m_doc.groups) {
            if (m_doc.pageBreakPerGroup && !firstGroup)
                newPage();
            addGroup(g);
            firstGroup = false;
        }
        addPageFooter();
        return std::move(m_model);
    }

private:
    std::vector<double> weightedWidths() const
    {
        double total = 0;
        for (const ReportColumn &c : m_doc.columns)
            total += c.weight;
        std::vector<double> widths;
        for (const ReportColumn &c : m_doc.columns)
            widths.push_back(total > 0 ? m_width * c.weight / total : 0);
        return widths;
    }

    // Each column as wide as its widest text, the room left shared by the
    // text columns by their weight: a product's name is not cut while the
    // number columns beside it stand half empty. Empty when even the
    // numbers leave too little room; the weights share the page then.
    std::vector<double> fittedWidths() const
    {
        const size_t n = m_doc.columns.size();
        std::vector<double> needed(n, 0);
        for (size_t i = 0; i < n; ++i)
            needed[i] = m_bodyBold.horizontalAdvance(m_doc.columns[i].title);
        for (const ReportGroup &g : m_doc.groups) {
            for (const QStringList &cells : g.rows)
                for (size_t i = 0; i < n && int(i) < cells.size(); ++i)
                    needed[i] = std::max(needed[i], m_body.horizontalAdvance(cells[int(i)]));
            // The totals' labels run over the empty cells after them; the
            // sums stand in their own columns.
            for (size_t i = 0; i < n && int(i) < g.totalRow.size(); ++i)
                if (m_doc.columns[i].numeric)
                    needed[i] = std::max(needed[i], m_bodyBold.horizontalAdvance(g.totalRow[int(i)]));
        }
        double sum = 0;
        double textWeight = 0;
        for (size_t i = 0; i < n; ++i) {
            needed[i] = std::ceil(needed[i]) + 2 * kCellPadding + 2;
            sum += needed[i];
            if (!m_doc.columns[i].numeric)
                textWeight += m_doc.columns[i].weight;
        }
        if (n == 0 || textWeight <= 0)
            return {};
        if (sum <= m_width) {
            const double spare = m_width - sum;
            for (size_t i = 0; i < n; ++i)
                if (!m_doc.columns[i].numeric)
                    needed[i] += spare * m_doc.columns[i].weight / textWeight;
            return needed;
        }
        // Too long a text: the numbers keep their width (a number is never
        // cut), the lighter text columns (a code) theirs as far as their
        // share allows, and the heaviest (the product's name) the rest.
        double rest = m_width;
        size_t heaviest = n;
        for (size_t i = 0; i < n; ++i) {
            if (m_doc.columns[i].numeric)
                rest -= needed[i];
            else if (heaviest == n || m_doc.columns[i].weight > m_doc.columns[heaviest].weight)
                heaviest = i;
        }
        if (rest < m_width / 3)
            return {};
        const double texts = rest;
        for (size_t i = 0; i < n; ++i) {
            if (m_doc.columns[i].numeric || i == heaviest)
                continue;
            needed[i] = std::min(needed[i], texts * m_doc.columns[i].weight / textWeight);
            rest -= needed[i];
        }
        needed[heaviest] = rest;
        return needed;
    }

    ReportPage &page() { return m_model.pages.back(); }
    double bottom() const { return m_size.height() - kMargin - m_footerHeight; }
    bool fits(double height) const { return m_y + height <= bottom() + 0.01; }

    void newPage()
    {
        m_model.pageSize = m_size;
        m_model.pages.emplace_back();
        m_y = kMargin;
    }

    void text(const QRectF &r, const QString &t, int alignment, bool bold = false, int size = kBodySize)
    {
        const QFontMetricsF fm = size == kBodySize ? (bold ? m_bodyBold : m_body) : QFontMetricsF(reportFont(size, bold));
        const QString shown = fm.elidedText(t, Qt::ElideRight, r.width());
        page().texts.push_back({r, shown, alignment, bold, size});
    }

    void rule(double y, double weight = 0)
    {
        (void)weight;
        page().lines.emplace_back(kMargin, y, kMargin + m_width, y);
    }

    void addPageHeader()
    {
        const double titleHeight = std::ceil(QFontMetricsF(reportFont(kTitleSize, true)).height() * 1.3);
        text(QRectF(kMargin, m_y, m_width, titleHeight), m_doc.title, Qt::AlignLeft | Qt::AlignVCenter, true,
             kTitleSize);
        m_y += titleHeight;
        text(QRectF(kMargin, m_y, m_width, m_lineHeight), m_doc.description, Qt::AlignLeft | Qt::AlignVCenter);
        m_y += m_lineHeight + 2;
        rule(m_y);
        m_y += 6;
    }

    // A line of "label value" pairs sharing the width equally.
    void fieldLine(const ReportLine &line)
    {
        if (line.empty())
            return;
        const double cell = m_width / double(line.size());
        double x = kMargin;
        for (const ReportField &f : line) {
            double labelWidth = 0;
            if (!f.label.isEmpty()) {
                labelWidth = std::min(m_body.horizontalAdvance(f.label) + 4, cell * 0.7);
                text(QRectF(x, m_y, labelWidth, m_lineHeight), f.label, Qt::AlignLeft | Qt::AlignVCenter);
            }
            text(QRectF(x + labelWidth, m_y, cell - labelWidth - kFieldGap, m_lineHeight), f.value,
                 Qt::AlignLeft | Qt::AlignVCenter, true);
            x += cell;
        }
        m_y += m_lineHeight;
    }

    void row(const QStringList &cells, bool bold, bool spanEmpty = false)
    {
        for (int i = 0; i < int(m_columnX.size()) && i < cells.size(); ++i) {
            if (cells[i].isEmpty())
                continue;
            double width = m_columnX[i].second;
            // A label in the totals row runs over the empty cells after it.
            if (spanEmpty) {
                for (int j = i + 1; j < int(m_columnX.size()) && j < cells.size() && cells[j].isEmpty(); ++j)
                    width += m_columnX[j].second;
            }
            const bool numeric = m_doc.columns[i].numeric;
            text(QRectF(m_columnX[i].first + kCellPadding, m_y, width - 2 * kCellPadding, m_lineHeight), cells[i],
                 (numeric ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter, bold);
        }
        m_y += m_lineHeight;
    }

    void columnTitles()
    {
        QStringList titles;
        for (const ReportColumn &c : m_doc.columns)
            titles << c.title;
        row(titles, true);
        rule(m_y);
        m_y += 2;
    }

    double columnTitlesHeight() const { return m_lineHeight + 2; }
    double headerHeight(const ReportGroup &g) const { return double(g.header.size()) * m_lineHeight + 4; }
    double footerHeight(const ReportGroup &g) const
    {
        return (g.totalRow.isEmpty() ? 0 : m_lineHeight) + double(g.footer.size()) * m_lineHeight + 6;
    }

    void addGroup(const ReportGroup &g)
    {
        // The header never stands alone at the foot of a page: it goes with
        // the column titles and the first row.
        const double opening = headerHeight(g) + columnTitlesHeight() + (g.rows.empty() ? 0 : m_lineHeight);
        if (!fits(opening))
            newPage();
        for (const ReportLine &line : g.header)
            fieldLine(line);
        m_y += 4;
        columnTitles();
        for (const QStringList &cells : g.rows) {
            if (!fits(m_lineHeight)) {
                newPage();
                columnTitles();
            }
            row(cells, false);
        }
        // The footer is kept whole.
        if (!fits(footerHeight(g))) {
            newPage();
        }
        rule(m_y + 1);
        m_y += 3;
        if (!g.totalRow.isEmpty())
            row(g.totalRow, true, true);
        for (const ReportLine &line : g.footer)
            fieldLine(line);
        m_y += 10;
    }

    void addPageFooter()
    {
        double y = m_size.height() - kMargin - m_footerHeight + 4;
        rule(y);
        y += 2;
        const double third = m_width / 3;
        text(QRectF(kMargin, y, third, m_lineHeight), m_doc.programName, Qt::AlignLeft | Qt::AlignVCenter);
        text(QRectF(kMargin + third, y, third, m_lineHeight),
             QStringLiteral("Página %1").arg(m_model.pages.size()), Qt::AlignHCenter | Qt::AlignVCenter);
        text(QRectF(kMargin + 2 * third, y, third, m_lineHeight),
             m_doc.printDate.toString(QStringLiteral("dd/MM/yyyy")), Qt::AlignRight | Qt::AlignVCenter);
        y += m_lineHeight;
        text(QRectF(kMargin, y, m_width, m_lineHeight), m_doc.maker, Qt::AlignHCenter | Qt::AlignVCenter, true);
    }

    const ReportDocument &m_doc;
    QSizeF m_size;
    double m_width;
    QFontMetricsF m_body;
    QFontMetricsF m_bodyBold;
    double m_lineHeight = 10;
    double m_footerHeight = 30;
    double m_y = 0;
    std::vector<std::pair<double, double>> m_columnX;
    PageModel m_model;
};

} // namespace

QSizeF a4Points()
{
    return QPageSize(QPageSize::A4).size(QPageSize::Point);
}

QString PageModel::pageText(int index) const
{
    if (index < 0 || index >= pageCount())
        return QString();
    // Texts of one band row share their top edge; rows come in page order.
    std::map<int, std::vector<const PageText *>> rows;
    for (const PageText &t : pages[index].texts)
        rows[int(std::round(t.rect.top() * 10))].push_back(&t);
    QStringList lines;
    for (auto &[top, items] : rows) {
        std::sort(items.begin(), items.end(),
                  [](const PageText *a, const PageText *b) { return a->rect.left() < b->rect.left(); });
        QStringList parts;
        for (const PageText *t : items)
            parts << t->text;
        lines << parts.join(QLatin1Char(' '));
    }
    return lines.join(QLatin1Char('\n'));
}

PageModel layOutReport(const ReportDocument &doc, QSizeF pageSize)
{
    return PageBuilder(doc, pageSize).build();
}

void paintPage(QPainter &painter, const PageModel &model, int index, double deviceWidth)
{
    if (index < 0 || index >= model.pageCount() || model.pageSize.width() <= 0)
        return;
    painter.save();
    const double scale = deviceWidth / model.pageSize.width();
    painter.scale(scale, scale);
    const ReportPage &p = model.pages[index];
    painter.setPen(QPen(Qt::black, 0.6));
    for (const QLineF &l : p.lines)
        painter.drawLine(l);
    for (const PageText &t : p.texts) {
        painter.setFont(reportFont(t.size, t.bold));
        painter.drawText(t.rect, t.alignment | Qt::TextSingleLine, t.text);
    }
    painter.restore();
}

void paintPages(QPainter &painter, QPagedPaintDevice &device, const PageModel &model)
{
    for (int i = 0; i < model.pageCount(); ++i) {
        if (i > 0)
            device.newPage();
        paintPage(painter, model, i, device.width());
    }
}

void writePdf(const PageModel &model, const QString &fileName, const QString &title)
{
    // Written to a temporary file beside the target and renamed over it
    // only when every byte reached the disk: a full disk or a failed step
    // leaves the previous file, if any, as it was, and nothing half-written
    // under the chosen name.
    const auto failed = [&] {
        return VeskError(QStringLiteral("Não foi possível gravar o arquivo %1").arg(fileName));
    };
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw failed();
    {
        QPdfWriter writer(&file);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Vesk"));
        writer.setResolution(300);
        writer.setPageLayout(QPageLayout(QPageSize(model.pageSize, QPageSize::Point), QPageLayout::Portrait,
                                         QMarginsF(0, 0, 0, 0)));
        QPainter painter;
        if (!painter.begin(&writer))
            throw failed(); // the save file is discarded unless committed
        paintPages(painter, writer, model);
        if (!painter.end())
            throw failed();
    }
    // commit() fails on any earlier write error (the disk full half-way
    // through) and on a failed flush or rename, and then removes the
    // temporary file.
    if (file.error() != QFileDevice::NoError || !file.commit())
        throw failed();
}

} // namespace vesk::reports

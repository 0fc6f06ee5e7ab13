/*
 * Lays a band report out into pages of text and line primitives. TRun holds all the layout state:
 * the current page, vertical position, row cursor, group value and running sums. Its Step advances
 * a given number of rows, printing group headers and footers where the group value changes and the
 * detail band per row. After the final row it prints the summary, its child and the last page
 * footer. makeRoom breaks pages, closing the old one with its footer and opening the next with its
 * page and column headers. TKelRepLayouter owns a job, its data and a TRun so that layout can
 * proceed in steps, while KelLayoutReport does everything in one call.
 */
#include "framework/report/KelRepEngineU.h"

#include <QDate>
#include <QImage>

#include <cmath>
#include <limits>

QPaintDevice* KelRepMeasureDevice()
{
    // A single 1×1 image made on first use; its dots per metre come from 96 dpi (96 / 0.0254 ≈
    // 3780), so metrics measured on it ignore the screen.
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        image.setDotsPerMeterX(qRound(96 / 0.0254));
        image.setDotsPerMeterY(qRound(96 / 0.0254));
        return image;
    }();
    return &device;
}

QString KelRepSumText(double sum, bool whole)
{
    // Whole sums are rounded, so 12.0 reads "12"; others get two decimals, so 2.5 reads "2.50".
    return whole ? QString::number(qint64(std::llround(sum))) : QString::number(sum, 'f', 2);
}

// The layout's working parts.
namespace KelRepLayout {
// A running sum of one sum element.
struct TSum {
    double total = 0;
    bool whole = true;
    void Add(double value)
    {
        total += value;
        // whole stays true only while every added value lacks a fraction, so 2.5 + 2.5 prints
        // "5.00", not "5".
        whole = whole && value == std::floor(value);
    }
};

class TRun {
public:
    // The body may run down to m_pageBottom: the printable height less the page footer, measured
    // from the printable top. Sum vectors match their bands' element counts, so element i reads
    // sums[i].
    TRun(const TKelRepJob& job, const TKelRepData& data) : m_job(job), m_data(data)
    {
        m_width = job.Paper.width() - job.Margins.left() - job.Margins.right();
        const double printable = job.Paper.height() - job.Margins.top() - job.Margins.bottom();
        m_pageBottom = printable - (job.PageFooter.Enabled ? job.PageFooter.Height : 0);
        m_doc.Paper = job.Paper;
        m_doc.Margins = job.Margins;
        m_groupSums.resize(job.GroupFooter.Elements.size());
        m_totalSums.resize(job.Summary.Elements.size());
        // Measuring needs a font's metrics; making them once per element keeps
        // the detail loop at one measurement per cell.
        for (const TKelRepElement& element : job.Detail.Elements)
            m_detailMetrics.emplace_back(element.Font, KelRepMeasureDevice());
    }

    // Lays out up to `count` more rows (the end of the report after the
    // last); true once the report is complete.
    bool Step(int count)
    {
        if (m_finished)
            return true;
        const int rows = m_data.RowCount();
        const bool grouped = m_job.GroupField >= 0;
        if (!m_page)
            startPage();
        // Comparing count with the rows left, rather than adding, keeps m_row + count from
        // overflowing when KelLayoutReport passes the largest int.
        for (const int end = count >= rows - m_row ? rows : m_row + count; m_row < end; ++m_row) {
            if (grouped) {
                const QVariant value = m_data.Value(m_row, m_job.GroupField);
                // A group starts at the first row and wherever the group value differs from the
                // previous row's; the previous group's footer prints first.
                if (m_row == 0 || value != m_groupValue) {
                    if (m_row > 0)
                        endGroup();
                    m_groupValue = value;
                    printBand(m_job.GroupHeader, m_row);
                }
            }
            addToSums(m_row);
            printDetail(m_row);
        }
        // Returning here leaves the current page open for the next Step.
        if (m_row < rows)
            return false;
        // With no rows neither a group header nor a group footer prints.
        if (grouped && rows > 0)
            endGroup();
        printBand(m_job.Summary, -1, &m_totalSums);
        printBand(m_job.SummaryChild, -1);
        finishPage();
        m_finished = true;
        return true;
    }

    bool Finished() const { return m_finished; }
    const TKelRepDocument& Document() const { return m_doc; }
    TKelRepDocument Take() { return std::move(m_doc); }

private:
    // Sums grow before the row's detail prints, so the next group change's footer already includes
    // this row; disabled bands do not accumulate.
    void addToSums(int row)
    {
        auto add = [&](const TKelRepBand& band, std::vector<TSum>& sums) {
            if (!band.Enabled)
                return;
            for (size_t index = 0; index < sums.size(); ++index) {
                const TKelRepElement& element = band.Elements.at(qsizetype(index));
                if (element.kind == TKelRepElement::Kind::Sum && element.Field >= 0)
                    sums[index].Add(m_data.Number(row, element.Field));
            }
        };
        add(m_job.GroupFooter, m_groupSums);
        add(m_job.Summary, m_totalSums);
    }

    // Elements without ResetPerGroup keep accumulating across groups, giving running totals in the
    // footer.
    void endGroup()
    {
        printBand(m_job.GroupFooter, -1, &m_groupSums);
        for (size_t index = 0; index < m_groupSums.size(); ++index)
            if (m_job.GroupFooter.Elements.at(qsizetype(index)).ResetPerGroup)
                m_groupSums[index] = TSum();
    }

    // Page headers and the column header skip makeRoom, so they never break a page. m_fresh then
    // lets the first body band through, however tall it is.
    void startPage()
    {
        m_doc.Pages.append(TKelRepPage());
        m_page = &m_doc.Pages.last();
        m_y = 0;
        const bool first = m_doc.Pages.size() == 1;
        for (const TKelRepBand& band : m_job.PageHeaders)
            if (first ? band.FirstPage : band.OtherPages)
                printBand(band, -1, nullptr, false);
        printBand(m_job.ColumnHeader, -1, nullptr, false);
        m_fresh = true;
    }

    // The footer is placed at m_pageBottom, not after the body, so it sits at the same height on
    // every page.
    void finishPage()
    {
        if (m_job.PageFooter.Enabled) {
            m_y = m_pageBottom;
            emitBand(m_job.PageFooter, m_job.PageFooter.Height, -1, nullptr, {});
        }
    }

    // Room for `height` more, on a new page when this one is full (a page
    // that holds no body band yet takes any band, however tall).
    void makeRoom(double height)
    {
        // With m_pageBottom 1000, m_y 980 and a band 30 high, 1010 > 1000 breaks the page.
        if (!m_fresh && m_y + height > m_pageBottom) {
            finishPage();
            startPage();
        }
        m_fresh = false;
    }

    // A Field needs a real row, so bands printed with row -1 show fields empty. PageNumber is the
    // page count so far, which is the current page's number.
    QString elementText(const TKelRepElement& element, int row, const std::vector<TSum>* sums, int index) const
    {
        switch (element.kind) {
        case TKelRepElement::Kind::Label:
            return element.Text;
        case TKelRepElement::Kind::Field:
            return row >= 0 && element.Field >= 0 ? m_data.Text(row, element.Field) : QString();
        case TKelRepElement::Kind::Sum:
            return sums ? KelRepSumText(sums->at(size_t(index)).total, sums->at(size_t(index)).whole) : QString();
        case TKelRepElement::Kind::Date:
            return m_today;
        case TKelRepElement::Kind::PageNumber:
            return QString::number(m_doc.Pages.size());
        }
        return QString();
    }

    // Works like printBand but reuses the constructor's per-element metrics and the m_texts
    // buffer, since it runs once per row.
    void printDetail(int row)
    {
        const TKelRepBand& band = m_job.Detail;
        if (!band.Enabled)
            return;
        m_texts.clear();
        double extra = 0;
        for (qsizetype index = 0; index < band.Elements.size(); ++index) {
            const TKelRepElement& element = band.Elements.at(index);
            m_texts.append(elementText(element, row, nullptr, int(index)));
            if (element.Stretch && element.WordWrap)
                extra = std::max(extra, measure(m_detailMetrics.at(size_t(index)), element, m_texts.last()));
        }
        makeRoom(band.Height + extra);
        emitBand(band, band.Height + extra, row, nullptr, m_texts);
    }

    // Wraps the text within the element's width at practically unlimited height, and returns how
    // much taller it runs than the element, or 0 if it fits.
    static double measure(const QFontMetricsF& metrics, const TKelRepElement& element, const QString& text)
    {
        const QRectF needed =
            metrics.boundingRect(QRectF(0, 0, element.Rect.width(), 1e6), int(element.Align) | Qt::TextWordWrap, text);
        return std::max(0.0, needed.height() - element.Rect.height());
    }

    // body is false for page tops, which must not call makeRoom and so cannot start a new page.
    void printBand(const TKelRepBand& band, int row, const std::vector<TSum>* sums = nullptr, bool body = true)
    {
        if (!band.Enabled)
            return;
        QStringList texts;
        double extra = 0;
        for (qsizetype index = 0; index < band.Elements.size(); ++index) {
            const TKelRepElement& element = band.Elements.at(index);
            texts.append(elementText(element, row, sums, int(index)));
            if (element.Stretch && element.WordWrap)
                extra =
                    std::max(extra, measure(QFontMetricsF(element.Font, KelRepMeasureDevice()), element, texts.last()));
        }
        if (body)
            makeRoom(band.Height + extra);
        emitBand(band, band.Height + extra, row, sums, texts);
    }

    void frameLines(const QRectF& rect, const TKelRepFrame& frame)
    {
        auto line = [&](const QLineF& segment) {
            TKelRepPrim prim;
            prim.kind = TKelRepPrim::Kind::Line;
            prim.Line = segment;
            prim.Color = frame.Color;
            prim.Width = frame.Width;
            m_page->Prims.append(prim);
        };
        if (frame.Sides & SideTop)
            line(QLineF(rect.topLeft(), rect.topRight()));
        if (frame.Sides & SideBottom)
            line(QLineF(rect.bottomLeft(), rect.bottomRight()));
        if (frame.Sides & SideLeft)
            line(QLineF(rect.topLeft(), rect.bottomLeft()));
        if (frame.Sides & SideRight)
            line(QLineF(rect.topRight(), rect.bottomRight()));
    }

    // Only Stretch elements grow by the extra height; the others keep their designed size. A text
    // missing from texts is computed on the spot.
    void emitBand(const TKelRepBand& band, double height, int row, const std::vector<TSum>* sums,
                  const QStringList& texts)
    {
        const double extra = height - band.Height;
        for (qsizetype index = 0; index < band.Elements.size(); ++index) {
            const TKelRepElement& element = band.Elements.at(index);
            TKelRepPrim prim;
            prim.Rect = element.Rect.translated(0, m_y);
            if (element.Stretch)
                prim.Rect.setHeight(prim.Rect.height() + extra);
            prim.Text = index < texts.size() ? texts.at(index) : elementText(element, row, sums, int(index));
            prim.Font = element.Font;
            prim.Color = element.Color;
            prim.Align = element.Align;
            prim.WordWrap = element.WordWrap;
            m_page->Prims.append(prim);
            frameLines(prim.Rect, element.Frame);
        }
        // A band's frame closes around its elements, from the leftmost to the
        // band's right edge (columns are laid from the right).
        double left = band.Elements.isEmpty() ? 0 : m_width;
        // With no elements left stays 0, so the band's frame spans the whole width.
        for (const TKelRepElement& element : band.Elements)
            left = std::min(left, element.Rect.left());
        frameLines(QRectF(left, m_y, m_width - left, height), band.Frame);
        // Every band passes through here, so this is what stacks bands down the page.
        m_y += height;
    }

    const TKelRepJob& m_job;
    const TKelRepData& m_data;
    TKelRepDocument m_doc;
    TKelRepPage* m_page = nullptr;
    double m_width = 0;
    double m_pageBottom = 0;
    double m_y = 0;
    bool m_fresh = true;
    int m_row = 0;
    QVariant m_groupValue;
    bool m_finished = false;
    std::vector<TSum> m_groupSums;
    std::vector<TSum> m_totalSums;
    std::vector<QFontMetricsF> m_detailMetrics;
    QStringList m_texts;
    // Taken once when the run is made, so every page shows the same date.
    const QString m_today = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
};
} // namespace KelRepLayout

// TRun keeps references to the job and data, so both are moved to heap storage first; member order
// builds m_job and m_data before m_layouter.
TKelRepLayouter::TKelRepLayouter(TKelRepJob job, std::unique_ptr<TKelRepData> data)
    : m_job(std::make_unique<TKelRepJob>(std::move(job))),
      m_data(std::move(data)),
      m_layouter(std::make_unique<KelRepLayout::TRun>(*m_job, *m_data))
{
}

TKelRepLayouter::~TKelRepLayouter() = default;

bool TKelRepLayouter::Step(int rows)
{
    return m_layouter->Step(rows);
}

bool TKelRepLayouter::Finished() const
{
    return m_layouter->Finished();
}

const TKelRepDocument& TKelRepLayouter::Document() const
{
    return m_layouter->Document();
}

int TKelRepLayouter::CompletePages() const
{
    const auto pages = int(Document().Pages.size());
    // The last page may still gain rows or a footer until the layout finishes, so 3 pages so far
    // count as 2, and as 3 once finished.
    return Finished() ? pages : std::max(0, pages - 1);
}

// Lays out everything in one Step on a local TRun and moves its document out; the job and data are
// only borrowed for the call.
TKelRepDocument KelLayoutReport(const TKelRepJob& job, const TKelRepData& data)
{
    KelRepLayout::TRun layouter(job, data);
    layouter.Step(std::numeric_limits<int>::max());
    return layouter.Take();
}

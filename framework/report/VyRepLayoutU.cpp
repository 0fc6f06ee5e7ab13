/*
 * Builds a report job for one of three paper layouts and hands it to the report engine to lay out,
 * preview or print. Build converts the sheet and margins from millimetres to report units, then
 * fills the page headers, the footer band, the column header, detail and summary bands, and, when
 * the job names a group field, the group bands. Columns run right to left from HeaderWidth, and
 * each column's title, data cell and sum share one x. TKelSetRepData gives the engine the
 * dataset's values by row and field index. Prepare, Preview and Print all start from jobOf, which
 * adds the application's site titles and the job's stored footer.
 */
#include "framework/report/VyRepLayoutU.h"

#include "core/KelAppU.h"
#include "core/KelDialogsU.h"
#include "core/KelFontsU.h"
#include "core/KelSetU.h"
#include "core/VyDests.h"
#include "framework/report/KelRepPreviewU.h"
#include "framework/report/KelRepRenderU.h"

namespace {
// There are 96 units to the inch and 25.4 mm to the inch, so a 210 mm sheet width becomes 210 * 96
// / 25.4 ≈ 793.7 units.
constexpr double UnitsPerMm = 96.0 / 25.4;
const QColor Silver(0xC0, 0xC0, 0xC0);

TKelRepFrame silverFrame(int sides)
{
    return {sides, Silver, 1};
}

// A plain text element; every field not set here keeps its TKelRepElement default.
TKelRepElement label(const QRectF& rect, const QString& text, const QFont& font, Qt::Alignment align)
{
    TKelRepElement element;
    element.Rect = rect;
    element.Text = text;
    element.Font = font;
    element.Align = align;
    return element;
}

// The text starts empty: the engine fills it from the element's kind (date or page number). It is
// centred in Tahoma 9.
TKelRepElement systemText(TKelRepElement::Kind kind, const QRectF& rect)
{
    TKelRepElement element = label(rect, QString(), KelFont(QStringLiteral("Tahoma"), 9), Qt::AlignCenter);
    element.kind = kind;
    return element;
}

Qt::Alignment cellAlign(const TVyColItem& column)
{
    // Right to left: text starts at the right; numbers keep to the left as
    // a right-to-left spreadsheet shows them.
    return Qt::AlignVCenter | (column.IsNumeric() ? Qt::AlignLeft : Qt::AlignRight);
}

// The sum uses the column's data font and colour and is left-aligned as numbers are. It has a
// silver border on its left side only.
TKelRepElement sumElement(const QRectF& rect, int field, const TVyColItem& column)
{
    TKelRepElement sum;
    sum.kind = TKelRepElement::Kind::Sum;
    sum.Rect = rect;
    sum.Field = field;
    sum.Font = column.DataFont.Font();
    sum.Color = column.DataFont.Color();
    sum.Align = Qt::AlignVCenter | Qt::AlignLeft;
    sum.Frame = silverFrame(SideLeft);
    return sum;
}
} // namespace

// --- the dataset as report rows ----------------------------------------

int TKelSetRepData::RowCount() const
{
    // A missing or inactive dataset gives zero rows. Only this reader checks the dataset; the
    // others use it as given.
    return m_dataset && m_dataset->Active() ? m_dataset->RecordCount() : 0;
}

QString TKelSetRepData::Text(int row, int field) const
{
    // The field's kind goes to TKelSet::displayText with the raw value, so the printed form
    // follows the field's kind rather than the variant's own text.
    return TKelSet::displayText(m_dataset->RowValue(row, field), m_dataset->Field(field).kind);
}

double TKelSetRepData::Number(int row, int field) const
{
    return m_dataset->RowValue(row, field).toDouble();
}

QVariant TKelSetRepData::Value(int row, int field) const
{
    return m_dataset->RowValue(row, field);
}

// --- papers --------------------------------------------------------------

TVyRepA4::TVyRepA4()
    : TVyRepLayout({QStringLiteral("TVyRepA4"), 718, QSizeF(210, 297), QMarginsF(10, 10, 10, 10), true, true})
{
}

// The arguments are the class name, the header width, the sheet and margins in mm, the A4 flag and
// the group-header flag. This layout is a landscape sheet with the A4 title bands but no group
// header band.
TVyRepA4Land::TVyRepA4Land()
    : TVyRepLayout({QStringLiteral("TVyRepA4Land"), 1047, QSizeF(297, 210), QMarginsF(10, 10, 10, 10), true, false})
{
}

// A 420×297 mm sheet with a 13 mm right margin. A4 is false, so buildHeaders builds the single
// all-in-one page header, and there is no group header band.
TVyRepRA3::TVyRepRA3()
    : TVyRepLayout({QStringLiteral("TVyRepRA3"), 1500, QSizeF(420, 297), QMarginsF(10, 10, 13, 10), false, false})
{
}

// --- building ------------------------------------------------------------

std::unique_ptr<TVyRepLayout> TVyRepLayout::Create(const QString& className)
{
    // The names must match exactly, case included. Any other name returns null, so callers must
    // handle null before using the layout.
    if (className == QLatin1String("TVyRepA4"))
        return std::make_unique<TVyRepA4>();
    if (className == QLatin1String("TVyRepA4Land"))
        return std::make_unique<TVyRepA4Land>();
    if (className == QLatin1String("TVyRepRA3"))
        return std::make_unique<TVyRepRA3>();
    return nullptr;
}

TKelRepJob TVyRepLayout::Build(const TVyRep& rep, const TKelDest* dest, const TVyRepTail& tail) const
{
    TKelRepJob job;
    // Multiplying a QSizeF by a double scales both sides, so a 210×297 mm sheet becomes about
    // 793.7×1122.5 units. The margins are scaled the same way.
    job.Paper = m_paper.SheetMm * UnitsPerMm;
    job.Margins = m_paper.MarginsMm * UnitsPerMm;
    // Each step writes its own members of the job (page headers; page footer or summary child;
    // column, detail and summary bands; group bands), so no step's result depends on another's.
    buildHeaders(job, rep, dest);
    layoutTail(job, rep, tail);
    layoutColumns(job, rep);
    // With no group field, GroupField and the group bands keep their TKelRepJob defaults.
    if (!rep.GroupField.isEmpty())
        layoutGroup(job, rep);
    return job;
}

void TVyRepLayout::buildHeaders(TKelRepJob& job, const TVyRep& rep, const TKelDest* dest) const
{
    // All x positions run from 0 to HeaderWidth. Things placed near HeaderWidth sit at the right,
    // where right-to-left reading starts.
    const double width = HeaderWidth();
    const QFont siteFont = KelFont(QStringLiteral("Simplified Arabic"), 12, true);
    const QFont titleFont = KelFont(QStringLiteral("Simplified Arabic"), 14, true);
    const QFont smallFont = KelFont(QStringLiteral("Tahoma"), 9);
    const Qt::Alignment centre = Qt::AlignCenter;

    // The site's title lines at the top right, the report's title under them.
    TKelRepBand title;
    title.Enabled = true;
    // Three site lines, each 22 high, stack at y 0, 22 and 44 in a 300-wide box that ends at the
    // right edge. With no dest the lines are empty but still take their place.
    for (int line = 1; line <= 3; ++line)
        title.Elements.append(label(QRectF(width - 300, (line - 1) * 22, 300, 22), dest ? dest->Title(line) : QString(),
                                    siteFont, centre));
    title.Elements.append(systemText(TKelRepElement::Kind::Date, QRectF(0, 0, 120, 22)));
    // The report title runs the full width from y 72 to 106, inside the band's height of 110.
    title.Elements.append(label(QRectF(0, 72, width, 34), rep.Title, titleFont, centre));
    title.Height = 110;

    if (!m_paper.A4) {
        // A3 has one page header holding everything, on every page.
        title.Elements.append(label(QRectF(60, 22, 60, 22), QStringLiteral("صفحة"), smallFont, centre));
        title.Elements.append(systemText(TKelRepElement::Kind::PageNumber, QRectF(0, 22, 60, 22)));
        // This single band replaces any page headers, and the early return skips head info and the
        // small header. For this layout, TitleOnAllPages and HeadInfo have no effect.
        job.PageHeaders = {title};
        return;
    }
    // Only the exact text "Y" counts; any other value, empty included, is false.
    const bool everyPage = rep.TitleOnAllPages == QLatin1String("Y");
    // everyPage sets OtherPages on the title and head-info bands and FirstPage on the small header
    // below.
    title.OtherPages = everyPage;
    job.PageHeaders.append(title);

    if (!rep.HeadInfo.isEmpty()) {
        TKelRepBand headInfo;
        headInfo.Enabled = true;
        headInfo.Height = 25;
        headInfo.OtherPages = everyPage;
        // The memo wraps and stretches, so the band's 25 is a starting height for long head info.
        TKelRepElement memo = label(QRectF(0, 0, width, 25), rep.HeadInfo, smallFont, Qt::AlignRight | Qt::AlignTop);
        memo.WordWrap = memo.Stretch = true;
        headInfo.Elements.append(memo);
        job.PageHeaders.append(headInfo);
    }

    // The small page header: date, page number and title.
    TKelRepBand pageHeader;
    pageHeader.Enabled = true;
    pageHeader.Height = 25;
    pageHeader.FirstPage = everyPage;
    // Left to right across the sheet: page number at x 0, the word "صفحة" at x 60, the title from
    // 150 to width − 120, and the date in the last 120. For example, with width 718 the title
    // spans 150 to 598 and the date 598 to 718.
    pageHeader.Elements.append(systemText(TKelRepElement::Kind::Date, QRectF(width - 120, 0, 120, 25)));
    pageHeader.Elements.append(label(QRectF(150, 0, width - 270, 25), rep.Title, smallFont, centre));
    pageHeader.Elements.append(label(QRectF(60, 0, 60, 25), QStringLiteral("صفحة"), smallFont, centre));
    pageHeader.Elements.append(systemText(TKelRepElement::Kind::PageNumber, QRectF(0, 0, 60, 25)));
    job.PageHeaders.append(pageHeader);
}

void TVyRepLayout::layoutColumns(TKelRepJob& job, const TVyRep& rep) const
{
    const TKelSet* data = rep.DataSet;
    // The column header has a black frame on all sides and the detail rows a silver frame. The
    // summary stays disabled until a checked column has SSum.
    job.ColumnHeader = {true, double(rep.TitleHeight), {SideAll, Qt::black, 1}, {}};
    job.Detail = {true, double(rep.RowHeight), silverFrame(SideBottom | SideLeft | SideRight), {}};
    job.Summary = {false, double(rep.SumHeight), silverFrame(SideAll), {}};
    const double headerWidth = HeaderWidth();
    // x starts at the right edge and moves left by width + 5 for each checked column. With
    // HeaderWidth 718 and widths 100 and 80, the columns start at 613 and then 528. Unchecked
    // columns take no space.
    double x = headerWidth;
    int sumCounter = 0;
    int sumLine = 1;
    // Sum lines start 100 units in from the right edge.
    double sumX = headerWidth - 100;
    for (const TVyColItem& column : rep.Columns) {
        if (!column.Checked)
            continue;
        // With no dataset every field index is −1.
        const int field = data ? data->FieldIndex(column.FieldName) : -1;
        x -= column.Width + 5;
        TKelRepElement title = label(QRectF(x, 0, column.Width, rep.TitleHeight), column.TitleCaption,
                                     column.TitleFont.Font(), Qt::AlignCenter);
        title.Color = column.TitleFont.Color();
        title.WordWrap = title.Stretch = true;
        title.Frame = {SideLeft, Qt::black, 1};
        job.ColumnHeader.Elements.append(title);

        TKelRepElement cell;
        cell.kind = TKelRepElement::Kind::Field;
        cell.Rect = QRectF(x, 0, column.Width, rep.RowHeight);
        cell.Field = field;
        cell.Font = column.DataFont.Font();
        cell.Color = column.DataFont.Color();
        cell.Align = cellAlign(column);
        cell.WordWrap = cell.Stretch = true;
        cell.Frame = silverFrame(SideLeft);
        job.Detail.Elements.append(cell);

        if (!column.SSum)
            continue;
        job.Summary.Enabled = true;
        // When SumsPerLine is zero or less, each sum goes directly under its own column in a
        // single row.
        if (rep.SumsPerLine <= 0) {
            job.Summary.Elements.append(sumElement(QRectF(x, 0, column.Width, rep.RowHeight), field, column));
            continue;
        }
        // Sums in lines of SumsPerLine, each after its title and "=".
        if (++sumCounter > rep.SumsPerLine) {
            sumCounter = 1;
            ++sumLine;
            sumX = headerWidth - 100;
        }
        const double top = (sumLine - 1) * rep.RowHeight;
        // The height starts at SumHeight and only grows, so it is at least SumHeight and covers
        // the lowest line.
        job.Summary.Height = std::max(job.Summary.Height, top + rep.RowHeight);
        // Example with HeaderWidth 718 and width 50: sumX 618 becomes 563. The caption spans 548
        // to 613, 15 wider on its left, and ends with "=".
        sumX -= column.Width + 5;
        TKelRepElement caption =
            label(QRectF(sumX - 15, top, column.Width + 15, rep.RowHeight), column.TitleCaption + QStringLiteral("="),
                  column.TitleFont.Font(), Qt::AlignVCenter | Qt::AlignRight);
        caption.Color = column.TitleFont.Color();
        job.Summary.Elements.append(caption);
        // Continuing the example: sumX becomes 563 − 115 = 448. The sum spans 448 to 548, against
        // the caption's left side. The next item starts from 448.
        sumX -= 2 * column.Width + 15;
        job.Summary.Elements.append(sumElement(QRectF(sumX, top, 2 * column.Width, rep.RowHeight), field, column));
    }
}

void TVyRepLayout::layoutGroup(TKelRepJob& job, const TVyRep& rep) const
{
    const TKelSet* data = rep.DataSet;
    // With no dataset the index is −1, and a negative index returns before any group band is set.
    job.GroupField = data ? data->FieldIndex(rep.GroupField) : -1;
    if (job.GroupField < 0)
        return;
    const double width = HeaderWidth();
    // The group footer has no frame. The group header is enabled only when the paper's GroupHeader
    // flag is set.
    job.GroupFooter = {true, double(rep.RowHeight), silverFrame(SideNone), {}};
    job.GroupHeader = {m_paper.GroupHeader, double(rep.RowHeight), {SideAll, Qt::black, 1}, {}};
    TKelRepElement value;
    value.kind = TKelRepElement::Kind::Field;
    value.Field = job.GroupField;
    value.Rect = QRectF(0, 0, width - 5, rep.RowHeight);
    value.Font = KelFont(QStringLiteral("Tahoma"), 10, true);
    job.GroupHeader.Elements.append(value);
    // The sums run leftward from 100 in. Example with width 718 and column width 60: caption 558
    // to 618, sum 498 to 558, and the next pair starts at x 498.
    double x = width - 100;
    for (const TVyColItem& column : rep.Columns) {
        if (!column.Checked || !column.SSum)
            continue;
        // The caption is always 25 high, whatever RowHeight is.
        TKelRepElement caption = label(QRectF(x - column.Width, 0, column.Width, 25), column.TitleCaption,
                                       column.TitleFont.Font(), Qt::AlignVCenter | Qt::AlignRight);
        job.GroupFooter.Elements.append(caption);
        TKelRepElement sum = sumElement(QRectF(x - 2 * column.Width, 0, column.Width, rep.RowHeight),
                                        data->FieldIndex(column.FieldName), column);
        // Marks the sum to start again for each group.
        sum.ResetPerGroup = true;
        job.GroupFooter.Elements.append(sum);
        x -= 2 * column.Width;
    }
}

void TVyRepLayout::layoutTail(TKelRepJob& job, const TVyRep& rep, const TVyRepTail& tail) const
{
    // With no stored footer, neither PageFooter nor SummaryChild is set. With a footer, AllPages
    // chooses the page footer; otherwise it goes to the summary child.
    if (!tail.Found)
        return;
    TKelRepBand band;
    band.Enabled = true;
    band.Height = rep.SignerHeight;
    // Each text is a centred box 22 high at its stored left, top and width, in its stored font and
    // colour.
    auto item = [](const QString& text, const TKelRepFont& font, int left, int top, int width) {
        TKelRepElement element = label(QRectF(left, top, width, 22), text, font.Font(), Qt::AlignCenter);
        element.Color = font.Color();
        element.WordWrap = element.Stretch = true;
        return element;
    };
    // Each signer adds two elements: the position text first, then the name.
    for (const TVyRepTailItem& signer : tail.Items) {
        band.Elements.append(item(signer.TailPos, signer.PosFont, signer.PosLeft, signer.PosTop, signer.PosWidth));
        band.Elements.append(item(signer.TailName, signer.NameFont, signer.NameLeft, signer.NameTop, signer.NameWidth));
    }
    (tail.AllPages ? job.PageFooter : job.SummaryChild) = band;
}

TKelRepJob TVyRepLayout::jobOf(const TVyRep& rep) const
{
    // Without an application there are no site titles; the footer still comes from the job.
    TKelApp* app = KelApp();
    return Build(rep, app ? &app->Dest : nullptr, rep.LoadTail());
}

TKelRepDocument TVyRepLayout::Prepare(const TVyRep& rep) const
{
    return KelLayoutReport(jobOf(rep), TKelSetRepData(rep.DataSet));
}

void TVyRepLayout::Preview(const TVyRep& rep) const
{
    // The layouter takes ownership of the job and of a new reader. rep.DataSet is only pointed to,
    // so it must stay alive while the preview is open.
    TKelRepPreview preview(std::make_unique<TKelRepLayouter>(jobOf(rep), std::make_unique<TKelSetRepData>(rep.DataSet)),
                           rep.Title);
    // The preview lives on the stack and is destroyed when this method returns.
    KelDialogs().exec(preview);
}

void TVyRepLayout::Print(const TVyRep& rep) const
{
    // The document is laid out in full by Prepare before it reaches the report printer.
    KelPrintOnReportPrinter(Prepare(rep));
}

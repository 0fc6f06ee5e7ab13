/*
 * Turns a laid-out document into painted output. KelPaintReportPage draws one page's primitives
 * with a painter scaled from 96-dpi units to device pixels. KelPrintReport sets a paged device's
 * sheet from the document, then paints each page with one painter, starting a new sheet between
 * pages. The PDF and printer functions only choose the device, and the report printer comes from
 * an installable maker, falling back to a high-resolution default QPrinter.
 */
#include "framework/report/KelRepRenderU.h"

#include "base/KelErrorU.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QTextOption>

namespace {
// Dividing a device's DPI by this gives device pixels per layout unit: the 300 dpi PDF writer gets
// 3.125.
constexpr double UnitsPerInch = 96.0;

std::function<std::unique_ptr<QPrinter>()>& printerMaker()
{
    static std::function<std::unique_ptr<QPrinter>()> maker;
    return maker;
}

QPageLayout pageLayoutOf(const TKelRepDocument& document)
{
    // Units are 1/96 inch, so 25.4/96 gives millimetres: 794 units wide is about 210 mm.
    const QSizeF sheet = document.Paper * (25.4 / UnitsPerInch);
    const bool landscape = sheet.width() > sheet.height();
    const QSizeF portrait = landscape ? sheet.transposed() : sheet;
    // QPageSize takes the portrait size and the orientation carries the landscape. Margins are
    // zero because KelPaintReportPage applies the document's margins by translating the painter.
    return QPageLayout(QPageSize(portrait, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());
}
} // namespace

void KelPaintReportPage(QPainter& painter, const TKelRepDocument& document, int page, double scale)
{
    if (page < 0 || page >= document.Pages.size())
        return;
    // save/restore stops the scale and translation from piling up when KelPrintReport paints page
    // after page with the same painter.
    painter.save();
    painter.scale(scale, scale);
    painter.translate(document.Margins.left(), document.Margins.top());
    // Fonts are sized for 96 dpi: the device's own resolution and the scale
    // must not both enlarge them.
    const double fontFactor = UnitsPerInch / painter.device()->logicalDpiY();
    for (const TKelRepPrim& prim : document.Pages.at(page).Prims) {
        if (prim.kind == TKelRepPrim::Kind::Line) {
            painter.setPen(QPen(prim.Color, prim.Width));
            painter.drawLine(prim.Line);
            continue;
        }
        if (prim.Text.isEmpty())
            continue;
        QFont font = prim.Font;
        // At 300 dpi the factor is 0.32, undoing the device's own point-to-pixel growth so that
        // only the painter's 3.125 scale enlarges the text.
        font.setPointSizeF(font.pointSizeF() * fontFactor);
        painter.setFont(font);
        painter.setPen(prim.Color);
        // AlignAbsolute keeps a prim's left and right as given, so they are not mirrored by the
        // right-to-left direction.
        QTextOption option(prim.Align | Qt::AlignAbsolute);
        option.setTextDirection(Qt::RightToLeft);
        option.setWrapMode(prim.WordWrap ? QTextOption::WordWrap : QTextOption::NoWrap);
        painter.drawText(prim.Rect, prim.Text, option);
    }
    painter.restore();
}

bool KelPrintReport(const TKelRepDocument& document, QPagedPaintDevice& device)
{
    device.setPageLayout(pageLayoutOf(document));
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    const double scale = device.logicalDpiX() / UnitsPerInch;
    for (int page = 0; page < document.Pages.size(); ++page) {
        if (page > 0)
            device.newPage();
        KelPaintReportPage(painter, document, page, scale);
    }
    return painter.end();
}

bool KelReportToPdf(const TKelRepDocument& document, const QString& path)
{
    QPdfWriter writer(path);
    writer.setResolution(300);
    writer.setCreator(QStringLiteral("vydms"));
    return KelPrintReport(document, writer);
}

void KelPrintOnReportPrinter(const TKelRepDocument& document)
{
    std::unique_ptr<QPrinter> printer = KelReportPrinter();
    if (!KelPrintReport(document, *printer))
        throw EKelError(QStringLiteral("تعذرت الطباعة: لا توجد طابعة جاهزة"));
}

std::unique_ptr<QPrinter> KelPdfPrinter(const QString& path)
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(path);
    return printer;
}

std::unique_ptr<QPrinter> KelReportPrinter()
{
    if (printerMaker())
        return printerMaker()();
    return std::make_unique<QPrinter>(QPrinter::HighResolution);
}

void KelSetReportPrinterMaker(std::function<std::unique_ptr<QPrinter>()> maker)
{
    printerMaker() = std::move(maker);
}

/*
 * Reads PDF pages by rendering them through poppler into the inherited bitmap, and writes images
 * as PDF pages through QPdfWriter. Each reading call opens the document afresh and keeps nothing.
 * Writing holds state across calls: SaveToStream opens a writer and painter on a stream and draws
 * the first page, and each AppendToStream on that same stream adds a page. FinishDocument ends the
 * painter and drops both the painter and the writer. Each page drawn takes, and then clears, the
 * text layer set for it.
 */
#include "imaging/formats/PdfGraphicU.h"

#include "imaging/ImagingErrorU.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <cmath>
#include <mutex>
#include <poppler-qt6.h>

namespace {

// The fallback for images that record no resolution: the screen's.
constexpr double UnknownDotsPerInch = 96;

// Discards poppler's debug and error messages. OpenDocument installs it once.
void DropPopplerMessage(const QString&, const QVariant&) {}

std::unique_ptr<Poppler::Document> OpenDocument(const QByteArray& bytes)
{
    // call_once installs the silencing handler before the first document is loaded, whichever
    // thread gets there first.
    static std::once_flag quiet;
    std::call_once(quiet, [] { Poppler::setDebugErrorFunction(DropPopplerMessage, QVariant()); });
    auto document = Poppler::Document::loadFromData(bytes);
    if (!document)
        throw EImagingError(QStringLiteral("Unable to read the PDF document"));
    // A locked document gets its own error type, so a caller can tell a password-protected file
    // from an unreadable one.
    if (document->isLocked())
        throw EImageLocked(QStringLiteral("The PDF document needs a password"));
    return document;
}

} // namespace

std::shared_ptr<void> TPdfGraphic::KeepReaderReady()
{
    // poppler keeps its global state while any document is open.
    static const QByteArray onePage("%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n"
                                    "2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj\n"
                                    "3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 10 10]>>endobj\n"
                                    "trailer<</Root 1 0 R>>\n%%EOF\n");
    // The document is held as a shared_ptr<void>, so callers keep it open without seeing poppler's
    // types. Releasing the last copy closes it.
    return std::shared_ptr<Poppler::Document>(OpenDocument(onePage));
}

// Copies the image and the read resolution only. The writer, painter, stream and text layer are
// not copied, so a clone starts with no open document.
TPdfGraphic::TPdfGraphic(const TPdfGraphic& other) : TDibGraphic(other), ReadDotsPerInch(other.ReadDotsPerInch) {}

TPdfGraphic::~TPdfGraphic()
{
    // Ends any document still being written, so the PDF on the stream is completed.
    FinishDocument();
}

bool TPdfGraphic::CanRead(const QByteArray& bytes) const
{
    return bytes.startsWith("%PDF-");
}

int TPdfGraphic::ImageCount(const QByteArray& bytes) const
{
    return OpenDocument(bytes)->numPages();
}

std::optional<TImageHeader> TPdfGraphic::ReadHeader(const QByteArray& bytes, int index) const
{
    const auto page = OpenDocument(bytes)->page(index);
    if (!page)
        throw EImagingError(QStringLiteral("The PDF document has no page %1").arg(index + 1));
    // For example, a 595 x 842 point page read at 150 dpi gives 595 * 150 / 72 = 1239.6, rounded
    // up to 1240, and 842 * 150 / 72 = 1754.2, rounded up to 1755 pixels.
    const QSizeF points = page->pageSizeF();  // 1/72 inch
    const double scale = ReadDotsPerInch / 72.0;
    return TImageHeader{int(std::ceil(points.width() * scale)), int(std::ceil(points.height() * scale)), 32};
}

void TPdfGraphic::LoadFromBytes(const QByteArray& bytes, int index)
{
    const auto document = OpenDocument(bytes);
    document->setRenderHint(Poppler::Document::Antialiasing);
    document->setRenderHint(Poppler::Document::TextAntialiasing);
    const auto page = document->page(index);
    if (!page)
        throw EImagingError(QStringLiteral("The PDF document has no page %1").arg(index + 1));
    // Renders at ReadDotsPerInch on both axes. Recording that resolution afterwards lets saving
    // give the page its size in inches.
    AssignImage(page->renderToImage(ReadDotsPerInch, ReadDotsPerInch));
    if (IsEmpty())
        throw EImagingError(QStringLiteral("Unable to render page %1 of the PDF document").arg(index + 1));
    SetResolution(ReadDotsPerInch, ReadDotsPerInch);
}

void TPdfGraphic::SetPageFromImage(QPdfWriter& writer) const
{
    // A resolution of zero or less counts as unknown. For example, 1920 x 1080 pixels with no
    // recorded resolution gives a 20 x 11.25 inch page.
    const double xDpi = XDotsPerInch() > 0 ? XDotsPerInch() : UnknownDotsPerInch;
    const double yDpi = YDotsPerInch() > 0 ? YDotsPerInch() : UnknownDotsPerInch;
    const QSizeF inches(Width() / xDpi, Height() / yDpi);
    // The writer takes one whole-number resolution. DrawPage stretches the image over the writer's
    // full width and height, so the page size in inches decides where the image lands.
    writer.setResolution(qRound(xDpi));
    writer.setPageLayout(QPageLayout(QPageSize(inches, QPageSize::Inch), QPageLayout::Portrait, QMarginsF()));
}

void TPdfGraphic::DrawPage()
{
    m_painter->drawImage(QRectF(0, 0, m_writer->width(), m_writer->height()), ToImage());
    DrawTextLayer();
}

void TPdfGraphic::DrawTextLayer()
{
    // The layer is taken and cleared first, so it serves this page only, even when it turns out
    // empty. Its boxes are scaled to the writer's device pixels.
    const TPageWords words = std::exchange(m_textLayer, {}).ScaledTo(QSize(m_writer->width(), m_writer->height()));
    if (words.IsEmpty())
        return;
    m_painter->save();
    // A pen of no opacity: the PDF holds the text (with its Unicode), no viewer paints it.
    m_painter->setPen(QColor(0, 0, 0, 0));
    // One large fixed pixel size is measured once. Each word's transform then stretches it to fill
    // its box, so the size chosen here does not change the result.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(100);
    m_painter->setFont(font);
    const QFontMetricsF metrics(font, m_writer.get());
    for (const TPageWord& word : words.Words) {
        const double width = metrics.horizontalAdvance(word.Text);
        // Text with no width would divide by zero in the scale below, so it is skipped.
        if (width <= 0)
            continue;
        // Maps the word's measured width and line height onto its box. For example, a word
        // measuring 250 x 120 in a 50 x 12 box is scaled by 0.2 and 0.1. It is drawn at the
        // ascent, so its top meets the box's top.
        m_painter->setTransform(QTransform::fromTranslate(word.Box.x(), word.Box.y())
                                    .scale(word.Box.width() / width, word.Box.height() / metrics.height()));
        m_painter->drawText(QPointF(0, metrics.ascent()), word.Text);
    }
    m_painter->restore();
}

void TPdfGraphic::SaveToStream(QIODevice& stream)
{
    if (IsEmpty())
        throw EImagingError(QStringLiteral("There is no image to save"));
    // Any document begun earlier is finished first, so one graphic writes one document at a time.
    FinishDocument();
    m_stream = &stream;
    m_writer = std::make_unique<QPdfWriter>(&stream);
    m_writer->setCreator(QStringLiteral("vydms"));
    // Set before the painter begins, so the first page takes this image's size.
    SetPageFromImage(*m_writer);
    m_painter = std::make_unique<QPainter>();
    if (!m_painter->begin(m_writer.get())) {
        // On failure the writer is dropped too, leaving no half-open document for a later
        // AppendToStream.
        FinishDocument();
        throw EImagingError(QStringLiteral("Unable to start the PDF document"));
    }
    DrawPage();
}

void TPdfGraphic::AppendToStream(QIODevice& stream)
{
    if (IsEmpty())
        throw EImagingError(QStringLiteral("There is no image to save"));
    // The stream is compared by address. Pages go only to the very stream SaveToStream opened, and
    // only while its painter exists.
    if (!m_painter || m_stream != &stream)
        throw EImagingError(QStringLiteral("Pages are added to a PDF document only by the graphic that began it"));
    // The layout is set before newPage, so the new page takes this image's size. Each page may
    // differ.
    SetPageFromImage(*m_writer);
    m_writer->newPage();
    DrawPage();
}

void TPdfGraphic::FinishDocument()
{
    // Ending the painter completes the PDF. The painter is dropped before the writer it paints on.
    if (m_painter)
        m_painter->end();
    m_painter.reset();
    m_writer.reset();
    m_stream = nullptr;
}

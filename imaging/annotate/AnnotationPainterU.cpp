/*
 * Turns marks into pixels in three ways. KelDrawMarks paints them over the viewer at any scale and
 * origin, and KelBurnMarks paints them into a 100 % copy of a page. KelRedactedPage picks the
 * marks an exported page needs, then either burns them in or sets black bits straight into a
 * bitmap. Painting with QPainter always goes through drawMark, which maps the mark's image-pixel
 * Rect with viewRect and dispatches on the kind. Marks are drawn in list order, so later ones
 * cover earlier ones.
 */
#include "imaging/annotate/AnnotationPainterU.h"

#include <QPainter>
#include <QTextOption>

#include <algorithm>

namespace {
// Font sizes are in points, and the image is taken as 96 pixels per inch: a 12-point font is 16
// pixels at scale 1 and 8 pixels at scale 0.5.
constexpr double PixelsPerPoint = 96.0 / 72.0;
constexpr double HighlightOpacity = 0.4;
constexpr double NoteMargin = 4;

// The rect's top-left is scaled and shifted by origin, and its size is scaled. Rect (10, 20) sized
// 100 by 50, at scale 0.5 with origin (30, 0), lands at (35, 10) sized 50 by 25.
QRectF viewRect(const TAnnotationMark& mark, double scale, QPointF origin)
{
    return QRectF(origin + QPointF(mark.Rect.topLeft()) * scale, QSizeF(mark.Rect.size()) * scale);
}

QFont markFont(const TMarkFont& font, double scale)
{
    QFont qfont(font.Name);
    // A pixel size lets the text follow the zoom; it is clamped to at least 1 so that a tiny scale
    // never rounds it to 0.
    qfont.setPixelSize(qMax(1, qRound(font.Size * PixelsPerPoint * scale)));
    qfont.setBold(font.Bold);
    qfont.setItalic(font.Italic);
    qfont.setUnderline(font.Underline);
    qfont.setStrikeOut(font.StrikeOut);
    return qfont;
}

// Mark texts are Arabic: they start at the right edge and wrap leftwards.
void drawMarkText(QPainter& painter, const TAnnotationMark& mark, const QRectF& area, double scale)
{
    // With right-to-left text, AlignRight alone would mean the left edge; AlignAbsolute keeps it
    // at the right edge. The wrap mode breaks inside a word only when the word does not fit on a
    // line.
    QTextOption option(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignTop);
    option.setTextDirection(Qt::RightToLeft);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    painter.setFont(markFont(mark.Font, scale));
    painter.setPen(mark.Font.Color);
    painter.drawText(area, mark.Text, option);
}

void drawNote(QPainter& painter, const TAnnotationMark& mark, const QRectF& area, double scale)
{
    painter.fillRect(area, mark.Color);
    painter.setPen(QPen(mark.Color.darker(150), 1));
    painter.drawRect(area);
    // The margin scales with the mark, so the text stays 4 image pixels in from the note's border
    // at any zoom.
    const double margin = NoteMargin * scale;
    drawMarkText(painter, mark, area.adjusted(margin, margin, -margin, -margin), scale);
}

void drawRectangle(QPainter& painter, const TAnnotationMark& mark, const QRectF& area, double scale)
{
    // A highlight is tinted at 40 % opacity, and the opacity is reset to 1 so later marks draw
    // opaque. Only a filled mark that is not a highlight covers its pixels with its exact colour.
    if (mark.Highlight) {
        painter.setOpacity(HighlightOpacity);
        painter.fillRect(area, mark.Color);
        painter.setOpacity(1);
    } else if (mark.Filled) {
        painter.fillRect(area, mark.Color);
    } else {
        // The outline is inset by half the pen so the stroke stays inside the rect. PenWidth 4 at
        // scale 0.5 draws a 2-pixel pen on a rect shrunk by 1 on each side.
        const double width = mark.PenWidth * scale;
        painter.setPen(QPen(mark.Color, width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(area.adjusted(width / 2, width / 2, -width / 2, -width / 2));
    }
}

void drawLine(QPainter& painter, const TAnnotationMark& mark, const QRectF& area, double scale)
{
    painter.setPen(QPen(mark.Color, mark.LineSize * scale));
    painter.drawLine(KelMarkLine(area, mark.Orientation));
}

// A transparent picture drops the colour of its bottom-left pixel, as stamped bitmaps are made.
void drawPicture(QPainter& painter, const TAnnotationMark& mark, const QRectF& area)
{
    // An empty picture draws nothing, and it has no bottom-left pixel to take as the key.
    if (mark.Picture.isNull())
        return;
    // The conversion gives a copy with an alpha channel to replace; the mark's own Picture is left
    // as it is.
    QImage picture = mark.Picture.convertToFormat(QImage::Format_ARGB32);
    if (mark.Transparent) {
        const QRgb key = picture.pixel(0, picture.height() - 1);
        picture.setAlphaChannel(
            picture.createMaskFromColor(key, Qt::MaskOutColor).convertToFormat(QImage::Format_Grayscale8));
    }
    // The picture is stretched to fill the whole rect, whatever its aspect ratio.
    painter.drawImage(area, picture);
}

void drawMark(QPainter& painter, const TAnnotationMark& mark, double scale, QPointF origin)
{
    const QRectF area = viewRect(mark, scale, origin);
    switch (mark.Kind) {
    case TMarkKind::Note:
        drawNote(painter, mark, area, scale);
        break;
    case TMarkKind::Rectangle:
        drawRectangle(painter, mark, area, scale);
        break;
    case TMarkKind::Line:
        drawLine(painter, mark, area, scale);
        break;
    case TMarkKind::Text:
        drawMarkText(painter, mark, area, scale);
        break;
    case TMarkKind::Image:
        drawPicture(painter, mark, area);
        break;
    }
}
} // namespace

void KelDrawMarks(QPainter& painter, const TAnnotationMarks& marks, int page, double scale, QPointF origin)
{
    // save and restore leave the caller's pen, font, brush and hints as they were. Invisible marks
    // and marks of other pages are skipped.
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing);
    for (const TAnnotationMark& mark : marks)
        if (mark.Visible && mark.Page == page)
            drawMark(painter, mark, scale, origin);
    painter.restore();
}

QImage KelBurnMarks(const QImage& image, const TAnnotationMarks& marks, int page)
{
    // Drawn on 32 bits, which every composition of QPainter handles, then kept as 24-bit true colour.
    QImage canvas = image.convertToFormat(QImage::Format_RGB32);
    {
        // The block ends the painter, so painting is finished before the canvas is read for
        // conversion.
        QPainter painter(&canvas);
        // Scale 1 and origin (0, 0) make mark pixels and image pixels coincide.
        KelDrawMarks(painter, marks, page, 1, QPointF(0, 0));
    }
    return canvas.convertToFormat(QImage::Format_RGB888);
}

namespace {
// The marks an export draws on a page: hiding marks always and last, the others only when asked for.
TAnnotationMarks redactionMarks(const TAnnotationMarks& marks, int page, bool withOtherMarks)
{
    TAnnotationMarks others;
    TAnnotationMarks hiding;
    for (const TAnnotationMark& mark : marks) {
        if (mark.Page != page)
            continue;
        // A concealing mark is taken even when hidden; any other mark needs both withOtherMarks
        // and Visible.
        if (KelConcealsContent(mark)) {
            hiding << mark;
            hiding.last().Visible = true; // hidden on screen, it still hides in every copy that leaves
        } else if (withOtherMarks && mark.Visible) {
            others << mark;
        }
    }
    return others + hiding;
}

bool blackBoxesOnBitmap(const QImage& image, const TAnnotationMarks& marks)
{
    // Only the two 1-bit formats qualify, and only when every drawn mark is concealing and pure
    // black. Any other mark, or a box of another colour, sends the page down the 24-bit path.
    if (image.format() != QImage::Format_Mono && image.format() != QImage::Format_MonoLSB)
        return false;
    return std::all_of(marks.begin(), marks.end(), [](const TAnnotationMark& mark) {
        return KelConcealsContent(mark) && mark.Color.rgb() == QColor(Qt::black).rgb();
    });
}

// Black boxes set straight into a black-and-white page, which stays black and white (and small).
QImage fillBitmapBoxes(const QImage& image, const TAnnotationMarks& boxes)
{
    QImage page = image.copy();
    // The palette decides which bit value is black. When entry 1 is darker than entry 0, black is
    // a set bit, otherwise a cleared bit, so the palette itself is kept.
    const bool blackIsOne = qGray(page.color(1)) < qGray(page.color(0));
    // Format_Mono keeps the leftmost pixel of each byte in its high bit, MonoLSB in its low bit.
    // For x = 10 the byte is 1 and the bit is 0x20 in Mono, 0x04 in MonoLSB.
    const bool msbFirst = page.format() == QImage::Format_Mono;
    for (const TAnnotationMark& box : boxes) {
        // Clipping to the page keeps the loops inside the scan lines; a box wholly off the page
        // gives an empty rect and no iterations.
        const QRect area = box.Rect & page.rect();
        for (int y = area.top(); y <= area.bottom(); ++y) {
            uchar* line = page.scanLine(y);
            for (int x = area.left(); x <= area.right(); ++x) {
                const uchar bit = msbFirst ? uchar(0x80 >> (x & 7)) : uchar(1 << (x & 7));
                line[x >> 3] = blackIsOne ? uchar(line[x >> 3] | bit) : uchar(line[x >> 3] & ~bit);
            }
        }
    }
    return page;
}
} // namespace

QImage KelRedactedPage(const QImage& image, const TAnnotationMarks& marks, int page, bool withOtherMarks)
{
    const TAnnotationMarks drawn = redactionMarks(marks, page, withOtherMarks);
    // With nothing to draw, the page is returned without a copy or a format change.
    if (drawn.isEmpty())
        return image;
    if (blackBoxesOnBitmap(image, drawn))
        return fillBitmapBoxes(image, drawn);
    // drawn holds only this page's marks, all set visible, so KelBurnMarks draws every one of
    // them.
    return KelBurnMarks(image, drawn, page);
}

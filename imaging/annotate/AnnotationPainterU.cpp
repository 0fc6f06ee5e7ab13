#include "imaging/annotate/AnnotationPainterU.h"

#include <QPainter>
#include <QTextOption>

namespace {
constexpr double PixelsPerPoint = 96.0 / 72.0;
constexpr double HighlightOpacity = 0.4;
constexpr double NoteMargin = 4;

QRectF viewRect(const TAnnotationMark& mark, double scale, QPointF origin)
{
    return QRectF(origin + QPointF(mark.Rect.topLeft()) * scale, QSizeF(mark.Rect.size()) * scale);
}

QFont markFont(const TMarkFont& font, double scale)
{
    QFont qfont(font.Name);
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
    const double margin = NoteMargin * scale;
    drawMarkText(painter, mark, area.adjusted(margin, margin, -margin, -margin), scale);
}

void drawRectangle(QPainter& painter, const TAnnotationMark& mark, const QRectF& area, double scale)
{
    if (mark.Highlight) {
        painter.setOpacity(HighlightOpacity);
        painter.fillRect(area, mark.Color);
        painter.setOpacity(1);
    } else if (mark.Filled) {
        painter.fillRect(area, mark.Color);
    } else {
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
    if (mark.Picture.isNull())
        return;
    QImage picture = mark.Picture.convertToFormat(QImage::Format_ARGB32);
    if (mark.Transparent) {
        const QRgb key = picture.pixel(0, picture.height() - 1);
        picture.setAlphaChannel(
            picture.createMaskFromColor(key, Qt::MaskOutColor).convertToFormat(QImage::Format_Grayscale8));
    }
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
        QPainter painter(&canvas);
        KelDrawMarks(painter, marks, page, 1, QPointF(0, 0));
    }
    return canvas.convertToFormat(QImage::Format_RGB888);
}

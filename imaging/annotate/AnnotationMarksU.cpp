/*
 * Builds the marks that the six add commands make, and converts mark values to and from their
 * stored and drawn forms. Each KelNew…Mark starts from newMark, which places a rectangle at a
 * fixed offset from origin and gives it the kind's default colour. It then sets the values of its
 * kind. The black box and the highlight share newRectangle and differ only after it returns. The
 * colour codecs, KelRectFromEdges, KelMarkLine and KelMarksOnPage are pure functions with no
 * shared state.
 */
#include "imaging/annotate/AnnotationMarksU.h"

namespace {
// `from` is inclusive and `to` exclusive, both counted from origin; QRect's two-point form takes
// an inclusive bottom-right, hence the minus one. With origin (100, 50), from (5, 5) and to (200,
// 200), the rect starts at (105, 55) and is 195 by 195.
TAnnotationMark newMark(TMarkKind kind, QPoint origin, QPoint from, QPoint to)
{
    TAnnotationMark mark;
    mark.Kind = kind;
    mark.Rect = QRect(origin + from, origin + to - QPoint(1, 1));
    mark.Color = KelDefaultMarkColor(kind);
    return mark;
}

// The common base of the highlight and the black box is a filled, highlighted rectangle with a
// 4-pixel pen. KelNewBlackBoxMark then turns Highlight off and sets the colour to black, which
// makes it conceal content.
TAnnotationMark newRectangle(QPoint origin)
{
    TAnnotationMark mark = newMark(TMarkKind::Rectangle, origin, {5, 5}, {200, 200});
    mark.PenWidth = 4;
    mark.Filled = true;
    mark.Highlight = true;
    return mark;
}
} // namespace

QColor KelDefaultMarkColor(TMarkKind kind)
{
    // Notes and texts share one colour. Image has no value of its own and falls through to the
    // stored value 0, which KelColorFromStored turns into all channels zero.
    switch (kind) {
    case TMarkKind::Note:
    case TMarkKind::Text:
        return KelColorFromStored(65535);
    case TMarkKind::Rectangle:
        return KelColorFromStored(65280);
    case TMarkKind::Line:
        return KelColorFromStored(8388608);
    case TMarkKind::Image:
        break;
    }
    return KelColorFromStored(0);
}

qint64 KelColorToStored(const QColor& color)
{
    // Red lands in the low byte and blue in the third, and alpha is dropped: QColor(1, 2, 3) gives
    // 3 * 65536 + 2 * 256 + 1 = 197121.
    return (qint64(color.blue()) << 16) | (qint64(color.green()) << 8) | qint64(color.red());
}

QColor KelColorFromStored(qint64 value)
{
    // Only the low three bytes are read, so higher bits are ignored; 197121 gives back red 1,
    // green 2, blue 3.
    return QColor(int(value & 0xff), int((value >> 8) & 0xff), int((value >> 16) & 0xff));
}

TAnnotationMark KelNewNoteMark(QPoint origin)
{
    TAnnotationMark mark = newMark(TMarkKind::Note, origin, {5, 5}, {200, 200});
    mark.Text = QStringLiteral("Stick Note");
    return mark;
}

TAnnotationMark KelNewBlackBoxMark(QPoint origin)
{
    TAnnotationMark mark = newRectangle(origin);
    mark.Highlight = false;
    mark.Color = Qt::black;
    return mark;
}

// When drawn, Highlight takes precedence over Filled, so a highlighted rectangle only tints and
// never counts as concealing.
bool KelConcealsContent(const TAnnotationMark& mark)
{
    return mark.Kind == TMarkKind::Rectangle && mark.Filled && !mark.Highlight;
}

TAnnotationMark KelNewHighlightMark(QPoint origin)
{
    return newRectangle(origin);
}

TAnnotationMark KelNewLineMark(QPoint origin)
{
    TAnnotationMark mark = newMark(TMarkKind::Line, origin, {10, 10}, {200, 200});
    mark.LineSize = 4;
    mark.Orientation = TLineOrientation::DiagonalTopLeftToBottomRight;
    return mark;
}

TAnnotationMark KelNewTextMark(QPoint origin)
{
    TAnnotationMark mark = newMark(TMarkKind::Text, origin, {5, 5}, {400, 100});
    mark.Text = QStringLiteral("Text");
    mark.Font.Color = Qt::red;
    return mark;
}

TAnnotationMark KelNewImageMark(QPoint origin)
{
    return newMark(TMarkKind::Image, origin, {10, 10}, {200, 200});
}

// The size is the plain difference of the edges, which matches right and bottom being exclusive.
// Edges 300, 10, 100, 60 give left 100, top 10 and a size of 200 by 50.
QRect KelRectFromEdges(int left, int top, int right, int bottom)
{
    return QRect(QPoint(qMin(left, right), qMin(top, bottom)), QSize(qAbs(right - left), qAbs(bottom - top)));
}

// DiagonalTopLeftToBottomRight breaks out to the closing return, which also serves any value
// outside the four cases.
QLineF KelMarkLine(const QRectF& area, TLineOrientation orientation)
{
    switch (orientation) {
    case TLineOrientation::HorizontalFromTop:
        return QLineF(area.topLeft(), area.topRight());
    case TLineOrientation::VerticalFromRight:
        return QLineF(area.topRight(), area.bottomRight());
    case TLineOrientation::DiagonalTopLeftToBottomRight:
        break;
    case TLineOrientation::DiagonalBottomLeftToTopRight:
        return QLineF(area.bottomLeft(), area.topRight());
    }
    return QLineF(area.topLeft(), area.bottomRight());
}

TAnnotationMarks KelMarksOnPage(const TAnnotationMarks& marks, int page)
{
    TAnnotationMarks onPage;
    for (const TAnnotationMark& mark : marks)
        if (mark.Page == page)
            onPage << mark;
    return onPage;
}

QDebug operator<<(QDebug debug, const TAnnotationMark& mark)
{
    // The saver restores the stream's spacing after nospace(). Right and bottom are printed
    // exclusive, as left plus width and top plus height, the same way the property dialog shows
    // them.
    const QDebugStateSaver saver(debug);
    const QRect& r = mark.Rect;
    const TMarkFont& f = mark.Font;
    debug.nospace() << "mark(tag " << mark.Tag << ", kind " << int(mark.Kind) << ", page " << mark.Page << ", ("
                    << r.left() << ',' << r.top() << ")-(" << r.left() + r.width() << ',' << r.top() + r.height()
                    << "), visible " << mark.Visible << ", colour " << KelColorToStored(mark.Color) << ", text "
                    << mark.Text << ", font " << f.Name << ' ' << f.Size << ' ' << KelColorToStored(f.Color) << " b"
                    << f.Bold << " i" << f.Italic << " u" << f.Underline << " s" << f.StrikeOut << ", highlight "
                    << mark.Highlight << ", filled " << mark.Filled << ", pen " << mark.PenWidth << ", line "
                    << mark.LineSize << " orientation " << int(mark.Orientation) << ", transparent " << mark.Transparent
                    << ", picture " << mark.Picture.size() << ')';
    return debug;
}

#pragma once
// Annotation marks as a model of their own, apart from the image and any window: the marks of one file
// with their kind, rectangle in image pixels, colour, page and the values of their kind, and the marks
// the editor's six add commands make.
#include <QColor>
#include <QDebug>
#include <QImage>
#include <QLineF>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

// The stored kinds (their numbers are the rows' ZANNOTATION_TYPE_ID).  A black box and a highlight are
// both rectangles; they differ in their values.
enum class TMarkKind { Note = 1, Rectangle = 2, Line = 3, Text = 4, Image = 5 };

// The line's orientation codes, in the order of the property dialog's choices.
enum class TLineOrientation {
    HorizontalFromTop = 0,
    VerticalFromRight = 1,
    DiagonalTopLeftToBottomRight = 2,
    DiagonalBottomLeftToTopRight = 3,
};

// The font of a note or a text mark (size in points).
struct TMarkFont {
    QString Name = QStringLiteral("Arial");
    int Size = 12;
    QColor Color = Qt::black;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;

    bool operator==(const TMarkFont&) const = default;
};

struct TAnnotationMark {
    static constexpr qlonglong NoRow = -1;

    TMarkKind Kind = TMarkKind::Note;
    qlonglong Tag = NoRow; // the key of the mark's row; NoRow until it has one
    int Page = 1;          // the page of the file the mark lies on, from 1
    QRect Rect;            // in image pixels: left, top inclusive; right, bottom exclusive
    bool Visible = true;
    QColor Color;

    // note and text
    QString Text;
    TMarkFont Font;
    // rectangle
    bool Highlight = false; // translucent
    bool Filled = false;
    int PenWidth = 4;
    // line
    int LineSize = 4;
    TLineOrientation Orientation = TLineOrientation::DiagonalTopLeftToBottomRight;
    // image
    bool Transparent = false;
    QImage Picture;

    bool operator==(const TAnnotationMark&) const = default;
};

using TAnnotationMarks = QList<TAnnotationMark>;

// The colour a kind's new mark gets, also taken when a stored colour cannot be read.
QColor KelDefaultMarkColor(TMarkKind kind);

// Colours as the marks' rows keep them: an integer whose bytes are blue, green, red from high to low.
qint64 KelColorToStored(const QColor& color);
QColor KelColorFromStored(qint64 value);

// The marks the six add commands make, placed at their default place counted from `origin` (the image
// point at the viewer's top-left corner), on page 1 and without a row.
TAnnotationMark KelNewNoteMark(QPoint origin);
TAnnotationMark KelNewBlackBoxMark(QPoint origin); // hides what lies under it
TAnnotationMark KelNewHighlightMark(QPoint origin);
TAnnotationMark KelNewLineMark(QPoint origin);
TAnnotationMark KelNewTextMark(QPoint origin);
TAnnotationMark KelNewImageMark(QPoint origin);

// Whether the mark hides what lies under it (a black box): a filled rectangle that is no highlight.
bool KelConcealsContent(const TAnnotationMark& mark);

// A mark's rectangle from its four edges as rows and the property dialog give them (right and bottom
// exclusive); edges given the wrong way round are swapped.
QRect KelRectFromEdges(int left, int top, int right, int bottom);

// The segment a line mark draws across `area` (its rectangle wherever it is shown), by its orientation.
QLineF KelMarkLine(const QRectF& area, TLineOrientation orientation);

// The marks of one page, in their order.
TAnnotationMarks KelMarksOnPage(const TAnnotationMarks& marks, int page);

// Every value of a mark on one line, for log lines and test failures.
QDebug operator<<(QDebug debug, const TAnnotationMark& mark);

// Annotation marks without a window: what the add commands make, the overlay and the burn-in.
#include "KelTestMainU.h"
#include "KelTestMarksU.h"
#include "imaging/annotate/AnnotationMarksU.h"
#include "imaging/annotate/AnnotationPainterU.h"

#include <QPainter>
#include <QTest>

#include <functional>

namespace {
using TMarkFactory = std::function<TAnnotationMark(QPoint)>;

// The point every add command is called at in the defaults test; expected() adds it to each table
// offset.
const QPoint Origin(30, 40);

// Streams the mark through its QDebug operator into a string, so a failed comparison can print
// every field of both marks.
QString describe(const TAnnotationMark& mark)
{
    QString text;
    QDebug(&text) << mark;
    return text;
}

// A mark written out as the add commands' table gives it, `from`/`to` counted from Origin.
TAnnotationMark expected(TMarkKind kind, QPoint from, QPoint to, qint64 colour)
{
    TAnnotationMark mark;
    mark.Kind = kind;
    // The size is `to` minus `from`: the note row, from (5,5) to (200,200), gives QRect(35, 45,
    // 195, 195).
    mark.Rect = QRect(Origin + from, QSize(to.x() - from.x(), to.y() - from.y()));
    // Colours are written in their stored number form and go through KelColorFromStored, whose two
    // directions storedColoursKeepBlueHigh checks on its own.
    mark.Color = KelColorFromStored(colour);
    return mark;
}

QImage page(QImage::Format format)
{
    // Red follows x, green follows y and blue falls with x, each inside 0..255 at this size, so a
    // pixel moved or left out by a burn shows up as a wrong value.
    QImage image(240, 180, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x, y, 255 - x / 2)); // every pixel told apart
    // Threshold dithering turns each pixel black or white by its own level, with no pattern spread
    // to its neighbours.
    return format == QImage::Format_Mono ? image.convertToFormat(format, Qt::ThresholdDither)
                                         : image.convertToFormat(format);
}

TAnnotationMark blackBox(QRect rect, int page = 1)
{
    // Starts from the black box command's own defaults and only moves it to the chosen rect and
    // page.
    TAnnotationMark mark = KelNewBlackBoxMark(QPoint(0, 0));
    mark.Rect = rect;
    mark.Page = page;
    return mark;
}

// The columns that hold a pixel darker than mid grey.
QPair<int, int> inkColumns(const QImage& image, const QRect& within)
{
    // Walks column by column and leaves a column at its first dark pixel, since one is enough to
    // mark it; both ends stay -1 when no column holds ink.
    int first = -1, last = -1;
    for (int x = within.left(); x <= within.right(); ++x)
        for (int y = within.top(); y <= within.bottom(); ++y)
            if (qGray(image.pixel(x, y)) < 128) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
    return {first, last};
}
} // namespace

// Each slot builds marks in memory and checks either their fields or the pixels drawn from them
// onto plain QImages.
class TstAnnotations : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row pairs a mark from an add command, called at Origin, with one built by hand; fields
    // a row doesn't set keep TAnnotationMark's own defaults, so the equality checks those too.
    void addCommandsGiveTheirDefaults_data()
    {
        QTest::addColumn<TAnnotationMark>("made");
        QTest::addColumn<TAnnotationMark>("expected");

        TAnnotationMark note = expected(TMarkKind::Note, {5, 5}, {200, 200}, 65535);
        note.Text = QStringLiteral("Stick Note");
        note.Font = {QStringLiteral("Arial"), 12, Qt::black};
        QTest::newRow("note") << KelNewNoteMark(Origin) << note;

        TAnnotationMark box = expected(TMarkKind::Rectangle, {5, 5}, {200, 200}, 0);
        box.Filled = true;
        box.PenWidth = 4;
        QTest::newRow("black box") << KelNewBlackBoxMark(Origin) << box;

        TAnnotationMark highlight = expected(TMarkKind::Rectangle, {5, 5}, {200, 200}, 65280);
        highlight.Filled = true;
        highlight.Highlight = true;
        highlight.PenWidth = 4;
        QTest::newRow("highlight") << KelNewHighlightMark(Origin) << highlight;

        TAnnotationMark line = expected(TMarkKind::Line, {10, 10}, {200, 200}, 8388608);
        line.LineSize = 4;
        line.Orientation = TLineOrientation::DiagonalTopLeftToBottomRight;
        QTest::newRow("line") << KelNewLineMark(Origin) << line;

        TAnnotationMark text = expected(TMarkKind::Text, {5, 5}, {400, 100}, 65535);
        text.Text = QStringLiteral("Text");
        text.Font = {QStringLiteral("Arial"), 12, Qt::red};
        QTest::newRow("text") << KelNewTextMark(Origin) << text;

        // The image row expects nothing past kind, rect and colour.
        QTest::newRow("image") << KelNewImageMark(Origin) << expected(TMarkKind::Image, {10, 10}, {200, 200}, 0);
    }
    void addCommandsGiveTheirDefaults()
    {
        QFETCH(TAnnotationMark, made);
        QFETCH(TAnnotationMark, expected);
        // These four hold for every command, so they are checked once here rather than set in each
        // expected mark.
        QCOMPARE(made.Tag, TAnnotationMark::NoRow);
        QCOMPARE(made.Page, 1);
        QVERIFY(made.Visible);
        QVERIFY(made.Picture.isNull());
        // Equality alone reports no detail, so the message prints both marks.
        QVERIFY2(made == expected, qPrintable(describe(made) + QStringLiteral("\nexpected ") + describe(expected)));
    }

    // The stored number keeps red in the low byte and blue in the high one: 0x123456 reads as red
    // 0x56, green 0x34, blue 0x12; each row is checked both ways, so the conversion must
    // round-trip.
    void storedColoursKeepBlueHigh_data()
    {
        QTest::addColumn<qint64>("stored");
        QTest::addColumn<QColor>("color");
        QTest::newRow("yellow") << qint64(65535) << QColor(255, 255, 0);
        QTest::newRow("lime") << qint64(65280) << QColor(0, 255, 0);
        QTest::newRow("navy") << qint64(8388608) << QColor(0, 0, 128);
        QTest::newRow("red") << qint64(255) << QColor(255, 0, 0);
        QTest::newRow("mixed") << qint64(0x123456) << QColor(0x56, 0x34, 0x12);
    }
    void storedColoursKeepBlueHigh()
    {
        QFETCH(qint64, stored);
        QFETCH(QColor, color);
        QCOMPARE(KelColorFromStored(stored), color);
        QCOMPARE(KelColorToStored(color), stored);
    }

    // Page 1 holds the first and third marks; their left edges, 0 and 2, show that input order is
    // kept, and a page with no marks gives an empty list.
    void marksOfOnePage()
    {
        const TAnnotationMarks marks {blackBox(QRect(0, 0, 5, 5), 1), blackBox(QRect(1, 1, 5, 5), 2),
                                      blackBox(QRect(2, 2, 5, 5), 1)};
        const TAnnotationMarks first = KelMarksOnPage(marks, 1);
        QCOMPARE(first.size(), 2);
        QCOMPARE(first.at(0).Rect.left(), 0);
        QCOMPARE(first.at(1).Rect.left(), 2);
        QCOMPARE(KelMarksOnPage(marks, 2).size(), 1);
        QVERIFY(KelMarksOnPage(marks, 3).isEmpty());
    }

    // One-bit, grey and RGB pages, each of which must come back as RGB888 with the same pixels
    // outside the box.
    void burnInBlackensUnderABlackBoxOnly_data()
    {
        QTest::addColumn<int>("format");
        QTest::newRow("black and white") << int(QImage::Format_Mono);
        QTest::newRow("grey") << int(QImage::Format_Grayscale8);
        QTest::newRow("true colour") << int(QImage::Format_RGB32);
    }
    void burnInBlackensUnderABlackBoxOnly()
    {
        QFETCH(int, format);
        const QImage original = page(QImage::Format(format));
        // copy() makes a deep copy, so the comparison below catches any write the burn makes into
        // the caller's image.
        const QImage before = original.copy();
        const QRect box(37, 21, 90, 55);
        // A hidden page-1 mark and a visible page-2 mark: neither may blacken anything when page 1
        // is burnt.
        TAnnotationMark hidden = blackBox(QRect(150, 100, 40, 40));
        hidden.Visible = false;
        const TAnnotationMarks marks {blackBox(box), hidden, blackBox(QRect(0, 120, 60, 50), 2)};

        const QImage burnt = KelBurnMarks(original, marks, 1);

        QCOMPARE(burnt.format(), QImage::Format_RGB888);
        QCOMPARE(burnt.size(), original.size());
        QCOMPARE(original, before);
        // Outside the box each pixel must equal the plain conversion to RGB888; QRect::contains is
        // inclusive, so the black area is columns 37..126 and rows 21..75.
        const QImage reference = original.convertToFormat(QImage::Format_RGB888);
        for (int y = 0; y < burnt.height(); ++y)
            for (int x = 0; x < burnt.width(); ++x) {
                const QRgb want = box.contains(x, y) ? qRgb(0, 0, 0) : reference.pixel(x, y);
                // Failing on the first wrong pixel names its place instead of running 43,200
                // separate comparisons.
                if (burnt.pixel(x, y) != want)
                    QFAIL(qPrintable(QStringLiteral("pixel (%1,%2) is %3, not %4")
                                         .arg(x)
                                         .arg(y)
                                         .arg(burnt.pixel(x, y), 0, 16)
                                         .arg(want, 0, 16)));
            }
    }

    // The page is drawn into a larger viewport at half size from (15,25), and the marks with the
    // same scale and origin.
    void overlayFollowsTheViewAndLeavesThePage()
    {
        const QImage original = page(QImage::Format_RGB32);
        const QImage before = original.copy();
        const QRect box(40, 60, 100, 50);
        const TAnnotationMarks marks {blackBox(box), KelNewNoteMark(QPoint(200, 150)), KelNewTextMark(QPoint(10, 10))};
        const double scale = 0.5;
        const QPointF origin(15, 25);

        QImage viewport(300, 200, QImage::Format_RGB32);
        viewport.fill(Qt::white);
        {
            QPainter painter(&viewport);
            painter.drawImage(QRectF(origin, QSizeF(original.size()) * scale), original);
            KelDrawMarks(painter, marks, 1, scale, origin);
        }

        QCOMPARE(original, before);
        // Box (40,60,100,50) maps to (35,55) with size 50 × 25; its centre (60,67.5) rounds to
        // (60,68).
        const QRectF shown(origin + QPointF(box.topLeft()) * scale, QSizeF(box.size()) * scale);
        QCOMPARE(viewport.pixel(shown.center().toPoint()), qRgb(0, 0, 0));
        QCOMPARE(viewport.pixel(shown.topLeft().toPoint()), qRgb(0, 0, 0));
        // Two pixels past the scaled bottom-right corner (85,80), at (87,82), the box must already
        // have ended.
        QVERIFY(viewport.pixel(shown.bottomRight().toPoint() + QPoint(2, 2)) != qRgb(0, 0, 0));
    }

    // A right-to-left script must be laid out from the right edge of its rect.
    void arabicTextRunsFromTheRight()
    {
        TAnnotationMark text = KelNewTextMark(QPoint(0, 0));
        text.Rect = QRect(10, 10, 400, 60);
        text.Text = QStringLiteral("نص قصير");
        text.Font.Name = QStringLiteral("DejaVu Sans");
        text.Font.Color = Qt::black;
        QImage white(420, 80, QImage::Format_RGB32);
        white.fill(Qt::white);

        const QImage burnt = KelBurnMarks(white, {text}, 1);

        // Rect (10,10,400,60) has right() 409 and centre x 209, so the ink must reach column 399
        // and begin past column 209.
        const auto [first, last] = inkColumns(burnt, text.Rect);
        // first > 0 also catches the -1 inkColumns gives when nothing was drawn.
        QVERIFY2(first > 0, "the text left no ink");
        QVERIFY2(last >= text.Rect.right() - 10, qPrintable(QStringLiteral("text ends at column %1").arg(last)));
        QVERIFY2(first > text.Rect.center().x(), qPrintable(QStringLiteral("text starts at column %1").arg(first)));
    }
};

KEL_TEST_MAIN(TstAnnotations)
#include "tst_annotations.moc"

// Pages as they leave the archive: black boxes drawn in whatever their visibility, the other marks only
// when asked for, and nothing else of the page changed.
#include "KelTestMainU.h"
#include "imaging/annotate/AnnotationMarksU.h"
#include "imaging/annotate/AnnotationPainterU.h"

#include <QTest>

namespace {
// `QRect` is inclusive: the box covers x 50 to 109 and y 40 to 69.
const QRect Box(50, 40, 60, 30);

// A page whose every pixel differs from its neighbours, in the pixel format asked for.
QImage patternPage(QImage::Format format)
{
    // The pattern is built in colour and converted afterwards. Each channel is masked to 8 bits,
    // so x * 7 wraps past 255.
    QImage image(200, 150, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb((x * 7) & 0xff, (y * 5) & 0xff, ((x + y) * 3) & 0xff));
    // Threshold dithering maps each pixel by itself into the lower formats, with no error spread
    // to its neighbours.
    return image.convertToFormat(format, Qt::ThresholdDither);
}

TAnnotationMark boxAt(QRect rect, bool visible)
{
    // The new mark is placed at the origin; the rectangle and visibility are then set directly.
    TAnnotationMark mark = KelNewBlackBoxMark(QPoint(0, 0));
    mark.Rect = rect;
    mark.Visible = visible;
    return mark;
}

TAnnotationMark noteAt(QRect rect)
{
    TAnnotationMark mark = KelNewNoteMark(QPoint(0, 0));
    mark.Rect = rect;
    return mark;
}

// The pixels where two pages differ.
QList<QPoint> changedPixels(const QImage& before, const QImage& after)
{
    // Walks the dimensions of `before`, so both pages are expected to have the same size.
    QList<QPoint> changed;
    for (int y = 0; y < before.height(); ++y)
        for (int x = 0; x < before.width(); ++x)
            if (before.pixel(x, y) != after.pixel(x, y))
                changed << QPoint(x, y);
    return changed;
}
} // namespace

class TestRedaction : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void blackBoxesAndNothingElse_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<bool>("visible");
        QTest::newRow("colour page, box shown") << int(QImage::Format_RGB32) << true;
        QTest::newRow("colour page, box hidden on screen") << int(QImage::Format_RGB32) << false;
        QTest::newRow("grey page") << int(QImage::Format_Grayscale8) << true;
        QTest::newRow("black-and-white page") << int(QImage::Format_Mono) << true;
        // The hidden rows check that a box off on screen is still drawn into the page.
        QTest::newRow("black-and-white page, bits the other way") << int(QImage::Format_MonoLSB) << false;
    }
    void blackBoxesAndNothingElse()
    {
        QFETCH(int, format);
        QFETCH(bool, visible);
        const QImage page = patternPage(QImage::Format(format));
        // The note lies elsewhere and is left out: only the box may change pixels.
        const TAnnotationMarks marks {boxAt(Box, visible), noteAt(QRect(120, 100, 40, 30))};
        // Page 1 matches the marks' page; false leaves marks other than boxes out.
        const QImage redacted = KelRedactedPage(page, marks, 1, false);
        QCOMPARE(redacted.size(), page.size());
        for (const QPoint& pixel : changedPixels(page, redacted))
            QVERIFY2(Box.contains(pixel),
                     qPrintable(QStringLiteral("changed outside the box at %1,%2").arg(pixel.x()).arg(pixel.y())));
        // `bottom()` and `right()` are inclusive, so every pixel of the box is checked.
        for (int y = Box.top(); y <= Box.bottom(); ++y)
            for (int x = Box.left(); x <= Box.right(); ++x)
                QCOMPARE(QColor(redacted.pixel(x, y)), QColor(Qt::black));
    }

    void aBlackAndWhitePageStaysBlackAndWhite()
    {
        const QImage redacted = KelRedactedPage(patternPage(QImage::Format_Mono), {boxAt(Box, true)}, 1, false);
        // The 1-bit format must survive redaction rather than come back as colour.
        QCOMPARE(redacted.format(), QImage::Format_Mono);
    }

    void otherMarksOnlyWhenAskedFor_data()
    {
        QTest::addColumn<bool>("withOtherMarks");
        QTest::newRow("left out") << false;
        QTest::newRow("drawn in") << true;
    }
    void otherMarksOnlyWhenAskedFor()
    {
        QFETCH(bool, withOtherMarks);
        const QRect noteArea(120, 100, 40, 30);
        const QImage page = patternPage(QImage::Format_RGB32);
        const QImage redacted = KelRedactedPage(page, {noteAt(noteArea)}, 1, withOtherMarks);
        // Pixels change only when other marks are asked for.
        QCOMPARE(changedPixels(page, redacted).isEmpty(), !withOtherMarks);
    }

    void aBoxOverDrawnMarksStaysBlack()
    {
        // A highlight laid over the box afterwards must not tint what the box hides.
        TAnnotationMark highlight = KelNewHighlightMark(QPoint(0, 0));
        // The highlight reaches 10 pixels past each side of the box and comes after it in the
        // list.
        highlight.Rect = Box.adjusted(-10, -10, 10, 10);
        const QImage redacted =
            KelRedactedPage(patternPage(QImage::Format_RGB32), {boxAt(Box, true), highlight}, 1, true);
        QCOMPARE(QColor(redacted.pixel(Box.center())), QColor(Qt::black));
    }

    void marksOfOtherPagesStayOff()
    {
        TAnnotationMark onPageTwo = boxAt(Box, true);
        // A mark on page 2 must leave page 1 identical and must black out its box when page 2 is
        // redacted.
        onPageTwo.Page = 2;
        const QImage page = patternPage(QImage::Format_RGB32);
        QCOMPARE(KelRedactedPage(page, {onPageTwo}, 1, true), page);
        QCOMPARE(QColor(KelRedactedPage(page, {onPageTwo}, 2, true).pixel(Box.center())), QColor(Qt::black));
    }
};

KEL_TEST_MAIN(TestRedaction)
#include "tst_redaction.moc"

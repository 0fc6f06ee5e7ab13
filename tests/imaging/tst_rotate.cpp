/*
 * Checks TRotateTransform through a small Rotated helper that applies one turn into a fresh
 * TDibGraphic. Most tests build a patterned page with PatternGraphic and compare pictures through
 * Comparable, so pages of different bit depths are compared in one form. Quarter turns must
 * compose into half and full turns and turn clockwise. 1-bit pages must stay at 1 bit and match
 * their colour copy. Resolution axes must swap, progress must rise to 100, and a 45-degree angle
 * must be refused.
 */
#include "KelTestMainU.h"
#include "ImagingTestSupport.h"

#include "imaging/ImagingErrorU.h"
#include "imaging/formats/RotateTransformU.h"

#include <QTest>

namespace {

// Applies one turn into a new, empty result, since the transform writes into its second argument
// rather than returning a graphic.
TDibGraphic Rotated(const TDibGraphic& source, double angle)
{
    TDibGraphic result;
    TRotateTransform(angle).Apply(source, result);
    return result;
}

} // namespace

class TstRotate : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void turnsCompose_data();
    void turnsCompose();
    void quarterTurnIsClockwise();
    void oneBitTurnsLikeItsColourCopy_data();
    void oneBitTurnsLikeItsColourCopy();
    void resolutionFollowsTheAxes();
    void progressRunsUpToHundred();
    void otherAnglesAreRefused();
};

void TstRotate::turnsCompose_data()
{
    QTest::addColumn<int>("format");
    QTest::newRow("black and white") << int(QImage::Format_Mono);
    QTest::newRow("grey") << int(QImage::Format_Grayscale8);
    QTest::newRow("true colour") << int(QImage::Format_RGB32);
    QTest::newRow("with alpha") << int(QImage::Format_ARGB32);
}

void TstRotate::turnsCompose()
{
    QFETCH(int, format);
    // 203 x 151 is odd in both directions and neither side is a multiple of eight, so a turn that
    // mixed up the axes would change the size.
    const TDibGraphic page = PatternGraphic(203, 151, QImage::Format(format));
    const TDibGraphic twice90 = Rotated(Rotated(page, 90), 90);
    // The comparisons below go through Comparable and compare pictures, so the bit depth is
    // checked on its own.
    QCOMPARE(twice90.BitsPerPixel(), page.BitsPerPixel());
    QCOMPARE(Comparable(twice90), Comparable(Rotated(page, 180)));
    // A quarter turn followed by a three-quarter turn must give back the page unchanged.
    QCOMPARE(Comparable(Rotated(Rotated(page, 90), 270)), Comparable(page));
    // A half turn equals mirroring both horizontally and vertically.
    QCOMPARE(Comparable(Rotated(page, 180)), Comparable(page).mirrored(true, true));
}

void TstRotate::quarterTurnIsClockwise()
{
    // A 3 x 2 picture with one red corner: a clockwise quarter turn moves top-left to top-right of
    // the 2 x 3 result, and 270 degrees moves it to bottom-left.
    QImage picture(3, 2, QImage::Format_RGB32);
    picture.fill(Qt::white);
    picture.setPixel(0, 0, qRgb(255, 0, 0));  // top-left
    TDibGraphic page;
    page.AssignImage(picture);
    const QImage turned = Comparable(Rotated(page, 90));
    QCOMPARE(turned.size(), QSize(2, 3));
    QCOMPARE(turned.pixel(1, 0), qRgb(255, 0, 0));  // now top-right
    QCOMPARE(Comparable(Rotated(page, 270)).pixel(0, 2), qRgb(255, 0, 0));  // bottom-left
}

void TstRotate::oneBitTurnsLikeItsColourCopy_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<double>("angle");
    // 1-bit quarter turns go eight pixels at a time: sizes on and off the blocks' edges.
    for (const QSize size : {QSize(203, 151), QSize(64, 16), QSize(1, 17), QSize(17, 1), QSize(9, 9)})
        for (const double angle : {90.0, 270.0})
            QTest::addRow("%dx%d by %g", size.width(), size.height(), angle) << size.width() << size.height() << angle;
}

void TstRotate::oneBitTurnsLikeItsColourCopy()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(double, angle);
    // width % 7 gives each size a different fourth argument: 203 gives 0, 17 gives 3, 64 gives 1.
    const TDibGraphic page = PatternGraphic(width, height, QImage::Format_Mono, width % 7);
    TDibGraphic colour;
    // The same pixels as a colour page are the reference that the 1-bit turn must match.
    colour.AssignImage(Comparable(page));
    const TDibGraphic turned = Rotated(page, angle);
    QCOMPARE(turned.BitsPerPixel(), 1);
    QCOMPARE(Comparable(turned), Comparable(Rotated(colour, angle)));
}

void TstRotate::resolutionFollowsTheAxes()
{
    TDibGraphic page = PatternGraphic(40, 30, QImage::Format_Mono);
    // Unequal resolutions make a swap visible: after a 270-degree turn the 200 dpi must be on the
    // y axis.
    page.SetResolution(200, 100);
    const TDibGraphic turned = Rotated(page, 270);
    QCOMPARE(turned.XDotsPerInch(), 100.0);
    QCOMPARE(turned.YDotsPerInch(), 200.0);
    // The palette must come through the turn too: entry 1 keeps green at 255.
    const RGBQUAD* palette = FreeImage_GetPalette(turned.Bitmap());
    QCOMPARE(int(palette[1].rgbGreen), 255);
}

void TstRotate::progressRunsUpToHundred()
{
    const TDibGraphic page = PatternGraphic(300, 200, QImage::Format_RGB32);
    QList<int> reports;
    TRotateTransform rotate(90);
    // Each report is appended, so the list can be checked for length, order and last value.
    rotate.OnProgress = [&](int percent) { reports << percent; };
    TDibGraphic result;
    rotate.Apply(page, result);
    QVERIFY(reports.size() > 10);
    QCOMPARE(reports.last(), 100);
    QVERIFY(std::is_sorted(reports.begin(), reports.end()));
}

void TstRotate::otherAnglesAreRefused()
{
    const TDibGraphic page = PatternGraphic(30, 20, QImage::Format_RGB32);
    TDibGraphic result;
    // A 45-degree turn must throw EImagingError and leave the result untouched and empty.
    QVERIFY_THROWS_EXCEPTION(EImagingError, TRotateTransform(45).Apply(page, result));
    QVERIFY(result.IsEmpty());
}

KEL_TEST_GUILESS_MAIN(TstRotate)
#include "tst_rotate.moc"

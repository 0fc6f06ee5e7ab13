/*
 * Exercises TImageScrollBox, the zoom rules behind it and the overview window. init makes a fresh
 * 400 x 300 viewer for each test and waits until it is exposed, so geometry and mouse tests see
 * real viewport sizes. Tests load patterned or drawn pages, then check displayed colours, zoom
 * percentages and their limits, and how the mouse modes turn drags into image rectangles,
 * scrolling or clicks. Further tests cover saving through the OnBeforeSave hook, the clipboard,
 * multi-page loading, the overview panel following the view, and a screenshot at fit width.
 */
#include "KelTestMainU.h"
#include "KelScreenshotU.h"
#include "ImagingTestSupport.h"

#include "imaging/formats/GraphicFormatsU.h"
#include "imaging/view/ImageScrollBoxU.h"
#include "imaging/view/OverviewU.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A printed page as a scanner would give it: A4 at 100 dpi with a heading, text lines and a stamp.
QImage SamplePage()
{
    // 827 x 1169 is A4 at 100 dpi, 8.27 by 11.69 inches.
    QImage page(827, 1169, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont heading("DejaVu Sans", 22, QFont::Bold);
    painter.setFont(heading);
    painter.setPen(QColor(20, 30, 80));
    // Headings and lines are right aligned, as on a right-to-left page.
    painter.drawText(QRect(60, 60, 707, 60), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("كتاب رسمي رقم ٤٢"));
    painter.fillRect(60, 130, 707, 3, QColor(20, 30, 80));
    painter.setFont(QFont("DejaVu Sans", 11));
    painter.setPen(Qt::black);
    for (int line = 0; line < 24; ++line)
        painter.drawText(QRect(60, 160 + line * 32, 707, 28), Qt::AlignRight | Qt::AlignVCenter,
                         QStringLiteral("نص تجريبي للسطر %1 من صفحة مؤرشفة ممسوحة ضوئياً").arg(line + 1));
    painter.setPen(QPen(QColor(180, 30, 40), 4));
    // The stamp is a red circle of radius 90 around (180, 1000) with a word inside.
    painter.drawEllipse(QPoint(180, 1000), 90, 90);
    painter.drawText(QRect(90, 985, 180, 30), Qt::AlignCenter, QStringLiteral("الأرشيف"));
    return page;
}

TDibGraphic Page(const QImage& image)
{
    TDibGraphic graphic;
    graphic.AssignImage(image);
    return graphic;
}

void Drag(QWidget* target, QPoint from, QPoint to)
{
    // Moves through the midpoint before the end, so the viewer gets move events between press and
    // release as in a real drag.
    QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(target, (from + to) / 2);
    QTest::mouseMove(target, to);
    QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, to);
}

} // namespace

class TstViewer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void thePageShowsInItsOwnColours_data();
    void thePageShowsInItsOwnColours();
    void zoomModes_data();
    void zoomModes();
    void zoomPercentageRules_data();
    void zoomPercentageRules();
    void maximumZoomStaysInRange();
    void fitWidthFollowsTheWindow();
    void smallImageIsCentredOnlyWhenAsked();
    void rubberBandSelectsImagePixels();
    void quickSelectionReportsAndCopies();
    void dragModeScrolls();
    void clickWithoutMoving();
    void savingLetsTheHookSetTheWriter_data();
    void savingLetsTheHookSetTheWriter();
    void clipboardRoundTrip();
    void loadingAllImagesShowsTheFirst();
    void overviewFollowsTheViewer();
    void screenshotAtFitWidth();

private:
    // Recreated in each init; assigning a new one destroys the viewer from the test before.
    std::unique_ptr<TImageScrollBox> Viewer;
};

void TstViewer::init()
{
    Viewer = std::make_unique<TImageScrollBox>();
    Viewer->resize(400, 300);
    Viewer->show();
    QVERIFY(QTest::qWaitForWindowExposed(Viewer.get()));
}

void TstViewer::thePageShowsInItsOwnColours_data()
{
    QTest::addColumn<int>("format");
    QTest::newRow("true colour") << int(QImage::Format_RGB888);
    QTest::newRow("grey") << int(QImage::Format_Grayscale8);
    QTest::newRow("black and white") << int(QImage::Format_Mono);
    QTest::newRow("with alpha") << int(QImage::Format_ARGB32);
}

void TstViewer::thePageShowsInItsOwnColours()
{
    QFETCH(int, format);
    const TDibGraphic page = PatternGraphic(37, 23, QImage::Format(format));
    Viewer->AssignGraphic(page);
    // DisplayImage is converted to RGB32 to match Comparable's form, so every format must show the
    // same pixels as the page.
    QCOMPARE(Viewer->DisplayImage().convertToFormat(QImage::Format_RGB32), Comparable(page));
}

void TstViewer::zoomModes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QSize>("image");
    QTest::addColumn<int>("verticalBar");
    QTest::addColumn<double>("percent");
    const QSize page(1000, 2000);
    const QSize stamp(100, 100);
    // The viewport is 500 x 500.
    QTest::newRow("original size") << int(zmOriginalSize) << page << 0 << 100.0;
    // Full page fits the longer side: 500 / 2000 * 100 = 25 %.
    QTest::newRow("full page") << int(zmFullPage) << page << 0 << 500.0 / 2000 * 100;
    // A 100 x 100 stamp stays at 100 % even though 500 % would fit.
    QTest::newRow("full page never enlarges") << int(zmFullPage) << stamp << 0 << 100.0;
    // Fit to page enlarges the same stamp to 500 / 100 * 100 = 500 %.
    QTest::newRow("fit to page enlarges") << int(zmFitToPage) << stamp << 0 << 500.0;
    QTest::newRow("fit width") << int(zmFitWidth) << page << 0 << 500.0 / 1000 * 100;
    // A 15-pixel vertical scroll bar leaves 485 pixels: 485 / 1000 * 100 = 48.5 %.
    QTest::newRow("fit width beside a scroll bar") << int(zmFitWidth) << page << 15 << 485.0 / 1000 * 100;
    QTest::newRow("fit height") << int(zmFitHeight) << page << 0 << 500.0 / 2000 * 100;
    // A 10 x 10 image at fit width would need 5000 %, so it is capped at the default maximum.
    QTest::newRow("fit width capped") << int(zmFitWidth) << QSize(10, 10) << 0 << TZoomRules::DefaultMaxZoom;
}

void TstViewer::zoomModes()
{
    QFETCH(int, mode);
    QFETCH(QSize, image);
    QFETCH(int, verticalBar);
    QFETCH(double, percent);
    TZoomRules rules;
    rules.Mode = TZoomMode(mode);
    QCOMPARE(rules.PercentFor(image, QSize(500, 500), verticalBar, 0), percent);
}

void TstViewer::zoomPercentageRules_data()
{
    QTest::addColumn<bool>("empty");
    QTest::addColumn<double>("asked");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<double>("percent");
    // An empty image, 0.1 and negative values are refused, leaving 100 % and fit width; accepted
    // values switch to zmPercent, and 600 is clamped to the 500 set as maximum.
    QTest::newRow("empty image") << true << 200.0 << false << 100.0;
    QTest::newRow("0.1") << false << 0.1 << false << 100.0;
    QTest::newRow("negative") << false << -50.0 << false << 100.0;
    QTest::newRow("0.2") << false << 0.2 << true << 0.2;
    QTest::newRow("250") << false << 250.0 << true << 250.0;
    QTest::newRow("above the maximum") << false << 600.0 << true << 500.0;
}

void TstViewer::zoomPercentageRules()
{
    QFETCH(bool, empty);
    QFETCH(double, asked);
    QFETCH(bool, taken);
    QFETCH(double, percent);
    TZoomRules rules;
    rules.SetMaxZoom(500);
    QCOMPARE(rules.SetPercent(asked, empty), taken);
    QCOMPARE(rules.Percent, percent);
    QCOMPARE(rules.Mode, taken ? zmPercent : zmFitWidth);
}

void TstViewer::maximumZoomStaysInRange()
{
    Viewer->AssignGraphic(Page(SamplePage()));
    // After 800 % is asked, a maximum of 50 is raised to 100 and the zoom ends at 100; 20000 is
    // cut to 10000.
    Viewer->SetZoomPercent(800);
    Viewer->SetMaxZoom(50);
    QCOMPARE(Viewer->MaxZoom(), 100.0);
    QCOMPARE(Viewer->ZoomPercent(), 100.0);
    Viewer->SetMaxZoom(20000);
    QCOMPARE(Viewer->MaxZoom(), 10000.0);
}

void TstViewer::fitWidthFollowsTheWindow()
{
    // With both bars off, the viewport width stays fixed as content grows, so fit width must equal
    // it exactly.
    Viewer->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Viewer->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Counts OnZoomChange so that the resize can be shown to emit more of them.
    QSignalSpy zoomChanges(Viewer.get(), &TImageScrollBox::OnZoomChange);
    Viewer->AssignGraphic(Page(SamplePage()));
    QCOMPARE(Viewer->ZoomMode(), zmFitWidth);
    QCOMPARE(Viewer->Geometry().ContentSize().width(), Viewer->viewport()->width());
    const int changes = zoomChanges.count();
    QVERIFY(changes >= 1);
    Viewer->resize(600, 300);
    // QTRY_COMPARE waits, as the refit after a resize may arrive later through the event loop.
    QTRY_COMPARE(Viewer->Geometry().ContentSize().width(), Viewer->viewport()->width());
    QVERIFY(zoomChanges.count() > changes);
}

void TstViewer::smallImageIsCentredOnlyWhenAsked()
{
    Viewer->AssignGraphic(PatternGraphic(100, 50, QImage::Format_RGB32));
    Viewer->SetZoomPercent(100);
    // Without centring, a 100 x 50 image at 100 % sits at the top-left corner.
    QCOMPARE(Viewer->Geometry().Origin(), QPointF(0, 0));
    Viewer->SetCentered(true);
    const QSize room = Viewer->viewport()->size();
    // Centred, the origin is half the spare room in each direction, for example (400 - 100) / 2 =
    // 150 in a 400-wide viewport.
    QCOMPARE(Viewer->Geometry().Origin(), QPointF((room.width() - 100) / 2.0, (room.height() - 50) / 2.0));
    Viewer->SetMouseMode(mmRubberband);
    // Switching to rubber-band mode turns centring off.
    QVERIFY(!Viewer->Centered());
}

void TstViewer::rubberBandSelectsImagePixels()
{
    Viewer->AssignGraphic(PatternGraphic(800, 600, QImage::Format_RGB32));
    Viewer->SetZoomPercent(200);
    Viewer->horizontalScrollBar()->setValue(100);
    Viewer->SetMouseMode(mmRubberband);
    QSignalSpy changes(Viewer.get(), &TImageScrollBox::OnRubberbandChange);
    Drag(Viewer->viewport(), QPoint(20, 10), QPoint(120, 70));
    // At 200 % and scrolled 100 pixels: image x = (20 + 100) / 2, y = 10 / 2.
    QCOMPARE(Viewer->RubberBand(), QRect(QPoint(60, 5), QPoint(110, 35)));
    QVERIFY(changes.count() >= 2);
    // The last signal carries the final rectangle.
    QCOMPARE(changes.last().first().toRect(), Viewer->RubberBand());
    // A click without a drag clears the selection.
    QTest::mouseClick(Viewer->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QVERIFY(Viewer->RubberBand().isNull());
}

void TstViewer::quickSelectionReportsAndCopies()
{
    Viewer->AssignGraphic(PatternGraphic(300, 200, QImage::Format_RGB32));
    Viewer->SetZoomPercent(100);
    Viewer->SetMouseMode(mmQuickSelect);
    QRect reported;
    connect(Viewer.get(), &TImageScrollBox::OnQuickSelect, this, [&](const QRect& rect) {
        reported = rect;
        Viewer->SetRubberBand(rect);  // what the editor copies when the user agrees
        Viewer->CopySelectionToClipboard();
    });
    Drag(Viewer->viewport(), QPoint(10, 20), QPoint(50, 60));
    // At 100 % with no scrolling, viewport and image coordinates are the same.
    QCOMPARE(reported, QRect(QPoint(10, 20), QPoint(50, 60)));
    const QImage copied = QGuiApplication::clipboard()->image();
    QCOMPARE(copied.size(), reported.size());
    // The clipboard image must be exactly the selected part of the graphic.
    QCOMPARE(copied.convertToFormat(QImage::Format_RGB32), Comparable(Viewer->Graphic()).copy(reported));
}

void TstViewer::dragModeScrolls()
{
    Viewer->AssignGraphic(PatternGraphic(1200, 900, QImage::Format_RGB32));
    Viewer->SetZoomPercent(100);
    Viewer->SetMouseMode(mmDrag);
    Viewer->horizontalScrollBar()->setValue(300);
    Viewer->verticalScrollBar()->setValue(300);
    // Dragging the content 50 left and 40 down scrolls 50 right and 40 up: 300 + 50 = 350, 300 -
    // 40 = 260.
    Drag(Viewer->viewport(), QPoint(200, 200), QPoint(150, 240));
    QCOMPARE(Viewer->horizontalScrollBar()->value(), 350);
    QCOMPARE(Viewer->verticalScrollBar()->value(), 260);
}

void TstViewer::clickWithoutMoving()
{
    Viewer->AssignGraphic(PatternGraphic(100, 100, QImage::Format_RGB32));
    QSignalSpy clicks(Viewer.get(), &TImageScrollBox::OnClick);
    for (TMouseMode mode : {mmDrag, mmQuickSelect, mmRubberband, mmAnnotation}) {
        Viewer->SetMouseMode(mode);
        QTest::mouseClick(Viewer->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
    }
    // Each of the four modes reports a click without movement as one OnClick.
    QCOMPARE(clicks.count(), 4);
}

void TstViewer::savingLetsTheHookSetTheWriter_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("compression");
    // The numbers are the TIFF compression codes that match the row names.
    QTest::newRow("black and white: Group 4") << int(QImage::Format_Mono) << 4;
    QTest::newRow("true colour: JPEG") << int(QImage::Format_RGB32) << 7;
    QTest::newRow("grey: PackBits") << int(QImage::Format_Grayscale8) << 32773;
}

void TstViewer::savingLetsTheHookSetTheWriter()
{
    QFETCH(int, format);
    QFETCH(int, compression);
    // ApplyArchiveSaveOptions is connected as the hook that sets the writer's options before each
    // save.
    connect(Viewer.get(), &TImageScrollBox::OnBeforeSave, &ApplyArchiveSaveOptions);
    Viewer->AssignGraphic(PatternGraphic(120, 80, QImage::Format(format)));
    QByteArray tiff;
    QBuffer stream(&tiff);
    stream.open(QIODevice::WriteOnly);
    Viewer->SaveToStream(stream, "tif");
    // The written TIFF must hold one page with the expected compression.
    QCOMPARE(TiffCompressions(tiff), QList<int>{compression});

    QByteArray png;
    QBuffer pngStream(&png);
    pngStream.open(QIODevice::WriteOnly);
    Viewer->SaveToStream(pngStream, "png");
    // IHDR interlace is byte 28: 8 signature bytes, 8 for chunk length and type, then width 4,
    // height 4, and one byte each for depth, colour type, compression and filter.
    QCOMPARE(int(png.at(28)), 1);  // IHDR interlace method: Adam7
}

void TstViewer::clipboardRoundTrip()
{
    Viewer->AssignGraphic(PatternGraphic(64, 48, QImage::Format_RGB32));
    // Copying from one viewer and pasting into a second must round-trip the pixels and mark the
    // pasted graphic as DIB.
    Viewer->CopyToClipboard();
    QVERIFY(TImageScrollBox::ClipboardHasBitmap());
    TImageScrollBox other;
    QVERIFY(other.PasteFromClipboard());
    QCOMPARE(other.Graphic().FormatName(), QString("DIB"));
    QCOMPARE(Comparable(other.Graphic()), Comparable(Viewer->Graphic()));
    // Replacing the clipboard with text makes both the check and the paste fail.
    QGuiApplication::clipboard()->setText("no picture");
    QVERIFY(!TImageScrollBox::ClipboardHasBitmap());
    QVERIFY(!other.PasteFromClipboard());
}

void TstViewer::loadingAllImagesShowsTheFirst()
{
    QTemporaryDir dir;
    QFile file(dir.filePath("pages.tif"));
    QVERIFY(file.open(QIODevice::ReadWrite));
    TTiffGraphic writer;
    // Three 1-bit pages with different seeds: the first is saved and the next two are appended to
    // the same open file.
    for (int seed : {0, 30, 60}) {
        writer.Assign(PatternGraphic(200, 150, QImage::Format_Mono, seed));
        seed == 0 ? writer.SaveToStream(file) : writer.AppendToStream(file);
    }
    file.close();
    QList<int> progress;
    Viewer->OnProgress = [&](int percent) { progress << percent; };
    Viewer->LoadAllFromFile(file.fileName());
    QCOMPARE(int(Viewer->Images().size()), 3);
    QCOMPARE(Viewer->Graphic().FormatName(), QString("TIFF"));
    // The graphic shown is the first page, the one made with seed 0.
    QCOMPARE(Comparable(Viewer->Graphic()), Comparable(PatternGraphic(200, 150, QImage::Format_Mono, 0)));
    // Loading all pages reports progress only at 0 and 100.
    QCOMPARE(progress, (QList<int>{0, 100}));
}

void TstViewer::overviewFollowsTheViewer()
{
    Viewer->AssignGraphic(Page(SamplePage()));
    Viewer->SetZoomPercent(100);
    TOverviewForm form;
    QCOMPARE(form.windowTitle(), QString("Overview"));
    // The form titles itself and stays on top of other windows.
    QVERIFY(form.windowFlags() & Qt::WindowStaysOnTopHint);
    form.Panel()->SetSource(Viewer.get());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Closing is refused, and the form stays visible.
    QVERIFY(!form.close());
    QVERIFY(form.isVisible());

    const QRectF before = form.Panel()->FrameRect();
    Viewer->verticalScrollBar()->setValue(500);
    // Scrolling the viewer down must move the panel's frame down.
    QVERIFY(form.Panel()->FrameRect().top() > before.top());
    // Pressing on the lower right of the small picture brings that part into view.
    const QRectF picture = form.Panel()->PictureRect();
    // 80 % across and 90 % down the small picture; the viewer's visible centre must land within
    // 120 pixels of that point of the 827 x 1169 page, about (662, 1052).
    const QPoint target = (picture.topLeft() + QPointF(picture.width() * 0.8, picture.height() * 0.9)).toPoint();
    QTest::mouseClick(form.Panel(), Qt::LeftButton, Qt::NoModifier, target);
    const QPointF shown = Viewer->VisibleImageRect().center();
    QVERIFY(qAbs(shown.x() - 827 * 0.8) < 120 && qAbs(shown.y() - 1169 * 0.9) < 120);
}

void TstViewer::screenshotAtFitWidth()
{
    Viewer->resize(640, 480);
    Viewer->AssignGraphic(Page(SamplePage()));
    Viewer->SetZoomMode(zmFitWidth);
    QTest::qWait(200);  // the smooth reduction follows a pause in zooming
    const QImage shot = Viewer->grab().toImage();
    // The page spans the viewport's width: left and right edges show paper, not background.
    const int middle = Viewer->viewport()->height() / 2;
    const QRect area = Viewer->viewport()->geometry();
    // Pixels just inside both viewport edges at mid-height must be white paper.
    QCOMPARE(qGray(shot.pixel(area.left() + 1, area.top() + middle)), 255);
    QCOMPARE(qGray(shot.pixel(area.right() - 1, area.top() + middle)), 255);
    // Saves the shot as a file, and the save must succeed.
    QVERIFY(KelSaveScreenshot(shot, QStringLiteral("viewer-fit-width.png")));
}

KEL_TEST_MAIN(TstViewer)
#include "tst_viewer.moc"

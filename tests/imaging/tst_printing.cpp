/*
 * Checks how the image printer turns a size mode, printer metrics and image size into a target
 * rectangle and an orientation, using worked numbers for each mode. `TFakePrinter` records every
 * call `TDibGraphicPrinter` makes in `Calls`, so the order of metrics, orientation, begin, draw
 * and end, or abort on failure, can be checked. A real `QPrinter` prints to a PDF, which Poppler
 * reads back to check page orientation and placement. The print options form is checked by finding
 * its controls by object name: the size mode each radio button gives, which fields each mode
 * enables, decimal parsing and the limits of the up-down control.
 */
#include "KelTestMainU.h"
#include "ImagingTestSupport.h"

#include "imaging/print/DibGraphicPrinterU.h"
#include "imaging/ImagingErrorU.h"
#include "imaging/print/POptForm.h"
#include "imaging/view/UpDownU.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>
#include <poppler-qt6.h>

namespace {

// A 600 dpi printer whose printable area lies 100 and 120 pixels inside the paper.
TPrinterMetrics PortraitPrinter()
{
    // The fields run printable width, printable height, horizontal and vertical dpi, then the
    // horizontal and vertical offsets.
    return {4800, 6600, 600, 600, 100, 120};
}

TPrinterMetrics LandscapePrinter()
{
    // The landscape metrics swap the portrait's width and height and its two offsets.
    return {6600, 4800, 600, 600, 120, 100};
}

// Records what the image printer asks of its printer.
class TFakePrinter : public TPrinterDevice {
public:
    // Editable before the printer is built; in landscape, `Metrics` returns the fixed landscape
    // metrics and ignores this field.
    TPrinterMetrics Portrait = PortraitPrinter();
    bool Landscape = false;
    bool FailDrawing = false;
    // Every call in the order it arrived, with the title after "begin".
    QStringList Calls;
    // The target of the last successful draw.
    QRect Drawn;

    TPrinterMetrics Metrics() override
    {
        Calls << "metrics";
        return Landscape ? LandscapePrinter() : Portrait;
    }
    void SetLandscape(bool landscape) override
    {
        Calls << (landscape ? "landscape" : "portrait");
        Landscape = landscape;
    }
    void BeginDocument(const QString& title) override { Calls << "begin " + title; }
    void DrawImage(const QImage&, const QRect& target) override
    {
        // The throw comes before "draw" is logged and before `Drawn` is set, so a failed draw
        // leaves no trace but the calls after it.
        if (FailDrawing)
            throw EImagingError("paper out");
        Calls << "draw";
        Drawn = target;
    }
    void EndDocument() override { Calls << "end"; }
    void AbortDocument() override { Calls << "abort"; }
};

// Finds a form control by object name. The default type `QWidget` is enough for checking whether a
// control is enabled.
template <typename TControl = QWidget>
TControl* Control(const TPrintOptionForm& form, const char* name)
{
    return form.findChild<TControl*>(QString::fromLatin1(name));
}

// Width and height default to 5 in and the margins to 0.
TPrintSettings Settings(int mode, double width = 5, double height = 5, double left = 0, double top = 0)
{
    return {mode, width, height, left, top};
}

} // namespace

// The declarations let these types serve as `QTest` data columns.
Q_DECLARE_METATYPE(TPrintSettings)
Q_DECLARE_METATYPE(TPrinterMetrics)
Q_DECLARE_METATYPE(TPrintedImage)

class TstPrinting : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void printRectangle_data();
    void printRectangle();
    void orientation_data();
    void orientation();
    void printerManagesTheJob();
    void failedDrawingAbortsAndRestoresTheCursor();
    void settingTheModeReadsTheMetrics();
    void printsToAPdfFileInLandscape();
    void dialogEnablesTheSizeFields_data();
    void dialogEnablesTheSizeFields();
    void dialogFieldsAreDecimalNumbers();
    void dialogModeWhenNoneIsChecked();
    void upDownStopsAtItsLimits();
};

void TstPrinting::printRectangle_data()
{
    QTest::addColumn<TPrintSettings>("settings");
    QTest::addColumn<TPrinterMetrics>("printer");
    QTest::addColumn<TPrintedImage>("image");
    QTest::addColumn<QRect>("expected");

    // Full page: as wide as the printable area, height from the aspect ratio.
    QTest::newRow("1: wide image") << Settings(1) << LandscapePrinter() << TPrintedImage{2000, 1000, 200, 200}
                                   << QRect(0, 0, 6600, 1000 * 6600 / 2000);
    // Full page: the printable height is the limit, width from the aspect ratio.
    QTest::newRow("1: tall image") << Settings(1) << PortraitPrinter() << TPrintedImage{1000, 2000, 200, 200}
                                   << QRect(0, 0, 1000 * 6600 / 2000, 6600);
    // Original size: 1700 x 2200 at 200 dpi is 5100 x 6600 at 600 dpi; halved to fit 2550 x 3300.
    QTest::newRow("0: shrunk to fit") << Settings(0) << TPrinterMetrics{2550, 3300, 600, 600, 0, 0}
                                      << TPrintedImage{1700, 2200, 200, 200} << QRect(0, 0, 2550, 3300);
    // 200 and 100 dpi become 600 dpi by factors 3 and 6, so 400 x 300 prints as 1200 x 1800.
    QTest::newRow("0: fits as it is") << Settings(0) << PortraitPrinter() << TPrintedImage{400, 300, 200, 100}
                                      << QRect(0, 0, 400 * 3, 300 * 6);
    // No recorded resolution counts as 96 dpi: 960 x 480 is 6000 x 3000, halved to fit 3000 wide.
    QTest::newRow("0: no resolution") << Settings(0) << TPrinterMetrics{3000, 6600, 600, 600, 0, 0}
                                      << TPrintedImage{960, 480, 0, 0} << QRect(0, 0, 3000, 1500);
    // Margins count from the paper: 0.5 in = 300 px less the 100 px offset; 0.25 in = 150 less 120.
    QTest::newRow("0: margins") << Settings(0, 5, 5, 0.5, 0.25) << PortraitPrinter() << TPrintedImage{400, 300, 200, 200}
                                << QRect(300 - 100, 150 - 120, 1200, 900);
    // 0.1 in is 60 pixels, less than the 100 and 120 pixel offsets, so the rectangle stays at 0, 0
    // rather than going negative.
    QTest::newRow("0: margin inside the offset") << Settings(0, 5, 5, 0.1, 0.1) << PortraitPrinter()
                                                 << TPrintedImage{400, 300, 200, 200} << QRect(0, 0, 1200, 900);
    // A square image on 4800 x 6600 is limited by the width, and the 1 in margins have no effect.
    QTest::newRow("1: margins ignored") << Settings(1, 5, 5, 1, 1) << PortraitPrinter()
                                        << TPrintedImage{1000, 1000, 200, 200} << QRect(0, 0, 4800, 4800);
    // 4 in is 2400 pixels, and the height follows the 4:3 image, giving 1800.
    QTest::newRow("2: width 4 in") << Settings(2, 4) << PortraitPrinter() << TPrintedImage{1200, 900, 200, 200}
                                   << QRect(0, 0, 2400, 900 * 2400 / 1200);
    // 3 in is 1800 pixels high, and the width follows, giving 2400.
    QTest::newRow("3: height 3 in") << Settings(3, 5, 3) << PortraitPrinter() << TPrintedImage{1200, 900, 200, 200}
                                    << QRect(0, 0, 1200 * 1800 / 900, 1800);
    // Both sizes come from the settings, so the 500 x 2000 shape of the image plays no part.
    QTest::newRow("4: 8 x 3 in") << Settings(4, 8, 3) << LandscapePrinter() << TPrintedImage{500, 2000, 200, 200}
                                 << QRect(0, 0, 8 * 600, 3 * 600);
    // 1 in margins are 600 pixels less the 100 and 120 pixel offsets; the 2 x 1 in size is 1200 x
    // 600.
    QTest::newRow("4: with margins") << Settings(4, 2, 1, 1, 1) << PortraitPrinter() << TPrintedImage{10, 10, 0, 0}
                                     << QRect(600 - 100, 600 - 120, 1200, 600);
    // Stretch leaves the last row and column of the printable area empty.
    QTest::newRow("5: stretch") << Settings(5, 5, 5, 1, 1) << PortraitPrinter() << TPrintedImage{10, 10, 0, 0}
                                << QRect(0, 0, 4799, 6599);
}

void TstPrinting::printRectangle()
{
    QFETCH(TPrintSettings, settings);
    QFETCH(TPrinterMetrics, printer);
    QFETCH(TPrintedImage, image);
    QFETCH(QRect, expected);
    QCOMPARE(PrintRectangle(settings, printer, image), expected);
}

void TstPrinting::orientation_data()
{
    QTest::addColumn<TPrintSettings>("settings");
    QTest::addColumn<TPrintedImage>("image");
    QTest::addColumn<bool>("landscape");
    // A wide image and an 8 x 3 in size go landscape. Tall and square images, and a 3 x 8 in size
    // with a wide image, stay portrait.
    QTest::newRow("wide image") << Settings(1) << TPrintedImage{2000, 1000, 0, 0} << true;
    QTest::newRow("tall image") << Settings(0) << TPrintedImage{1000, 2000, 0, 0} << false;
    QTest::newRow("square image") << Settings(5) << TPrintedImage{1000, 1000, 0, 0} << false;
    QTest::newRow("8 x 3 in, tall image") << Settings(4, 8, 3) << TPrintedImage{500, 2000, 0, 0} << true;
    QTest::newRow("3 x 8 in, wide image") << Settings(4, 3, 8) << TPrintedImage{2000, 500, 0, 0} << false;
}

void TstPrinting::orientation()
{
    QFETCH(TPrintSettings, settings);
    QFETCH(TPrintedImage, image);
    QFETCH(bool, landscape);
    QCOMPARE(PrintsLandscape(settings, image), landscape);
}

void TstPrinting::printerManagesTheJob()
{
    auto device = std::make_unique<TFakePrinter>();
    TFakePrinter& fake = *device;
    // The printer takes ownership of the device; `fake` is kept to read its log afterwards.
    TDibGraphicPrinter printer(std::move(device));
    printer.SetSizeMode(psmFullPage);
    printer.Title = "Envision Demo";
    printer.Print(PatternGraphic(200, 100, QImage::Format_RGB32));
    // Metrics are read a second time after the switch to landscape. The 200 x 100 image fills the
    // 6600-wide landscape area as 6600 x 3300.
    QCOMPARE(fake.Calls, (QStringList{"metrics", "landscape", "metrics", "begin Envision Demo", "draw", "end"}));
    QCOMPARE(fake.Drawn, QRect(0, 0, 6600, 3300));

    fake.Calls.clear();
    // With `ManageJob` off, no orientation change, begin or end is recorded: only metrics and
    // draw.
    printer.ManageJob = false;
    printer.Print(PatternGraphic(100, 200, QImage::Format_RGB32));
    QCOMPARE(fake.Calls, (QStringList{"metrics", "draw"}));
}

void TstPrinting::failedDrawingAbortsAndRestoresTheCursor()
{
    auto device = std::make_unique<TFakePrinter>();
    TFakePrinter& fake = *device;
    fake.FailDrawing = true;
    TDibGraphicPrinter printer(std::move(device));
    // The drawing error passes out of `Print`; the device must see "abort" last and never "end".
    QVERIFY_THROWS_EXCEPTION(EImagingError, printer.Print(PatternGraphic(100, 200, QImage::Format_RGB32)));
    QCOMPARE(fake.Calls.last(), QString("abort"));
    QVERIFY(!fake.Calls.contains("end"));
    // No override cursor may remain once printing has failed.
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
}

void TstPrinting::settingTheModeReadsTheMetrics()
{
    auto device = std::make_unique<TFakePrinter>();
    TFakePrinter& fake = *device;
    // Set before the printer is built, so any metrics the printer holds can only come from reading
    // the device.
    fake.Portrait.PrintableWidth = 1234;
    TDibGraphicPrinter printer(std::move(device));
    printer.SetSizeMode(psmStretchToPage);
    QCOMPARE(printer.SizeMode(), int(psmStretchToPage));
    // The printable width read back is 1234, the value set on the fake.
    QCOMPARE(printer.Metrics().PrintableWidth, 1234);
}

void TstPrinting::printsToAPdfFileInLandscape()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("page.pdf");
    QPrinter qprinter(QPrinter::HighResolution);
    qprinter.setOutputFormat(QPrinter::PdfFormat);
    qprinter.setOutputFileName(path);
    TDibGraphic image = PatternGraphic(400, 200, QImage::Format_RGB32);
    {
        TDibGraphicPrinter printer(qprinter);
        printer.SetSizeMode(psmFullPage);
        printer.Title = "Envision Demo";
        printer.Print(image);
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const auto document = Poppler::Document::loadFromData(file.readAll());
    QVERIFY(document);
    QCOMPARE(document->numPages(), 1);
    const QSizeF page = document->page(0)->pageSizeF();
    QVERIFY2(page.width() > page.height(), "the wide image was not printed in landscape");
    // The picture spans the printable width: its black corner block shows at the top left.
    const QImage rendered = document->page(0)->renderToImage(36, 36);
    const QRect printable = qprinter.pageRect(QPrinter::Point).toRect();
    QVERIFY(qGray(rendered.pixel(printable.left() / 2 + 3, printable.top() / 2 + 3)) < 80);
}

void TstPrinting::dialogEnablesTheSizeFields_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("width");
    QTest::addColumn<bool>("height");
    // Radio buttons by object name, used as they stand, with the mode number each gives and
    // whether the width and height controls are enabled.
    QTest::newRow("full page") << "FullPageRB" << 1 << false << false;
    QTest::newRow("original size") << "OriginalSizeRB" << 0 << false << false;
    QTest::newRow("stretch") << "StetchToPageRB" << 5 << false << false;
    QTest::newRow("specific width") << "SpecificWidthRB" << 2 << true << false;
    QTest::newRow("specific height") << "SpecificHeightRB" << 3 << false << true;
    QTest::newRow("width and height") << "SpecificWidthAndHeightRB" << 4 << true << true;
}

void TstPrinting::dialogEnablesTheSizeFields()
{
    QFETCH(QString, button);
    QFETCH(int, mode);
    QFETCH(bool, width);
    QFETCH(bool, height);
    TPrintOptionForm form;
    QCOMPARE(form.windowTitle(), QString("Print Options"));
    // Full page is checked when the form opens, so the width field starts disabled.
    QVERIFY(!Control<QLineEdit>(form, "WidthFld")->isEnabled());  // full page is checked at first
    form.findChild<QRadioButton*>(button)->click();
    QCOMPARE(form.SizeMode(), mode);
    for (const char* name : {"WidthFld", "WidthLbl", "WidthUpDown"})
        QCOMPARE(Control(form, name)->isEnabled(), width);
    for (const char* name : {"HeightFld", "HeightLbl", "HeightUpDown"})
        QCOMPARE(Control(form, name)->isEnabled(), height);
}

void TstPrinting::dialogFieldsAreDecimalNumbers()
{
    TPrintOptionForm form;
    // The form opens with 5 in for width and 3 in for height.
    QCOMPARE(form.WidthInches(), 5.0);
    QCOMPARE(form.HeightInches(), 3.0);
    Control<QLineEdit>(form, "WidthFld")->setText("7.25");
    QCOMPARE(form.WidthInches(), 7.25);
    // A comma makes `HeightInches` throw with the text quoted.
    Control<QLineEdit>(form, "HeightFld")->setText("3,5");
    try {
        form.HeightInches();
        QFAIL("a comma was read as a decimal separator");
    } catch (const EImagingError& error) {
        QCOMPARE(error.message(), QString("'3,5' is not a valid floating point value"));
    }
}

void TstPrinting::dialogModeWhenNoneIsChecked()
{
    TPrintOptionForm form;
    // Auto-exclusive mode is turned off first, because a checked auto-exclusive button cannot be
    // unchecked. With no button checked, `SizeMode` falls back to 1, full page.
    Control<QRadioButton>(form, "FullPageRB")->setAutoExclusive(false);
    Control<QRadioButton>(form, "FullPageRB")->setChecked(false);
    QCOMPARE(form.SizeMode(), 1);
}

void TstPrinting::upDownStopsAtItsLimits()
{
    TPrintOptionForm form;
    TUpDown* upDown = Control<TUpDown>(form, "WidthUpDown");
    // From 23, two steps up give 24 and no more. From position 1, a step down keeps 1.
    Control<QLineEdit>(form, "WidthFld")->setText("23");
    upDown->StepBy(1);
    upDown->StepBy(1);
    QCOMPARE(Control<QLineEdit>(form, "WidthFld")->text(), QString("24"));
    upDown->SetPosition(1);
    upDown->StepBy(-1);
    QCOMPARE(upDown->Position(), 1);
}

KEL_TEST_MAIN(TstPrinting)
#include "tst_printing.moc"

/*
 * Drives the TScanner singleton against SANE's test backend, whose settings TSaneTestConfig writes
 * before each scan. Scan sets pixel type, resolution and feeder, opens the source, acquires with a
 * TPageLog callback and closes the source on both the normal and the throwing path; init and
 * cleanup close it as well, and cleanup needs the window enabled again. The callback records the
 * pages, page counters and resolutions it receives, and whether it was re-entered, ran off the GUI
 * thread or saw the window enabled. Other tests cover error messages, source choice, the source
 * dialog, the single-instance rule, setting checks and ChooseSaneMode.
 */
#include "KelTestMainU.h"
#include "SaneTestConfig.h"

#include "imaging/scan/BlankPageU.h"
#include "imaging/ImagingErrorU.h"
#include "imaging/scan/ScanSourceDialogU.h"
#include "imaging/scan/ScannerU.h"

#include <QListWidget>
#include <QThread>
#include <QWidget>
#include <QTest>

namespace {

// What the page callback saw.
struct TPageLog {
    // Each delivered page, moved out of the unique_ptr the scanner hands over.
    QList<TDibGraphic> Pages;
    // info.PageCount as each callback saw it, before the callback increments it.
    QList<int> PageCounts;
    // Two entries per page: the x resolution, then the y resolution.
    QList<double> Resolutions;
    bool WindowWasEnabled = false;
    bool OffTheUserInterfaceThread = false;
    // Set when a callback starts while another is still running; Inside marks the running one.
    bool Reentered = false;
    bool Inside = false;
    // Zero-based index of the page after which the callback throws; Pages.size() - 1 is never
    // below 0 after an append, so -1 never throws.
    int FailAt = -1;

    TScannedPageEvent Callback()
    {
        // The lambda captures this, so the log must outlive the Acquire call that uses it.
        return [this](QObject* context, std::unique_ptr<TDibGraphic> page, double x, TScanInfo& info, double y) {
            Reentered |= Inside;
            Inside = true;
            OffTheUserInterfaceThread |= QThread::currentThread() != qApp->thread();
            // The context is cast to QWidget, so Acquire must be given a widget as its context.
            WindowWasEnabled |= static_cast<QWidget*>(context)->isEnabled();
            Pages << std::move(*page);
            PageCounts << info.PageCount;
            Resolutions << x << y;
            // Lets pending events run here, so a page delivered through the event loop during this
            // call would set Reentered.
            QCoreApplication::processEvents();  // as the archive's callback does once a page
            // The callback advances the counter itself; with ten sheets the feeder test then sees
            // 0 to 9.
            ++info.PageCount;
            Inside = false;
            // Throws only after the page is logged, so with FailAt 1 two pages are in the log when
            // Acquire fails.
            if (Pages.size() - 1 == FailAt)
                throw EImagingError("the page could not be stored");
        };
    }
};

} // namespace

class TstScanner : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void lineartPageArrivesInProgramConvention_data();
    void lineartPageArrivesInProgramConvention();
    void pixelTypesArriveAsAsked_data();
    void pixelTypesArriveAsAsked();
    void feederDeliversItsPagesInOrder();
    void failingCallbackStopsTheAcquisition();
    void noDeviceMeansNotAvailable();
    void acquireNeedsAnOpenSource();
    void sourceSelectionKeepsTheChoice();
    void sourceDialogListsTheDevices();
    void onlyOneScannerObject();
    void settingsAreChecked();
    void modeChoice_data();
    void modeChoice();

private:
    // There is one shared scanner, so settings one test leaves behind carry into the next unless
    // init resets them.
    TScanner& Scanner() { return TScanner::Instance(); }
    TPageLog Scan(int pixelType, double dpi, bool feeder);

    TSaneTestConfig Config;
    QWidget Window;
};

void TstScanner::init()
{
    // Resets what tests change on the shared scanner: the open source, the feeder flag and the
    // source chooser.
    Scanner().CloseSource();
    Scanner().UseFeeder = false;
    Scanner().SourceChooser = nullptr;
}

void TstScanner::cleanup()
{
    Scanner().CloseSource();
    // Acquire disables the window while scanning; whatever the outcome, the window must be enabled
    // again afterwards.
    QVERIFY(Window.isEnabled());
}

TPageLog TstScanner::Scan(int pixelType, double dpi, bool feeder)
{
    TPageLog log;
    Scanner().SetPixelType(pixelType);
    Scanner().XResolution = dpi;
    Scanner().YResolution = dpi;
    Scanner().UseFeeder = feeder;
    TScanInfo info;
    Scanner().OpenSource();
    try {
        Scanner().Acquire(info, log.Callback(), &Window);
    } catch (...) {
        // Closing before rethrowing keeps the next test from inheriting an open source.
        Scanner().CloseSource();
        throw;
    }
    Scanner().CloseSource();
    return log;
}

void TstScanner::lineartPageArrivesInProgramConvention_data()
{
    QTest::addColumn<QString>("picture");
    QTest::addColumn<bool>("blank");
    QTest::newRow("solid white") << "Solid white" << true;
    QTest::newRow("solid black") << "Solid black" << false;
}

void TstScanner::lineartPageArrivesInProgramConvention()
{
    QFETCH(QString, picture);
    QFETCH(bool, blank);
    Config.Write(picture);
    const TPageLog log = Scan(sptBlackWhite, 200, false);
    QCOMPARE(log.Pages.size(), 1);
    const TDibGraphic& page = log.Pages.first();
    QCOMPARE(page.BitsPerPixel(), 1);
    // A4 is 210 x 297 mm; at 200 dpi that is 210 / 25.4 * 200 ≈ 1653.5 by 297 / 25.4 * 200 ≈
    // 2338.6 pixels, allowed two pixels either way.
    QVERIFY(qAbs(page.Width() - 210 / 25.4 * 200) <= 2);   // A4 at 200 dpi
    QVERIFY(qAbs(page.Height() - 297 / 25.4 * 200) <= 2);
    QCOMPARE(page.XDotsPerInch(), 200.0);
    // The callback received 200 as both the x and the y resolution.
    QCOMPARE(log.Resolutions, (QList<double>{200, 200}));
    QCOMPARE(IsBlankPage(ComputePageStatistics(page)), blank);
    // Set bits are white: a white page's first pixel is index 1 and shows white.
    const QRgb corner = page.ToImage().pixel(0, 0);
    // Only the white page counts as blank and shows a light corner.
    QCOMPARE(qGray(corner) > 128, blank);
    // Inside the callback the window was disabled and the call ran on the GUI thread.
    QVERIFY(!log.WindowWasEnabled);
    QVERIFY(!log.OffTheUserInterfaceThread);
}

void TstScanner::pixelTypesArriveAsAsked_data()
{
    QTest::addColumn<int>("pixelType");
    QTest::addColumn<int>("bitsPerPixel");
    QTest::newRow("gray 4") << int(sptGray4) << 4;
    QTest::newRow("gray 8") << int(sptGray8) << 8;
    QTest::newRow("palette 4") << int(sptPalette4) << 4;
    QTest::newRow("palette 8") << int(sptPalette8) << 8;
    QTest::newRow("rgb 24") << int(sptRgb24) << 24;
}

void TstScanner::pixelTypesArriveAsAsked()
{
    QFETCH(int, pixelType);
    QFETCH(int, bitsPerPixel);
    Config.Write("Color pattern");
    // 25 dpi keeps each page small while still checking the resolution that arrives.
    const TPageLog log = Scan(pixelType, 25, false);
    QCOMPARE(log.Pages.size(), 1);
    QCOMPARE(log.Pages.first().BitsPerPixel(), bitsPerPixel);
    QCOMPARE(log.Pages.first().XDotsPerInch(), 25.0);
}

void TstScanner::feederDeliversItsPagesInOrder()
{
    Config.Write("Grid");
    const TPageLog log = Scan(sptBlackWhite, 50, true);
    // The test feeder holds 10 sheets; each arrives alone and after the one before.
    QCOMPARE(log.Pages.size(), 10);
    QCOMPARE(log.PageCounts, (QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    // One page at a time: no callback started inside another, even though each callback processes
    // events.
    QVERIFY(!log.Reentered);
    QVERIFY(!log.OffTheUserInterfaceThread);
    QVERIFY(!log.WindowWasEnabled);
}

void TstScanner::failingCallbackStopsTheAcquisition()
{
    Config.Write("Solid white");
    TPageLog log;
    // The callback throws after the second page is stored; the source is left open here and
    // cleanup closes it.
    log.FailAt = 1;
    TScanInfo info;
    Scanner().SetPixelType(sptBlackWhite);
    Scanner().XResolution = Scanner().YResolution = 50;
    Scanner().UseFeeder = true;
    Scanner().OpenSource();
    QVERIFY_THROWS_EXCEPTION(EImagingError, Scanner().Acquire(info, log.Callback(), &Window));
    // Two pages are logged, so the throw ended the acquisition without delivering a third page.
    QCOMPARE(log.Pages.size(), 2);
    QVERIFY(Window.isEnabled());
}

void TstScanner::noDeviceMeansNotAvailable()
{
    // A configuration without any device: Available must be false and OpenSource must throw with
    // this message.
    Config.Write("Solid white", "Default", false);
    QVERIFY(!Scanner().Available());
    try {
        Scanner().OpenSource();
        QFAIL("a source opened without any device");
    } catch (const EImagingError& error) {
        QCOMPARE(error.message(), QString("Unable to get SANE default source"));
    }
    // Writing the usual configuration back makes the scanner available again.
    Config.Write("Solid white");
    QVERIFY(Scanner().Available());
}

void TstScanner::acquireNeedsAnOpenSource()
{
    TScanInfo info;
    TPageLog log;
    try {
        // init closed the source and OpenSource is not called, so Acquire must refuse with this
        // message.
        Scanner().Acquire(info, log.Callback(), &Window);
        QFAIL("acquired without a source");
    } catch (const EImagingError& error) {
        QCOMPARE(error.message(), QString("SANE source must be open; OpenSource not called"));
    }
}

void TstScanner::sourceSelectionKeepsTheChoice()
{
    Config.Write("Solid white");
    QStringList offered;
    // The chooser gets the device list and returns the chosen name; here it records every name and
    // picks the last.
    Scanner().SourceChooser = [&](const QList<TScanSourceInfo>& devices) {
        for (const TScanSourceInfo& device : devices)
            offered << device.Name;
        return devices.last().Name;
    };
    Scanner().SelectSource();
    QCOMPARE(offered, (QStringList{"test:0", "test:1"}));
    QCOMPARE(Scanner().SelectedSource(), QString("test:1"));
    Scanner().OpenSource();
    QVERIFY(Scanner().IsSourceOpen());
    // An empty name stands for a cancelled choice and must keep the earlier selection.
    Scanner().SourceChooser = [](const QList<TScanSourceInfo>&) { return QString(); };  // cancelled
    Scanner().SelectSource();
    QCOMPARE(Scanner().SelectedSource(), QString("test:1"));
}

void TstScanner::sourceDialogListsTheDevices()
{
    const QList<TScanSourceInfo> devices{{"test:0", "Noname", "virtual", "device"}, {"test:1", "Noname", "other", "device"}};
    // The dialog lays itself out right to left and preselects the first device until another row
    // is chosen.
    TScanSourceDialog dialog(devices);
    QCOMPARE(dialog.layoutDirection(), Qt::RightToLeft);
    QCOMPARE(dialog.DeviceList()->count(), 2);
    QCOMPARE(dialog.ChosenSource(), QString("test:0"));
    dialog.DeviceList()->setCurrentRow(1);
    QCOMPARE(dialog.ChosenSource(), QString("test:1"));
}

void TstScanner::onlyOneScannerObject()
{
    // Makes sure the single instance exists before trying to construct a second object.
    Scanner();
    try {
        TScanner second;
        QFAIL("a second scanner object was made");
    } catch (const EImagingError& error) {
        QCOMPARE(error.message(), QString("Only one scanner object is permitted"));
    }
}

void TstScanner::settingsAreChecked()
{
    // Pixel type 6 is refused with an exception.
    QVERIFY_THROWS_EXCEPTION(EImagingError, Scanner().SetPixelType(6));
    // A 40-character product name is cut to 32 characters.
    Scanner().SetProductName(QString(40, QChar(0x0628)));
    QCOMPARE(Scanner().ProductName().size(), 32);
}

void TstScanner::modeChoice_data()
{
    QTest::addColumn<int>("pixelType");
    QTest::addColumn<QStringList>("modes");
    QTest::addColumn<QList<int>>("depths");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("depth");
    // Rows give the pixel type asked for, the device's modes and depths, and the mode and depth
    // expected; the row names say which choice each case tests.
    const QStringList full{"Lineart", "Gray", "Color"};
    const QStringList testBackend{"Gray", "Color"};
    // When Lineart is available it is taken directly, with depth 0 and no depth list needed.
    QTest::newRow("lineart device") << 0 << full << QList<int>{} << "Lineart" << 0;
    QTest::newRow("gray at 1 bit") << 0 << testBackend << QList<int>{1, 8, 16} << "Gray" << 1;
    QTest::newRow("gray at 8 bits, then threshold") << 0 << testBackend << QList<int>{8, 16} << "Gray" << 8;
    QTest::newRow("colour only, then threshold") << 0 << QStringList{"Color"} << QList<int>{8} << "Color" << 8;
    QTest::newRow("gray 4 from gray") << 1 << full << QList<int>{8} << "Gray" << 8;
    QTest::newRow("palette from colour") << 4 << full << QList<int>{8} << "Color" << 8;
    QTest::newRow("rgb from a gray device") << 5 << QStringList{"Gray"} << QList<int>{8} << "Gray" << 8;
}

void TstScanner::modeChoice()
{
    QFETCH(int, pixelType);
    QFETCH(QStringList, modes);
    QFETCH(QList<int>, depths);
    QFETCH(QString, mode);
    QFETCH(int, depth);
    // ChooseSaneMode works only on the request and the lists, so it is tested without a device.
    const TSaneModeChoice choice = ChooseSaneMode(pixelType, modes, depths);
    QCOMPARE(choice.Mode, mode);
    QCOMPARE(choice.Depth, depth);
}

KEL_TEST_MAIN(TstScanner)
#include "tst_scanner.moc"

#include "KelTestMainU.h"
#include "SaneTestConfig.h"

#include "imaging/ImagingErrorU.h"
#include "imaging/scan/ScannerU.h"

#include <QWidget>
#include <QTest>

// A device failing in the middle of a transfer.  SANE's test backend stops its reader
// thread asynchronously on cancel; a thread stopped inside the C library's allocator leaves
// it locked for the rest of the process.  So this runs in a process of its own, and the page
// is small enough to fit the backend's pipe whole, so that its reader thread has ended
// before the cancel.
class TstScannerJam : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void jamEndsTheAcquisitionWithTheError();
};

void TstScannerJam::jamEndsTheAcquisitionWithTheError()
{
    TSaneTestConfig config;
    config.Write("Solid white", "SANE_STATUS_JAMMED");
    QWidget window;
    TScanner& scanner = TScanner::Instance();
    scanner.SetPixelType(0);
    scanner.XResolution = scanner.YResolution = 50;
    scanner.UseFeeder = true;
    int pages = 0;
    TScanInfo info;
    scanner.OpenSource();
    try {
        scanner.Acquire(info, [&](QObject*, std::unique_ptr<TDibGraphic>, double, TScanInfo&, double) { ++pages; }, &window);
        QFAIL("a jammed feeder scanned");
    } catch (const EImagingError& error) {
        QCOMPARE(error.message(), SaneStatusText(SANE_STATUS_JAMMED));
    }
    QVERIFY(window.isEnabled());
    QCOMPARE(pages, 0);
    scanner.CloseSource();
    QVERIFY(!scanner.IsSourceOpen());
}

KEL_TEST_MAIN(TstScannerJam)
#include "tst_scannerjam.moc"

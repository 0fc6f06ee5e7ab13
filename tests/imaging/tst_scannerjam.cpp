#include "SaneTestConfig.h"

#include "imaging/ImagingErrorU.h"
#include "imaging/ScannerU.h"

#include <QWidget>
#include <QtTest>

// A device failing in the middle of a transfer.  Its own process: SANE's test backend
// stops its reader thread asynchronously on cancel, which may leave the C library's
// allocator locked for later threads of the same process.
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
    scanner.UseFeeder = true;
    int pages = 0;
    TScanInfo info;
    scanner.OpenSource();
    try {
        scanner.Acquire(info, [&](QObject*, const TDibGraphic&, double, TScanInfo&, double) { ++pages; }, &window);
        QFAIL("a jammed feeder scanned");
    } catch (const EImagingError& error) {
        QCOMPARE(error.Message(), SaneStatusText(SANE_STATUS_JAMMED));
    }
    QVERIFY(window.isEnabled());
    QCOMPARE(pages, 0);
    scanner.CloseSource();
    QVERIFY(!scanner.IsSourceOpen());
}

QTEST_MAIN(TstScannerJam)
#include "tst_scannerjam.moc"

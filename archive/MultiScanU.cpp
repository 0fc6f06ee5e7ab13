/*
 * Runs a multi-page scan. An acquirer hands pages one at a time to Run's callback, which passes
 * each page to HandlePage and then asks progress. HandlePage appends the page to the output file,
 * tests it for blank, and either stores it at once or keeps it for review. Run turns a stop into a
 * normal end and other failures into an error naming the page, while TOutputClosed closes the
 * output on every path.
 */
#include "archive/MultiScanU.h"

#include "db/KelErrorsU.h"
#include "imaging/formats/GraphicFormatsU.h"
#include "imaging/scan/DisabledWindowU.h"

#include <QCoreApplication>
#include <QWidget>

// Run fills %1 with the pages done plus one, which is the page in hand when the failure came.
const QString TMultiPageScan::PageFailure = QStringLiteral("تعذر مسح الصفحة %1، وبقيت الصفحات التي قبلها محفوظة: %2");

namespace {
// Ends the acquisition after the page just stored; not an error.
struct TScanStopped {};

// The output's writer goes before its file (a PDF writer finishes its file when freed), however the scan ends.
class TOutputClosed {
public:
    explicit TOutputClosed(TScanInfo& info) : m_info(info) {}
    ~TOutputClosed()
    {
        m_info.OutputGraphic.reset();
        m_info.OutputStream.reset();
    }
    TOutputClosed(const TOutputClosed&) = delete;
    TOutputClosed& operator=(const TOutputClosed&) = delete;

private:
    TScanInfo& m_info;
};
} // namespace

TPageAcquirer KelScannerAcquirer()
{
    return [](TScanInfo& info, const TScannedPageEvent& onPage, QObject* context) {
        TScanner& scanner = TScanner::Instance();
        // These settings are written to the shared scanner each time the acquirer runs, so they
        // replace whatever earlier use left.
        scanner.ShowUserInterface = false;
        scanner.UseFeeder = true; // a stack comes through the feeder when the device has one
        scanner.XResolution = 200;
        scanner.YResolution = 200;
        scanner.SetPixelType(0); // black and white, one bit per pixel
        scanner.OpenSource();
        try {
            scanner.Acquire(info, onPage, context);
        } catch (...) {
            scanner.CloseSource();
            throw;
        }
        scanner.CloseSource();
    };
}

TMultiPageScan::TMultiPageScan(TKelConnection& connection, const QVariant& project, const QVariant& document)
    : m_connection(connection), m_store(connection, project, document)
{
}

void TMultiPageScan::Run(const QString& outputFile, QWidget* window, const TPageAcquirer& acquire,
                         const std::function<bool(int pages)>& progress)
{
    TScanInfo info;
    info.MultiPage = true;
    // Declared before the output is opened, so a failed open still frees any writer already
    // created. It is destroyed after the window is enabled again.
    TOutputClosed closed(info);
    OpenOutput(info, outputFile);
    TDisabledWindow disabled(window);
    // The event passes the scan info between the two resolutions. progress sees the count after
    // this page was counted.
    const TScannedPageEvent onPage = [this, &progress](QObject*, std::unique_ptr<TDibGraphic> page, double x,
                                                       TScanInfo& scanned, double y) {
        HandlePage(std::move(page), x, y, scanned);
        if (progress && !progress(scanned.PageCount))
            throw TScanStopped();
    };
    try {
        acquire(info, onPage, window);
    } catch (const TScanStopped&) {
        // what is stored stays; the output file holds the same pages
    } catch (const EKelAbort&) {
        // Other standard errors become PageFailure, carrying the EKelError's message or the
        // local-8-bit text of what(). Anything else propagates unchanged.
        throw;
    } catch (const std::exception& error) {
        const auto* kel = dynamic_cast<const EKelError*>(&error);
        throw EKelError(
            PageFailure.arg(info.PageCount + 1).arg(kel ? kel->message() : QString::fromLocal8Bit(error.what())));
    }
}

void TMultiPageScan::OpenOutput(TScanInfo& info, const QString& fileName) const
{
    info.OutputFileName = fileName;
    info.OutputGraphic = TGraphicFormats::Instance().CreateForFileName(fileName);
    info.OutputStream = std::make_unique<QFile>(fileName);
    if (!info.OutputStream->open(QIODevice::ReadWrite | QIODevice::Truncate))
        throw EKelError(QStringLiteral("تعذر إنشاء الملف %1: %2").arg(fileName, info.OutputStream->errorString()));
}

void TMultiPageScan::WriteOutputPage(const TDibGraphic& page, double xResolution, double yResolution,
                                     TScanInfo& info) const
{
    TDibGraphic& writer = *info.OutputGraphic;
    writer.Assign(page);
    writer.SetResolution(xResolution, yResolution);
    ApplyArchiveSaveOptions(writer); // TIFF: Group 4 for black and white
    // PageCount counts pages already written, so page 0 starts the file and later pages append.
    // HandlePage increments the count only after the write.
    if (info.PageCount == 0)
        writer.SaveToStream(*info.OutputStream);
    else
        writer.AppendToStream(*info.OutputStream);
}

void TMultiPageScan::HandlePage(std::unique_ptr<TDibGraphic> page, double xResolution, double yResolution,
                                TScanInfo& info)
{
    // Written before storing, so a page whose storing fails is in the file but not counted, and
    // the error names it.
    WriteOutputPage(*page, xResolution, yResolution, info);
    const TPageTest test = KelTestPage(*page);
    Statistics = test.Statistics;
    Blank = test.Blank;
    if (Review) {
        m_stack.Append(std::move(page), test);
    } else {
        // Each page commits on its own, so pages stored before a later failure stay stored.
        TKelTransaction transaction(m_connection);
        m_store.StorePage(*page, Blank);
        transaction.commit();
    }
    ++info.PageCount;
    QCoreApplication::processEvents(); // the progress shows between pages
}

/*
 * Drives the process's one SANE scanner: settings are pushed to the open device by ApplySettings,
 * and Acquire hands pages to the caller. OpenSource must come first; it ends any earlier session,
 * starts a new one and opens the selected device, or else the first one listed. Acquire reapplies
 * the settings, reads back the resolution the device really uses and runs a TAcquisition. That
 * acquisition's reader thread scans, converts and queues pages while the user-interface thread
 * delivers them one at a time through a nested event loop. Errors from either side are raised from
 * Acquire once the reader has ended.
 */
#include "imaging/scan/ScannerU.h"

#include "imaging/ImagingErrorU.h"
#include "imaging/scan/DisabledWindowU.h"
#include "imaging/scan/ScanSourceDialogU.h"

#include <QEventLoop>
#include <sane/saneopts.h>
#include <QPointer>
#include <QSemaphore>
#include <QWidget>
#include <atomic>
#include <deque>
#include <mutex>
#include <thread>

namespace {

// Set by the constructor and cleared by the destructor, so a second TScanner is refused while one
// exists.
TScanner* TheScanner = nullptr;

// Pages a reader may have scanned ahead of the user-interface thread.
constexpr int PagesAhead = 2;

EImagingError NotOpen()
{
    return EImagingError(QStringLiteral("SANE source must be open; OpenSource not called"));
}

// One acquisition: a reader thread scans pages into a queue, and the user-interface
// thread hands them to the caller one at a time in the order they were scanned.  The
// caller may let events run inside its callback; a page arriving meanwhile waits its turn.
class TAcquisition {
public:
    TAcquisition(TSaneDevice& device, int pixelType, bool feeder, double xDpi, double yDpi)
        : m_device(device), m_pixelType(pixelType), m_feeder(feeder), m_xDpi(xDpi), m_yDpi(yDpi)
    {
    }

    // Blocks in m_loop until the reader has posted its final message and the queue is drained,
    // then joins the reader. A callback error is raised in preference to a reader error when both
    // occur.
    void Run(TScanInfo& info, const TScannedPageEvent& onPage, QObject* context)
    {
        m_deliver = [&](std::unique_ptr<TDibGraphic> page) { onPage(context, std::move(page), m_xDpi, info, m_yDpi); };
        // The reader thread cannot call the callback itself, so it posts queued calls to this
        // object. They then run on the thread that is inside m_loop.
        QObject relay;  // lives on this thread: what the reader posts to it runs here
        std::thread reader([&] { ReadPages(relay); });
        m_loop.exec();
        reader.join();
        if (m_callerError)
            std::rethrow_exception(m_callerError);
        if (m_readerError)
            std::rethrow_exception(m_readerError);
    }

private:
    // Reports finished only when the reader is done and nothing is left to deliver, so the last
    // queued pages are still delivered before the loop quits.
    std::unique_ptr<TDibGraphic> NextPage(bool& finished)
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        finished = m_readerFinished && m_ready.empty();
        if (m_ready.empty())
            return nullptr;
        auto page = std::move(m_ready.front());
        m_ready.pop_front();
        return page;
    }

    // Drains every queued page per call rather than one, since several posts may coalesce. A
    // nested call made while the callback runs events returns at once, and the outer loop then
    // picks up its page.
    void Pump()
    {
        if (m_pumping)
            return;  // the call further up the stack takes the page in turn
        m_pumping = true;
        bool finished = false;
        while (auto page = NextPage(finished)) {
            // After a callback error the remaining pages are dropped but still release a slot.
            // Without that release the reader could stay blocked on m_ahead and join would never
            // return.
            if (!m_stopped)
                CallCaller(std::move(page));
            m_ahead.release();
        }
        m_pumping = false;
        if (finished)
            m_loop.quit();
    }

    void CallCaller(std::unique_ptr<TDibGraphic> page)
    {
        try {
            m_deliver(std::move(page));
        } catch (...) {
            m_callerError = std::current_exception();
            m_stopped = true;  // the reader stops before its next page
        }
    }

    // A null page is the reader's final message: it marks the reader finished and carries any
    // failure it caught.
    void Post(QObject& relay, std::unique_ptr<TDibGraphic> page, std::exception_ptr failure)
    {
        {
            const std::lock_guard<std::mutex> guard(m_lock);
            if (page)
                m_ready.push_back(std::move(page));
            else
                m_readerFinished = true;
            if (failure)
                m_readerError = failure;
        }
        QMetaObject::invokeMethod(&relay, [this] { Pump(); }, Qt::QueuedConnection);
    }

    void ReadPages(QObject& relay)
    {
        std::exception_ptr failure;
        try {
            // The loop keeps starting the device for further pages only when scanning from the
            // feeder. m_stopped is checked before each new page, after a callback error.
            for (int scanned = 0; !m_stopped; ++scanned) {
                const SANE_Status started = m_device.Start();
                // No documents on the first page is an error, but after at least one page it means
                // the feeder ran out.
                if (started == SANE_STATUS_NO_DOCS && scanned > 0)
                    break;  // the feeder is empty
                if (started != SANE_STATUS_GOOD)
                    throw EImagingError(QStringLiteral("Unable to enable SANE source. %1").arg(SaneStatusText(started)));
                TSaneFrame frame;
                const SANE_Status read = m_device.ReadFrame(frame);
                if (read != SANE_STATUS_GOOD)
                    throw EImagingError(SaneStatusText(read));
                auto page = std::make_unique<TDibGraphic>(PageFromSaneFrame(frame));
                ConformToPixelType(*page, m_pixelType);
                page->SetResolution(m_xDpi, m_yDpi);
                // Waits here, not before scanning, so a page is fully read and converted while the
                // user-interface thread is still busy with earlier ones.
                m_ahead.acquire();
                Post(relay, std::move(page), nullptr);
                if (!m_feeder)
                    break;
            }
        } catch (...) {
            failure = std::current_exception();
        }
        // Runs on every path, including failure, before the final post, so the device is cancelled
        // before Run can return.
        m_device.Cancel();  // ends the device's batch, from the thread that read it
        Post(relay, nullptr, failure);
    }

    TSaneDevice& m_device;
    const int m_pixelType;
    const bool m_feeder;
    const double m_xDpi;
    const double m_yDpi;
    QEventLoop m_loop;
    // Counts free slots for pages not yet delivered; the reader takes one and Pump gives it back.
    QSemaphore m_ahead{PagesAhead};
    std::atomic<bool> m_stopped{false};
    std::function<void(std::unique_ptr<TDibGraphic>)> m_deliver;
    // Guards Pump against reentry from events the callback lets run; only touched on the
    // user-interface thread.
    bool m_pumping = false;
    std::exception_ptr m_callerError;  // user-interface thread only

    std::mutex m_lock;  // guards what follows
    std::deque<std::unique_ptr<TDibGraphic>> m_ready;
    bool m_readerFinished = false;
    std::exception_ptr m_readerError;
};

} // namespace

TScanner& TScanner::Instance()
{
    static TScanner scanner;
    return scanner;
}

TScanner::TScanner()
{
    // Instance and a direct construction count alike: whichever comes second raises.
    if (TheScanner)
        throw EImagingError(QStringLiteral("Only one scanner object is permitted"));
    TheScanner = this;
}

TScanner::~TScanner()
{
    // Releases the device and session before the singleton slot is freed.
    CloseSource();
    TheScanner = nullptr;
}

void TScanner::SetPixelType(int pixelType)
{
    if (pixelType < sptBlackWhite || pixelType > sptRgb24)
        throw EImagingError(QStringLiteral("Invalid image type"));
    m_currentPixelType = pixelType;
}

void TScanner::SetProductName(const QString& name)
{
    m_product = name.left(32);
}

std::shared_ptr<TSaneSession> TScanner::UseSession() const
{
    // With no source open, a session exists only for the duration of the caller's use and ends
    // when the last reference drops.
    return m_session ? m_session : std::make_shared<TSaneSession>();
}

bool TScanner::Available() const
{
    try {
        // An open device counts as available without asking SANE again; any error while listing
        // reads as unavailable.
        return m_device || !UseSession()->Devices().isEmpty();
    } catch (...) {
        return false;
    }
}

void TScanner::SelectSource()
{
    const QList<TScanSourceInfo> devices = UseSession()->Devices();
    // A chooser set by the caller replaces the dialog, so the picking can run without showing a
    // window.
    const QString chosen = SourceChooser ? SourceChooser(devices) : ChooseScanSource(devices);
    if (!chosen.isEmpty())
        m_selected = chosen;
}

void TScanner::OpenSource()
{
    // The old device and session go first, so only one session is running when the new one starts.
    CloseSource();
    auto session = std::make_shared<TSaneSession>();
    QString name = m_selected;
    if (name.isEmpty()) {
        const QList<TScanSourceInfo> devices = session->Devices();
        if (devices.isEmpty())
            throw EImagingError(QStringLiteral("Unable to get SANE default source"));
        // With nothing selected, the first device SANE lists is used; an empty list is an error.
        name = devices.first().Name;
    }
    m_device = std::make_unique<TSaneDevice>(name);
    // Kept only after the device opened; if opening raises, the local session is dropped and the
    // scanner stays closed.
    m_session = std::move(session);
    ApplySettings();
}

bool TScanner::ScansFromFeeder() const
{
    // True only when feeding is asked for and the device offers a source whose name mentions ADF
    // or Feeder. For example, sources Flatbed and ADF Front with UseFeeder set give true, while
    // Flatbed alone gives false.
    const QStringList sources = m_device->StringChoices(SANE_NAME_SCAN_SOURCE);
    return UseFeeder && std::any_of(sources.begin(), sources.end(), [](const QString& s) {
               return s.contains(QLatin1String("ADF"), Qt::CaseInsensitive) || s.contains(QLatin1String("Feeder"), Qt::CaseInsensitive);
           });
}

void TScanner::ApplySettings()
{
    if (!m_device)
        throw NotOpen();
    TSaneDevice& d = *m_device;
    // The mode and depth nearest the pixel type are chosen from what the device lists. Any
    // remaining difference is made up later by ConformToPixelType on each page.
    const TSaneModeChoice mode = ChooseSaneMode(m_currentPixelType, d.StringChoices(SANE_NAME_SCAN_MODE),
                                                d.WordChoices(SANE_NAME_BIT_DEPTH));
    if (!mode.Mode.isEmpty())
        d.SetOption(SANE_NAME_SCAN_MODE, mode.Mode);
    if (mode.Depth > 0)
        d.SetOption(SANE_NAME_BIT_DEPTH, mode.Depth);
    // The combined resolution and the separate X and Y ones are all set, so devices that offer
    // either form get the settings.
    d.SetOption(SANE_NAME_SCAN_RESOLUTION, XResolution);
    d.SetOption(SANE_NAME_SCAN_X_RESOLUTION, XResolution);
    d.SetOption(SANE_NAME_SCAN_Y_RESOLUTION, YResolution);
    // Picks the first source whose feeder-ness matches UseFeeder; when none matches, the device's
    // source is left as it was.
    for (const QString& source : d.StringChoices(SANE_NAME_SCAN_SOURCE)) {
        const bool feeder = source.contains(QLatin1String("ADF"), Qt::CaseInsensitive)
                            || source.contains(QLatin1String("Feeder"), Qt::CaseInsensitive);
        if (feeder == UseFeeder) {
            d.SetOption(SANE_NAME_SCAN_SOURCE, source);
            break;
        }
    }
    d.SetOption(SANE_NAME_BRIGHTNESS, 0);
    d.SetOption(SANE_NAME_CONTRAST, 0);
    // A threshold is set only for black-and-white, the one type where the device thresholds the
    // page.
    if (m_currentPixelType == sptBlackWhite)
        d.SetOption(SANE_NAME_THRESHOLD, 128);
}

void TScanner::Acquire(TScanInfo& info, const TScannedPageEvent& onPage, QObject* context)
{
    if (!m_device)
        throw NotOpen();
    const TDisabledWindow disabled(context);
    ApplySettings();
    // The device may round the resolution; pages carry what it really used.
    const double x = m_device->NumberOption(SANE_NAME_SCAN_RESOLUTION);
    const double y = m_device->HasOption(SANE_NAME_SCAN_Y_RESOLUTION) ? m_device->NumberOption(SANE_NAME_SCAN_Y_RESOLUTION) : x;
    // A non-positive read-back falls back to the requested setting. The reader scans from the
    // feeder only when ScansFromFeeder says so; otherwise it stops after one page.
    TAcquisition acquisition(*m_device, m_currentPixelType, ScansFromFeeder(), x > 0 ? x : XResolution, y > 0 ? y : YResolution);
    acquisition.Run(info, onPage, context);
}

void TScanner::CloseSource()
{
    // The device is released before the session it was opened under.
    m_device.reset();
    m_session.reset();
}

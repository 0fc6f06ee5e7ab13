#include "imaging/scan/ScannerU.h"

#include "imaging/ImagingErrorU.h"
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

TScanner* TheScanner = nullptr;

// Pages a reader may have scanned ahead of the user-interface thread.
constexpr int PagesAhead = 2;

EImagingError NotOpen()
{
    return EImagingError(QStringLiteral("SANE source must be open; OpenSource not called"));
}

// Keeps a window disabled while it lives, and enabled again on every way out.
class TDisabledWindow {
public:
    explicit TDisabledWindow(QObject* context) : Window(qobject_cast<QWidget*>(context))
    {
        if (Window)
            Window->setEnabled(false);
    }
    ~TDisabledWindow()
    {
        if (Window)
            Window->setEnabled(true);
    }
    TDisabledWindow(const TDisabledWindow&) = delete;
    TDisabledWindow& operator=(const TDisabledWindow&) = delete;

private:
    QPointer<QWidget> Window;
};

// One acquisition: a reader thread scans pages into a queue, and the user-interface
// thread hands them to the caller one at a time in the order they were scanned.  The
// caller may let events run inside its callback; a page arriving meanwhile waits its turn.
class TAcquisition {
public:
    TAcquisition(TSaneDevice& device, int pixelType, bool feeder, double xDpi, double yDpi)
        : Device(device), PixelType(pixelType), Feeder(feeder), XDpi(xDpi), YDpi(yDpi)
    {
    }

    void Run(TScanInfo& info, const TScannedPageEvent& onPage, QObject* context)
    {
        Deliver = [&](const TDibGraphic& page) { onPage(context, page, XDpi, info, YDpi); };
        QObject relay;  // lives on this thread: what the reader posts to it runs here
        std::thread reader([&] { ReadPages(relay); });
        Loop.exec();
        reader.join();
        if (CallerError)
            std::rethrow_exception(CallerError);
        if (ReaderError)
            std::rethrow_exception(ReaderError);
    }

private:
    std::shared_ptr<TDibGraphic> NextPage(bool& finished)
    {
        const std::lock_guard<std::mutex> guard(Lock);
        finished = ReaderFinished && Ready.empty();
        if (Ready.empty())
            return nullptr;
        auto page = Ready.front();
        Ready.pop_front();
        return page;
    }

    void Pump()
    {
        if (Pumping)
            return;  // the call further up the stack takes the page in turn
        Pumping = true;
        bool finished = false;
        while (auto page = NextPage(finished)) {
            if (!Stopped)
                CallCaller(*page);
            Ahead.release();
        }
        Pumping = false;
        if (finished)
            Loop.quit();
    }

    void CallCaller(const TDibGraphic& page)
    {
        try {
            Deliver(page);
        } catch (...) {
            CallerError = std::current_exception();
            Stopped = true;  // the reader stops before its next page
        }
    }

    void Post(QObject& relay, std::shared_ptr<TDibGraphic> page, std::exception_ptr failure)
    {
        {
            const std::lock_guard<std::mutex> guard(Lock);
            if (page)
                Ready.push_back(std::move(page));
            else
                ReaderFinished = true;
            if (failure)
                ReaderError = failure;
        }
        QMetaObject::invokeMethod(&relay, [this] { Pump(); }, Qt::QueuedConnection);
    }

    void ReadPages(QObject& relay)
    {
        std::exception_ptr failure;
        try {
            for (int scanned = 0; !Stopped; ++scanned) {
                const SANE_Status started = Device.Start();
                if (started == SANE_STATUS_NO_DOCS && scanned > 0)
                    break;  // the feeder is empty
                if (started != SANE_STATUS_GOOD)
                    throw EImagingError(QStringLiteral("Unable to enable SANE source. %1").arg(SaneStatusText(started)));
                TSaneFrame frame;
                const SANE_Status read = Device.ReadFrame(frame);
                if (read != SANE_STATUS_GOOD)
                    throw EImagingError(SaneStatusText(read));
                auto page = std::make_shared<TDibGraphic>(PageFromSaneFrame(frame));
                ConformToPixelType(*page, PixelType);
                page->SetResolution(XDpi, YDpi);
                Ahead.acquire();
                Post(relay, std::move(page), nullptr);
                if (!Feeder)
                    break;
            }
        } catch (...) {
            failure = std::current_exception();
        }
        Device.Cancel();  // ends the device's batch, from the thread that read it
        Post(relay, nullptr, failure);
    }

    TSaneDevice& Device;
    const int PixelType;
    const bool Feeder;
    const double XDpi;
    const double YDpi;
    QEventLoop Loop;
    QSemaphore Ahead{PagesAhead};
    std::atomic<bool> Stopped{false};
    std::function<void(const TDibGraphic&)> Deliver;
    bool Pumping = false;
    std::exception_ptr CallerError;  // user-interface thread only

    std::mutex Lock;  // guards what follows
    std::deque<std::shared_ptr<TDibGraphic>> Ready;
    bool ReaderFinished = false;
    std::exception_ptr ReaderError;
};

} // namespace

TScanner& TScanner::Instance()
{
    static TScanner scanner;
    return scanner;
}

TScanner::TScanner()
{
    if (TheScanner)
        throw EImagingError(QStringLiteral("Only one scanner object is permitted"));
    TheScanner = this;
}

TScanner::~TScanner()
{
    CloseSource();
    TheScanner = nullptr;
}

void TScanner::SetPixelType(int pixelType)
{
    if (pixelType < sptBlackWhite || pixelType > sptRgb24)
        throw EImagingError(QStringLiteral("Invalid image type"));
    CurrentPixelType = pixelType;
}

void TScanner::SetProductName(const QString& name)
{
    Product = name.left(32);
}

std::shared_ptr<TSaneSession> TScanner::UseSession() const
{
    return Session ? Session : std::make_shared<TSaneSession>();
}

bool TScanner::Available() const
{
    try {
        return Device || !UseSession()->Devices().isEmpty();
    } catch (...) {
        return false;
    }
}

void TScanner::SelectSource()
{
    const QList<TScanSourceInfo> devices = UseSession()->Devices();
    const QString chosen = SourceChooser ? SourceChooser(devices) : ChooseScanSource(devices);
    if (!chosen.isEmpty())
        Selected = chosen;
}

void TScanner::OpenSource()
{
    CloseSource();
    auto session = std::make_shared<TSaneSession>();
    QString name = Selected;
    if (name.isEmpty()) {
        const QList<TScanSourceInfo> devices = session->Devices();
        if (devices.isEmpty())
            throw EImagingError(QStringLiteral("Unable to get SANE default source"));
        name = devices.first().Name;
    }
    Device = std::make_unique<TSaneDevice>(name);
    Session = std::move(session);
    ApplySettings();
}

bool TScanner::ScansFromFeeder() const
{
    const QStringList sources = Device->StringChoices(SANE_NAME_SCAN_SOURCE);
    return UseFeeder && std::any_of(sources.begin(), sources.end(), [](const QString& s) {
               return s.contains(QLatin1String("ADF"), Qt::CaseInsensitive) || s.contains(QLatin1String("Feeder"), Qt::CaseInsensitive);
           });
}

void TScanner::ApplySettings()
{
    if (!Device)
        throw NotOpen();
    TSaneDevice& d = *Device;
    const TSaneModeChoice mode = ChooseSaneMode(CurrentPixelType, d.StringChoices(SANE_NAME_SCAN_MODE),
                                                d.WordChoices(SANE_NAME_BIT_DEPTH));
    if (!mode.Mode.isEmpty())
        d.SetOption(SANE_NAME_SCAN_MODE, mode.Mode);
    if (mode.Depth > 0)
        d.SetOption(SANE_NAME_BIT_DEPTH, mode.Depth);
    d.SetOption(SANE_NAME_SCAN_RESOLUTION, XResolution);
    d.SetOption(SANE_NAME_SCAN_X_RESOLUTION, XResolution);
    d.SetOption(SANE_NAME_SCAN_Y_RESOLUTION, YResolution);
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
    if (CurrentPixelType == sptBlackWhite)
        d.SetOption(SANE_NAME_THRESHOLD, 128);
}

void TScanner::Acquire(TScanInfo& info, const TScannedPageEvent& onPage, QObject* context)
{
    if (!Device)
        throw NotOpen();
    const TDisabledWindow disabled(context);
    ApplySettings();
    // The device may round the resolution; pages carry what it really used.
    const double x = Device->NumberOption(SANE_NAME_SCAN_RESOLUTION);
    const double y = Device->HasOption(SANE_NAME_SCAN_Y_RESOLUTION) ? Device->NumberOption(SANE_NAME_SCAN_Y_RESOLUTION) : x;
    TAcquisition acquisition(*Device, CurrentPixelType, ScansFromFeeder(), x > 0 ? x : XResolution, y > 0 ? y : YResolution);
    acquisition.Run(info, onPage, context);
}

void TScanner::CloseSource()
{
    Device.reset();
    Session.reset();
}

/*
 * Prints one image through a printer device. TDibGraphicPrinter works out the orientation and the
 * target rectangle from its settings, the image's size and resolution, and the device's metrics.
 * It then asks the device to begin a job, draw the image and end the job. TQPrinterDevice carries
 * these steps out with a QPainter on a QPrinter. With ManageJob off, the printer only reads
 * metrics and draws, and the caller handles orientation and the job.
 */
#include "imaging/print/DibGraphicPrinterU.h"

#include "imaging/formats/DibGraphicU.h"
#include "imaging/ImagingErrorU.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPrinter>

namespace {

// The busy cursor for the life of the object, where there is a screen to show it.
class TBusyCursor {
public:
    // Only a QGuiApplication has a cursor. Under a plain core application no override is set, and
    // the destructor restores only what was set.
    TBusyCursor() : m_shown(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr)
    {
        if (m_shown)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~TBusyCursor()
    {
        if (m_shown)
            QGuiApplication::restoreOverrideCursor();
    }
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;

private:
    bool m_shown;
};

} // namespace

// ---- TQPrinterDevice

TPrinterMetrics TQPrinterDevice::Metrics()
{
    // The printable area in device pixels. Its left and top give where that area starts on the
    // sheet.
    const QRect printable = m_printer.pageRect(QPrinter::DevicePixel).toRect();
    return {printable.width(), printable.height(), double(m_printer.logicalDpiX()), double(m_printer.logicalDpiY()),
            printable.left(), printable.top()};
}

void TQPrinterDevice::SetLandscape(bool landscape)
{
    m_printer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
}

void TQPrinterDevice::BeginDocument(const QString& title)
{
    m_printer.setDocName(title);
    if (!m_painter.begin(&m_printer))
        throw EImagingError(QStringLiteral("Unable to start the print job"));
}

void TQPrinterDevice::DrawImage(const QImage& image, const QRect& target)
{
    // With ManageJob off, no BeginDocument comes first, so the painter is begun here on the first
    // drawing.
    if (!m_painter.isActive() && !m_painter.begin(&m_printer))
        throw EImagingError(QStringLiteral("Unable to start the print job"));
    m_painter.drawImage(target, image);
}

void TQPrinterDevice::EndDocument()
{
    if (!m_painter.end())
        throw EImagingError(QStringLiteral("Unable to finish the print job"));
}

void TQPrinterDevice::AbortDocument()
{
    // The job is aborted first. The painter is then ended only if it is active, and the result of
    // ending it is ignored.
    m_printer.abort();
    if (m_painter.isActive())
        m_painter.end();
}

// ---- TDibGraphicPrinter

TDibGraphicPrinter::TDibGraphicPrinter(QPrinter& printer)
    : TDibGraphicPrinter(std::make_unique<TQPrinterDevice>(printer))
{
}

TDibGraphicPrinter::TDibGraphicPrinter(std::unique_ptr<TPrinterDevice> device) : m_device(std::move(device)) {}

void TDibGraphicPrinter::SetSizeMode(int mode)
{
    m_mode = mode;
    // The metrics are read here so that Metrics() reflects the printer as soon as a mode is
    // chosen, before any Print.
    m_currentMetrics = m_device->Metrics();
}

void TDibGraphicPrinter::Print(const TDibGraphic& image)
{
    if (image.IsEmpty())
        throw EImagingError(QStringLiteral("There is no image to print"));
    const TPrintSettings settings{m_mode, Width, Height, LeftMargin, TopMargin};
    const TPrintedImage printed{image.Width(), image.Height(), image.XDotsPerInch(), image.YDotsPerInch()};
    // The orientation is set before the metrics are read, because the printable width and height
    // change with it.
    if (ManageJob)
        m_device->SetLandscape(PrintsLandscape(settings, printed));
    m_currentMetrics = m_device->Metrics();
    const QRect target = PrintRectangle(settings, m_currentMetrics, printed);

    // The busy cursor lasts through beginning, drawing and ending the job, and is restored on any
    // exception.
    const TBusyCursor busy;
    if (ManageJob)
        m_device->BeginDocument(Title);
    // A failed draw aborts the job opened above, then rethrows. If BeginDocument itself throws,
    // nothing is aborted.
    try {
        m_device->DrawImage(image.ToImage(), target);
    } catch (...) {
        if (ManageJob)
            m_device->AbortDocument();
        throw;
    }
    if (ManageJob)
        m_device->EndDocument();
}

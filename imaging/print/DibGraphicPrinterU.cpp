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
    TBusyCursor() : Shown(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr)
    {
        if (Shown)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~TBusyCursor()
    {
        if (Shown)
            QGuiApplication::restoreOverrideCursor();
    }
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;

private:
    bool Shown;
};

} // namespace

// ---- TQPrinterDevice

TPrinterMetrics TQPrinterDevice::Metrics()
{
    const QRect printable = Printer.pageRect(QPrinter::DevicePixel).toRect();
    return {printable.width(), printable.height(), double(Printer.logicalDpiX()), double(Printer.logicalDpiY()),
            printable.left(), printable.top()};
}

void TQPrinterDevice::SetLandscape(bool landscape)
{
    Printer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
}

void TQPrinterDevice::BeginDocument(const QString& title)
{
    Printer.setDocName(title);
    if (!Painter.begin(&Printer))
        throw EImagingError(QStringLiteral("Unable to start the print job"));
}

void TQPrinterDevice::DrawImage(const QImage& image, const QRect& target)
{
    if (!Painter.isActive() && !Painter.begin(&Printer))
        throw EImagingError(QStringLiteral("Unable to start the print job"));
    Painter.drawImage(target, image);
}

void TQPrinterDevice::EndDocument()
{
    if (!Painter.end())
        throw EImagingError(QStringLiteral("Unable to finish the print job"));
}

void TQPrinterDevice::AbortDocument()
{
    Printer.abort();
    if (Painter.isActive())
        Painter.end();
}

// ---- TDibGraphicPrinter

TDibGraphicPrinter::TDibGraphicPrinter(QPrinter& printer)
    : TDibGraphicPrinter(std::make_unique<TQPrinterDevice>(printer))
{
}

TDibGraphicPrinter::TDibGraphicPrinter(std::unique_ptr<TPrinterDevice> device) : Device(std::move(device)) {}

void TDibGraphicPrinter::SetSizeMode(int mode)
{
    Mode = mode;
    CurrentMetrics = Device->Metrics();
}

void TDibGraphicPrinter::Print(const TDibGraphic& image)
{
    if (image.IsEmpty())
        throw EImagingError(QStringLiteral("There is no image to print"));
    const TPrintSettings settings{Mode, Width, Height, LeftMargin, TopMargin};
    const TPrintedImage printed{image.Width(), image.Height(), image.XDotsPerInch(), image.YDotsPerInch()};
    if (ManageJob)
        Device->SetLandscape(PrintsLandscape(settings, printed));
    CurrentMetrics = Device->Metrics();
    const QRect target = PrintRectangle(settings, CurrentMetrics, printed);

    const TBusyCursor busy;
    if (ManageJob)
        Device->BeginDocument(Title);
    try {
        Device->DrawImage(image.ToImage(), target);
    } catch (...) {
        if (ManageJob)
            Device->AbortDocument();
        throw;
    }
    if (ManageJob)
        Device->EndDocument();
}

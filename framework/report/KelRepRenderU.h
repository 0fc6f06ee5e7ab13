#pragma once
// Draws the pages of a laid-out report: on any painter (the preview), on a
// printer, or into a PDF file.  The layout's units are screen units at 96 dpi.
#include "framework/report/KelRepEngineU.h"

#include <functional>
#include <memory>

class QPagedPaintDevice;
class QPainter;
class QPrinter;

// Draws one page with its top-left sheet corner at the painter's origin,
// `scale` device pixels to a unit.
void KelPaintReportPage(QPainter& painter, const TKelRepDocument& document, int page, double scale);
// Prints every page on a paged device (printer, PDF writer), the sheet's
// size and orientation taken from the document; false when the device
// cannot be painted on (a file that cannot be written).
bool KelPrintReport(const TKelRepDocument& document, QPagedPaintDevice& device);
// Writes the document as a PDF file; false when the file cannot be written.
bool KelReportToPdf(const TKelRepDocument& document, const QString& path);

// Prints the document on the report printer; throws EKelError (Arabic)
// when there is no printer to print on.
void KelPrintOnReportPrinter(const TKelRepDocument& document);

// A printer that writes PDF into `path` (printing to a file).
std::unique_ptr<QPrinter> KelPdfPrinter(const QString& path);

// Where direct printing goes: the system's default printer, unless a maker
// was installed (tests print into a file).
std::unique_ptr<QPrinter> KelReportPrinter();
void KelSetReportPrinterMaker(std::function<std::unique_ptr<QPrinter>()> maker);

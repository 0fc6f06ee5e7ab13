#pragma once
// Where a printed image lands on the page, by size mode and margins.

#include <QRect>
#include <QString>

// Size modes of image printing, by their codes.
enum TPrintSizeMode {
    psmOriginalSize = 0,           // physical size from the image resolution, shrunk to fit
    psmFullPage = 1,               // as large as the page allows, aspect kept
    psmSpecificWidth = 2,          // width in inches, height from the aspect
    psmSpecificHeight = 3,         // height in inches, width from the aspect
    psmSpecificWidthAndHeight = 4, // both in inches, aspect ignored
    psmStretchToPage = 5,          // the printable area less one pixel, aspect ignored
};

// What the printer reports, in device pixels.
struct TPrinterMetrics {
    int PrintableWidth = 0;
    int PrintableHeight = 0;
    double DotsPerInchX = 0;
    double DotsPerInchY = 0;
    int OffsetX = 0;  // unprintable left edge
    int OffsetY = 0;  // unprintable top edge
};

struct TPrintSettings {
    int SizeMode = psmFullPage;
    double WidthInches = 5.0;   // modes 2 and 4
    double HeightInches = 5.0;  // modes 3 and 4
    double LeftMarginInches = 0.0;
    double TopMarginInches = 0.0;
};

struct TPrintedImage {
    int Width = 0;
    int Height = 0;
    double DotsPerInchX = 0;  // 0 when the image records none
    double DotsPerInchY = 0;
};

// Images without a recorded resolution print as if they had the screen's.
constexpr double UnrecordedImageDotsPerInch = 96.0;

bool PrintsLandscape(const TPrintSettings& settings, const TPrintedImage& image);
// Where the picture goes on the page; raises for a size mode outside 0..5.
QRect PrintRectangle(const TPrintSettings& settings, const TPrinterMetrics& printer, const TPrintedImage& image);

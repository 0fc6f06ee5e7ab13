/*
 * Computes the rectangle, in printer device pixels, where an image is drawn. PictureSize derives
 * the size from the size mode, the printer's printable area and resolution, and the image's pixels
 * and recorded resolution. PrintRectangle puts that size at the printable area's origin and, for
 * modes that keep margins, shifts it by the margins. PrintsLandscape chooses the orientation from
 * the same settings on its own.
 */
#include "imaging/print/PrintLayoutU.h"

#include "imaging/ImagingErrorU.h"

#include <algorithm>

namespace {

int Pixels(double value)
{
    // The cast truncates, so 2.9 gives 2 and -2.9 gives -2.
    return int(value);  // toward zero
}

double ResolutionOr96(double dotsPerInch)
{
    return dotsPerInch > 0 ? dotsPerInch : UnrecordedImageDotsPerInch;
}

QSize PictureSize(const TPrintSettings& s, const TPrinterMetrics& p, const TPrintedImage& image)
{
    switch (s.SizeMode) {
    case psmOriginalSize: {
        // The physical size carries over: a 960-pixel-wide image with no recorded resolution
        // counts as 96 dpi, so on a 600 dpi printer it becomes 960 × 600 / 96 = 6000 pixels.
        int width = Pixels(image.Width * (p.DotsPerInchX / ResolutionOr96(image.DotsPerInchX)));
        int height = Pixels(image.Height * (p.DotsPerInchY / ResolutionOr96(image.DotsPerInchY)));
        // The tighter of the two fits is used, and it only ever shrinks: 6000 pixels in a
        // 4800-pixel printable width gives 0.8 and a width of 4800.
        const double scale = std::min(double(p.PrintableHeight) / height, double(p.PrintableWidth) / width);
        if (scale < 1) {
            width = Pixels(width * scale);
            height = Pixels(height * scale);
        }
        return {width, height};
    }
    case psmFullPage: {
        // The width is fitted first: a 1000×500 image on a 4800×6000 area gets height 2400, which
        // fits; otherwise the height is fitted instead.
        const int height = Pixels(image.Height * (double(p.PrintableWidth) / image.Width));
        if (height < p.PrintableHeight)
            return {p.PrintableWidth, height};
        return {Pixels(image.Width * (double(p.PrintableHeight) / image.Height)), p.PrintableHeight};
    }
    case psmSpecificWidth: {
        // For example, 600 dpi × 5 inches gives 3000 pixels, and the height follows from the
        // image's aspect.
        const int width = Pixels(p.DotsPerInchX * s.WidthInches);
        return {width, Pixels(image.Height * (double(width) / image.Width))};
    }
    case psmSpecificHeight: {
        const int height = Pixels(p.DotsPerInchY * s.HeightInches);
        return {Pixels(image.Width * (double(height) / image.Height)), height};
    }
    case psmSpecificWidthAndHeight:
        return {Pixels(p.DotsPerInchX * s.WidthInches), Pixels(p.DotsPerInchY * s.HeightInches)};
    case psmStretchToPage:
        return {p.PrintableWidth - 1, p.PrintableHeight - 1};
    default:
        throw EImagingError(QStringLiteral("Invalid print size mode %1").arg(s.SizeMode));
    }
}

bool KeepsMargins(int sizeMode)
{
    // Full page and stretch are drawn from the printable area's origin, with no margin shift.
    return sizeMode != psmFullPage && sizeMode != psmStretchToPage;
}

} // namespace

bool PrintsLandscape(const TPrintSettings& settings, const TPrintedImage& image)
{
    if (settings.SizeMode == psmSpecificWidthAndHeight)
        return settings.WidthInches > settings.HeightInches;
    // A square image counts as portrait.
    return image.Width > image.Height;
}

QRect PrintRectangle(const TPrintSettings& settings, const TPrinterMetrics& printer, const TPrintedImage& image)
{
    QRect picture(QPoint(0, 0), PictureSize(settings, printer, image));
    if (KeepsMargins(settings.SizeMode)) {
        // The margins count from the paper's edge, the drawing from the printable area's.
        picture.translate(std::max(0, Pixels(printer.DotsPerInchX * settings.LeftMarginInches) - printer.OffsetX),
                          std::max(0, Pixels(printer.DotsPerInchY * settings.TopMarginInches) - printer.OffsetY));
    }
    return picture;
}

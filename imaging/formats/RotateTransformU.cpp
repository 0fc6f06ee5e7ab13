#include "imaging/formats/RotateTransformU.h"

#include "imaging/formats/DibGraphicU.h"
#include "imaging/ImagingErrorU.h"

#include <QPoint>
#include <cmath>
#include <cstring>

namespace {

int QuarterTurns(double angle)
{
    const double turns = angle / 90.0;
    if (std::abs(turns - std::round(turns)) > 1e-9)
        throw EImagingError(QStringLiteral("Only rotations by multiples of 90 degrees are supported"));
    return ((int(std::lround(turns)) % 4) + 4) % 4;
}

// Where the destination pixel (x, y) comes from; both counted from the top-left corner.
QPoint SourceOf(int quarterTurns, int x, int y, int sourceWidth, int sourceHeight)
{
    switch (quarterTurns) {
    case 1: return {y, sourceHeight - 1 - x};
    case 2: return {sourceWidth - 1 - x, sourceHeight - 1 - y};
    case 3: return {sourceWidth - 1 - y, x};
    default: return {x, y};
    }
}

TBitmapPtr AllocateLike(FIBITMAP* source, int width, int height)
{
    TBitmapPtr result(FreeImage_AllocateT(FreeImage_GetImageType(source), width, height, int(FreeImage_GetBPP(source)),
                                          FreeImage_GetRedMask(source), FreeImage_GetGreenMask(source),
                                          FreeImage_GetBlueMask(source)));
    if (!result)
        throw EImagingError(QStringLiteral("Not enough memory to rotate the image"));
    if (const unsigned colours = FreeImage_GetColorsUsed(source))
        std::memcpy(FreeImage_GetPalette(result.get()), FreeImage_GetPalette(source), colours * sizeof(RGBQUAD));
    return result;
}

class TProgressSteps {
public:
    TProgressSteps(const TProgressEvent& event, int total) : m_event(event), m_total(total) {}
    void Done(int count)
    {
        const int percent = m_total > 0 ? count * 100 / m_total : 100;
        if (m_event && percent != m_last)
            m_event(percent);
        m_last = percent;
    }

private:
    const TProgressEvent& m_event;
    int m_total;
    int m_last = -1;
};

} // namespace

void TRotateTransform::Apply(const TDibGraphic& source, TDibGraphic& destination) const
{
    if (&source == &destination)
        throw EImagingError(QStringLiteral("A rotation needs a separate destination"));
    if (source.IsEmpty()) {
        destination.Clear();
        return;
    }
    const int turns = QuarterTurns(Angle);
    FIBITMAP* from = source.Bitmap();
    const int width = source.Width();
    const int height = source.Height();
    const bool sideways = turns % 2 == 1;
    const int outWidth = sideways ? height : width;
    const int outHeight = sideways ? width : height;
    TBitmapPtr to = AllocateLike(from, outWidth, outHeight);

    const int bpp = source.BitsPerPixel();
    const size_t pixelBytes = size_t(bpp / 8);
    TProgressSteps progress(OnProgress, outHeight);
    for (int y = 0; y < outHeight; ++y) {
        BYTE* row = FreeImage_GetScanLine(to.get(), outHeight - 1 - y);
        for (int x = 0; x < outWidth; ++x) {
            const QPoint s = SourceOf(turns, x, y, width, height);
            const unsigned sourceRow = unsigned(height - 1 - s.y());
            if (bpp % 8 == 0) {
                std::memcpy(row + x * pixelBytes, FreeImage_GetScanLine(from, int(sourceRow)) + s.x() * pixelBytes, pixelBytes);
            } else {
                BYTE index = 0;
                FreeImage_GetPixelIndex(from, unsigned(s.x()), sourceRow, &index);
                FreeImage_SetPixelIndex(to.get(), unsigned(x), unsigned(outHeight - 1 - y), &index);
            }
        }
        progress.Done(y + 1);
    }
    destination.AdoptBitmap(std::move(to));
    destination.SetResolution(sideways ? source.YDotsPerInch() : source.XDotsPerInch(),
                              sideways ? source.XDotsPerInch() : source.YDotsPerInch());
}

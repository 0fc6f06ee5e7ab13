#include "imaging/formats/RotateTransformU.h"

#include "imaging/formats/DibGraphicU.h"
#include "imaging/ImagingErrorU.h"

#include <QPoint>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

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

// The 8 x 8 bit block in `x` turned over its diagonal: row k is byte 7 - k counted from the
// least significant byte, column 0 its most significant bit (Hacker's Delight, transpose8).
quint64 TransposeBits(quint64 x)
{
    quint64 t = (x ^ (x >> 7)) & 0x00AA00AA00AA00AAULL;
    x = x ^ t ^ (t << 7);
    t = (x ^ (x >> 14)) & 0x0000CCCC0000CCCCULL;
    x = x ^ t ^ (t << 14);
    t = (x ^ (x >> 28)) & 0x00000000F0F0F0F0ULL;
    return x ^ t ^ (t << 28);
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

// A quarter turn of a 1-bit image, eight by eight pixels at a time.  Both quarter turns are a
// transpose: a clockwise one reads the source rows from the bottom up, a counter-clockwise one
// writes the destination rows from the bottom up.  FreeImage keeps rows bottom-up, pixels from
// the most significant bit.
void TurnOneBit(FIBITMAP* from, FIBITMAP* to, bool clockwise, const TProgressEvent& onProgress)
{
    const int width = int(FreeImage_GetWidth(from));   // the destination's height
    const int height = int(FreeImage_GetHeight(from)); // the destination's width
    const int sourceBytes = (width + 7) / 8;
    const int blockColumns = (height + 7) / 8;
    // The source row each destination column reads, padded with a row of zeros to whole blocks.
    const std::vector<BYTE> blank(size_t(sourceBytes), 0);
    std::vector<const BYTE*> columnRows(size_t(blockColumns) * 8, blank.data());
    for (int column = 0; column < height; ++column)
        columnRows[size_t(column)] = FreeImage_GetScanLine(from, clockwise ? column : height - 1 - column);
    TProgressSteps progress(onProgress, sourceBytes);
    for (int j = 0; j < sourceBytes; ++j) {
        const int rows = std::min(8, width - j * 8);
        BYTE* destination[8];
        for (int m = 0; m < rows; ++m) {
            const int topDown = clockwise ? j * 8 + m : width - 1 - (j * 8 + m);
            destination[m] = FreeImage_GetScanLine(to, width - 1 - topDown);
        }
        for (int i = 0; i < blockColumns; ++i) {
            const BYTE* const* sources = columnRows.data() + size_t(i) * 8;
            quint64 block = 0;
            for (int k = 0; k < 8; ++k)
                block |= quint64(sources[k][j]) << (56 - 8 * k);
            block = TransposeBits(block);
            for (int m = 0; m < rows; ++m)
                destination[m][i] = BYTE(block >> (56 - 8 * m));
        }
        progress.Done(j + 1);
    }
}

// Any turn of any pixel format, pixel by pixel.
void TurnPixels(FIBITMAP* from, FIBITMAP* to, int turns, const TProgressEvent& onProgress)
{
    const int width = int(FreeImage_GetWidth(from));
    const int height = int(FreeImage_GetHeight(from));
    const int outWidth = int(FreeImage_GetWidth(to));
    const int outHeight = int(FreeImage_GetHeight(to));
    const int bpp = int(FreeImage_GetBPP(from));
    const size_t pixelBytes = size_t(bpp / 8);
    TProgressSteps progress(onProgress, outHeight);
    for (int y = 0; y < outHeight; ++y) {
        BYTE* row = FreeImage_GetScanLine(to, outHeight - 1 - y);
        for (int x = 0; x < outWidth; ++x) {
            const QPoint s = SourceOf(turns, x, y, width, height);
            const unsigned sourceRow = unsigned(height - 1 - s.y());
            if (bpp % 8 == 0) {
                std::memcpy(row + x * pixelBytes, FreeImage_GetScanLine(from, int(sourceRow)) + s.x() * pixelBytes,
                            pixelBytes);
            } else {
                BYTE index = 0;
                FreeImage_GetPixelIndex(from, unsigned(s.x()), sourceRow, &index);
                FreeImage_SetPixelIndex(to, unsigned(x), unsigned(outHeight - 1 - y), &index);
            }
        }
        progress.Done(y + 1);
    }
}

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

    if (source.BitsPerPixel() == 1 && sideways)
        TurnOneBit(from, to.get(), turns == 1, OnProgress);
    else
        TurnPixels(from, to.get(), turns, OnProgress);
    destination.AdoptBitmap(std::move(to));
    destination.SetResolution(sideways ? source.YDotsPerInch() : source.XDotsPerInch(),
                              sideways ? source.XDotsPerInch() : source.YDotsPerInch());
}

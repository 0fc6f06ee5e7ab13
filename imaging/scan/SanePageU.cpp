/*
 * Turns SANE frames into images of the requested pixel type. ChooseSaneMode picks the scanner mode
 * and depth to ask for from what the device offers. After the scan, PageFromSaneFrame copies the
 * raw frame into a FreeImage bitmap of 1, 8 or 24 bits. ConformToPixelType then converts that
 * bitmap when the requested type differs, keeping the resolution. Bitmaps made along the way are
 * held by TBitmapPtr, and failed FreeImage allocations become EImagingError through Checked.
 */
#include "imaging/scan/SanePageU.h"

#include "imaging/ImagingErrorU.h"

#include <cstring>

namespace {

QString FirstOf(const QStringList& modes, const QStringList& wanted)
{
    // The caller's order of preference wins over the device's order, and the device's own spelling
    // is returned. With modes {"Color", "gray"} and Gray wanted, the result is "gray"; no match
    // gives an empty string.
    for (const QString& mode : wanted)
        for (const QString& offered : modes)
            if (offered.compare(mode, Qt::CaseInsensitive) == 0)
                return offered;
    return {};
}

int Lines(const TSaneFrame& frame)
{
    const int perLine = frame.Parameters.bytes_per_line;
    // Only whole lines count: 1000 bytes at 300 bytes a line give 3 lines, and the 100 bytes left
    // over are ignored.
    return perLine > 0 ? int(frame.Data.size() / perLine) : 0;
}

// High byte of each 16-bit sample (samples come in the machine's byte order).
QByteArray EightBitSamples(const TSaneFrame& frame)
{
    if (frame.Parameters.depth != 16)
        return frame.Data;
    QByteArray samples(frame.Data.size() / 2, '\0');
    const auto* wide = reinterpret_cast<const quint16*>(frame.Data.constData());
    for (qsizetype i = 0; i < samples.size(); ++i)
        samples[i] = char(wide[i] >> 8);
    return samples;
}

void SetGreyPalette(FIBITMAP* bitmap)
{
    RGBQUAD* palette = FreeImage_GetPalette(bitmap);
    // Entry i is grey level i, so an 8-bit sample is its own palette index.
    for (int i = 0; i < 256; ++i)
        palette[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
}

TBitmapPtr Checked(FIBITMAP* bitmap)
{
    if (!bitmap)
        throw EImagingError(QStringLiteral("Not enough memory for the scanned page"));
    return TBitmapPtr(bitmap);
}

TBitmapPtr BlackWhitePage(const TSaneFrame& frame, int width, int height)
{
    TBitmapPtr bitmap = Checked(AllocateBlackWhiteBitmap(width, height));
    // Only the shorter of SANE's line and the bitmap's line is copied.
    const int bytes = std::min<int>(frame.Parameters.bytes_per_line, int(FreeImage_GetLine(bitmap.get())));
    for (int y = 0; y < height; ++y) {
        const auto* from = reinterpret_cast<const uchar*>(frame.Data.constData()) + qsizetype(y) * frame.Parameters.bytes_per_line;
        // FreeImage stores rows bottom-up, so the frame's first line goes to the last scan line.
        BYTE* to = FreeImage_GetScanLine(bitmap.get(), height - 1 - y);
        for (int i = 0; i < bytes; ++i)
            to[i] = BYTE(~from[i]);
    }
    return bitmap;
}

TBitmapPtr GreyOrColourPage(const TSaneFrame& frame, int width, int height)
{
    const bool colour = frame.Parameters.format == SANE_FRAME_RGB;
    const int channels = colour ? 3 : 1;
    const QByteArray samples = EightBitSamples(frame);
    // The sample bytes were halved for 16-bit depth, so the line length halves too: 1200 bytes a
    // line become 600.
    const qsizetype lineBytes = frame.Parameters.depth == 16 ? frame.Parameters.bytes_per_line / 2 : frame.Parameters.bytes_per_line;
    TBitmapPtr bitmap = Checked(FreeImage_Allocate(width, height, channels * 8));
    if (!colour)
        SetGreyPalette(bitmap.get());
    for (int y = 0; y < height; ++y) {
        const auto* from = reinterpret_cast<const uchar*>(samples.constData()) + y * lineBytes;
        BYTE* to = FreeImage_GetScanLine(bitmap.get(), height - 1 - y);
        if (!colour) {
            std::memcpy(to, from, size_t(width));
            continue;
        }
        for (int x = 0; x < width; ++x, from += 3, to += 3) {
            // SANE sends red, green, blue in that order; the FI_RGBA_ constants put each one at
            // FreeImage's position for it within a pixel.
            to[FI_RGBA_RED] = from[0];
            to[FI_RGBA_GREEN] = from[1];
            to[FI_RGBA_BLUE] = from[2];
        }
    }
    return bitmap;
}

// A palette image of at most 16 colours packed four bits a pixel.
TBitmapPtr PackToFourBits(FIBITMAP* eightBit)
{
    const unsigned width = FreeImage_GetWidth(eightBit);
    const unsigned height = FreeImage_GetHeight(eightBit);
    TBitmapPtr packed = Checked(FreeImage_Allocate(int(width), int(height), 4));
    std::memcpy(FreeImage_GetPalette(packed.get()), FreeImage_GetPalette(eightBit), 16 * sizeof(RGBQUAD));
    for (unsigned y = 0; y < height; ++y) {
        const BYTE* from = FreeImage_GetScanLine(eightBit, int(y));
        BYTE* to = FreeImage_GetScanLine(packed.get(), int(y));
        // Even pixels go to the high nibble and odd ones to the low nibble, so indices 5 and 9
        // make 0x59. Only the low four bits of each index are kept.
        for (unsigned x = 0; x < width; ++x)
            to[x / 2] |= BYTE((from[x] & 0x0F) << ((x % 2) ? 0 : 4));
    }
    return packed;
}

TBitmapPtr TrueColour(FIBITMAP* bitmap)
{
    return Checked(FreeImage_ConvertTo24Bits(bitmap));
}

TBitmapPtr Converted(FIBITMAP* page, int pixelType)
{
    // Each case returns null when the page already has the requested type, so the caller keeps the
    // page as it is.
    const int bpp = int(FreeImage_GetBPP(page));
    const bool grey = FreeImage_GetColorType(page) == FIC_MINISBLACK;
    switch (pixelType) {
    case sptBlackWhite:
        if (bpp == 1)
            return nullptr;
        {
            TBitmapPtr result = Checked(FreeImage_Threshold(page, 128));
            SetBlackWhitePalette(result.get());
            return result;
        }
    case sptGray4:
        return bpp == 4 && grey ? nullptr : Checked(FreeImage_ConvertTo4Bits(page));
    case sptGray8:
        return bpp == 8 && grey ? nullptr : Checked(FreeImage_ConvertToGreyscale(page));
    case sptPalette4: {
        if (bpp == 4)
            return nullptr;
        // The quantiser takes 24-bit input, so the page is made true colour first. Wu's method
        // reduces it to 16 colours in an 8-bit image, which is then packed.
        const TBitmapPtr colour = TrueColour(page);
        const TBitmapPtr sixteen = Checked(FreeImage_ColorQuantizeEx(colour.get(), FIQ_WUQUANT, 16));
        return PackToFourBits(sixteen.get());
    }
    case sptPalette8:
        if (bpp == 8)
            return nullptr;
        // The temporary true-colour bitmap lives until the end of the statement, so the quantiser
        // reads it while it still exists.
        return Checked(FreeImage_ColorQuantize(TrueColour(page).get(), FIQ_WUQUANT));
    case sptRgb24:
        return bpp == 24 ? nullptr : TrueColour(page);
    default:
        throw EImagingError(QStringLiteral("Invalid image type"));
    }
}

} // namespace

TSaneModeChoice ChooseSaneMode(int pixelType, const QStringList& modes, const QList<int>& depths)
{
    const QString lineart = FirstOf(modes, {QStringLiteral("Lineart"), QStringLiteral("Binary")});
    const QString grey = FirstOf(modes, {QStringLiteral("Gray"), QStringLiteral("Grey"), QStringLiteral("Gray8")});
    const QString colour = FirstOf(modes, {QStringLiteral("Color"), QStringLiteral("Colour"), QStringLiteral("RGB")});
    // Depth 8 is asked for when the device lists no depths or includes 8; otherwise the depth is
    // 0.
    const int eightBits = depths.isEmpty() || depths.contains(8) ? 8 : 0;
    switch (pixelType) {
    case sptBlackWhite:
        // Black and white prefers a lineart mode at depth 0, then grey at 1 bit when offered, then
        // colour. With none of these the mode is empty.
        if (!lineart.isEmpty())
            return {lineart, 0};
        if (!grey.isEmpty())
            return {grey, depths.contains(1) ? 1 : eightBits};
        return {colour, eightBits};
    case sptGray4:
    case sptGray8:
        return {grey.isEmpty() ? colour : grey, eightBits};
    case sptPalette4:
    case sptPalette8:
    case sptRgb24:
        return {colour.isEmpty() ? grey : colour, eightBits};
    default:
        throw EImagingError(QStringLiteral("Invalid image type"));
    }
}

TDibGraphic PageFromSaneFrame(const TSaneFrame& frame)
{
    const SANE_Parameters& p = frame.Parameters;
    // Only grey at 1, 8 or 16 bits and RGB at 8 or 16 bits are read. Anything else raises, for
    // example separate red, green and blue frames.
    const bool known = (p.format == SANE_FRAME_GRAY && (p.depth == 1 || p.depth == 8 || p.depth == 16))
                       || (p.format == SANE_FRAME_RGB && (p.depth == 8 || p.depth == 16));
    if (!known)
        throw EImagingError(QStringLiteral("The scanner sent a kind of picture this program does not read"));
    const int width = p.pixels_per_line;
    const int height = Lines(frame);
    if (width <= 0 || height <= 0)
        throw EImagingError(QStringLiteral("The scanner sent an empty page"));
    TDibGraphic page;
    page.AdoptBitmap(p.depth == 1 ? BlackWhitePage(frame, width, height) : GreyOrColourPage(frame, width, height));
    return page;
}

void ConformToPixelType(TDibGraphic& page, int pixelType)
{
    // The resolution is read before the conversion and set on the replacement, so the converted
    // page keeps the scan's dots per inch.
    const double x = page.XDotsPerInch();
    const double y = page.YDotsPerInch();
    if (TBitmapPtr converted = Converted(page.Bitmap(), pixelType)) {
        page.AdoptBitmap(std::move(converted));
        page.SetResolution(x, y);
    }
}

/*
 * Joins FreeImage to Qt. It keeps FreeImage's last message per thread and filters one libtiff
 * message. It owns bitmaps through a deleter that also releases any external holder of their rows.
 * It wraps FreeImage memory streams and converts bitmaps to and from QImage. FreeImage rows run
 * bottom-up and QImage rows top-down, so every row copy flips the order, and palettes are swapped
 * between RGBQUAD and QRgb. EnsureFreeImageReady must run before reading, or failures carry no
 * FreeImage message.
 */
#include "imaging/formats/FreeImageSupportU.h"

#include <QString>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <dlfcn.h>
#include <mutex>
#include <unordered_map>

namespace {

// Because the message is thread_local, each thread takes only the message set on that thread, and
// TakeFreeImageMessage reads and clears it in one step.
thread_local QString LastMessage;

void KeepFreeImageMessage(FREE_IMAGE_FORMAT, const char* message)
{
    LastMessage = QString::fromLocal8Bit(message);
}

// libtiff reports every tag FreeImage asks about that it does not know as an
// "internal error" of the module TIFFFieldWithTag; the files are fine.
using TTiffHandler = void (*)(const char* module, const char* format, va_list args);
using TTiffSetHandler = TTiffHandler (*)(TTiffHandler);

// The handlers found before installation, so that every other message still reaches them; when
// there were none, messages are dropped.
TTiffHandler PreviousTiffError = nullptr;
TTiffHandler PreviousTiffWarning = nullptr;

bool IsTiffNoise(const char* module)
{
    return module && std::strcmp(module, "TIFFFieldWithTag") == 0;
}

void FilterTiffError(const char* module, const char* format, va_list args)
{
    if (!IsTiffNoise(module) && PreviousTiffError)
        PreviousTiffError(module, format, args);
}

void FilterTiffWarning(const char* module, const char* format, va_list args)
{
    if (!IsTiffNoise(module) && PreviousTiffWarning)
        PreviousTiffWarning(module, format, args);
}

TTiffHandler InstallTiffHandler(const char* setterName, TTiffHandler filter)
{
    // libtiff is FreeImage's own dependency, reached here without linking it.
    auto setter = reinterpret_cast<TTiffSetHandler>(dlsym(RTLD_DEFAULT, setterName));
    // When dlsym finds no such function, nothing is installed and the previous handler stays null.
    return setter ? setter(filter) : nullptr;
}

void SetGreyPalette(FIBITMAP* bitmap)
{
    RGBQUAD* palette = FreeImage_GetPalette(bitmap);
    const unsigned count = FreeImage_GetColorsUsed(bitmap);
    for (unsigned i = 0; i < count; ++i) {
        // An 8-bit bitmap has 256 entries, so i*255/255 = i. A 16-entry bitmap gets 0, 17, 34 …
        // 255. A single entry gets 0.
        const BYTE level = static_cast<BYTE>(count > 1 ? i * 255 / (count - 1) : 0);
        palette[i] = RGBQUAD{level, level, level, 0};
    }
}

QList<QRgb> PaletteOf(FIBITMAP* bitmap)
{
    QList<QRgb> table;
    const RGBQUAD* palette = FreeImage_GetPalette(bitmap);
    for (unsigned i = 0; i < FreeImage_GetColorsUsed(bitmap); ++i)
        table.append(qRgb(palette[i].rgbRed, palette[i].rgbGreen, palette[i].rgbBlue));
    return table;
}

void SetPaletteFrom(FIBITMAP* bitmap, const QList<QRgb>& table)
{
    RGBQUAD* palette = FreeImage_GetPalette(bitmap);
    const unsigned count = FreeImage_GetColorsUsed(bitmap);
    // Copies only as many entries as both tables have; any further bitmap entries are left as
    // allocated.
    for (unsigned i = 0; i < count && i < unsigned(table.size()); ++i)
        palette[i] = RGBQUAD{BYTE(qBlue(table[i])), BYTE(qGreen(table[i])), BYTE(qRed(table[i])), 0};
}

// Copies rows between the bottom-up bitmap and the top-down QImage.
void CopyRowsToImage(FIBITMAP* bitmap, QImage& image)
{
    const int height = image.height();
    // Taking the shorter row length keeps either side's padding from being overrun.
    const size_t bytes = std::min<size_t>(FreeImage_GetLine(bitmap), image.bytesPerLine());
    for (int y = 0; y < height; ++y)
        std::memcpy(image.scanLine(y), FreeImage_GetScanLine(bitmap, height - 1 - y), bytes);
}

void CopyRowsToBitmap(const QImage& image, FIBITMAP* bitmap)
{
    const int height = image.height();
    const size_t bytes = std::min<size_t>(FreeImage_GetLine(bitmap), image.bytesPerLine());
    for (int y = 0; y < height; ++y)
        std::memcpy(FreeImage_GetScanLine(bitmap, height - 1 - y), image.constScanLine(y), bytes);
}

// Black and white pictures are kept with set bits white, whatever order Qt's table has.
QImage InProgramConvention(const QImage& mono)
{
    const QList<QRgb> whiteThenBlack{qRgb(255, 255, 255), qRgb(0, 0, 0)};
    QList<QRgb> table = mono.colorTable();
    // Alpha is stripped so that tables differing only in alpha still match. A white-then-black
    // table has its pixels inverted and its table swapped, so the picture is unchanged but set
    // bits are white. Any other table passes through as it is.
    for (QRgb& entry : table)
        entry = qRgb(qRed(entry), qGreen(entry), qBlue(entry));
    if (table != whiteThenBlack)
        return mono;
    QImage inverted = mono;
    inverted.invertPixels();
    inverted.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    return inverted;
}

QImage::Format ImageFormatFor(FIBITMAP* bitmap)
{
    switch (FreeImage_GetBPP(bitmap)) {
    case 1: return QImage::Format_Mono;
    case 8: return QImage::Format_Indexed8;
    case 24: return QImage::Format_BGR888;
    case 32: return FreeImage_IsTransparent(bitmap) ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    // Other depths give Format_Invalid, which BitmapToImage converts away before building its
    // image.
    default: return QImage::Format_Invalid;
    }
}

// The holders of rows that bitmaps made by BitmapOverRows point into.
std::mutex RowOwnersLock;
// Keyed by the bitmap pointer, and filled only by BitmapOverRows.
std::unordered_map<FIBITMAP*, std::shared_ptr<void>> RowOwners;

} // namespace

void TFreeImageUnload::operator()(FIBITMAP* bitmap) const
{
    // The bitmap is freed before its row holder is looked up, so the rows outlive the bitmap that
    // points into them. A bitmap not made by BitmapOverRows has no entry here.
    FreeImage_Unload(bitmap);
    std::shared_ptr<void> owner;  // released after the lock
    std::lock_guard<std::mutex> guard(RowOwnersLock);
    if (const auto found = RowOwners.find(bitmap); found != RowOwners.end()) {
        owner = std::move(found->second);
        RowOwners.erase(found);
    }
}

TBitmapPtr BitmapOverRows(BYTE* rows, FREE_IMAGE_TYPE type, int width, int height, int pitch, int bitsPerPixel,
                          unsigned redMask, unsigned greenMask, unsigned blueMask, std::shared_ptr<void> owner)
{
    // The first FALSE asks FreeImage not to copy the rows, so the bitmap points into them; the
    // last FALSE takes them as bottom-up.
    TBitmapPtr bitmap(FreeImage_ConvertFromRawBitsEx(FALSE, rows, type, width, height, pitch, unsigned(bitsPerPixel),
                                                     redMask, greenMask, blueMask, FALSE));
    if (bitmap) {
        std::lock_guard<std::mutex> guard(RowOwnersLock);
        // If creation fails, owner is released when the function returns.
        RowOwners[bitmap.get()] = std::move(owner);
    }
    return bitmap;
}

void EnsureFreeImageReady()
{
    static std::once_flag once;
    // call_once installs the handlers once per process, even when several threads build graphics
    // at the same time.
    std::call_once(once, [] {
        FreeImage_SetOutputMessage(KeepFreeImageMessage);
        PreviousTiffError = InstallTiffHandler("TIFFSetErrorHandler", FilterTiffError);
        PreviousTiffWarning = InstallTiffHandler("TIFFSetWarningHandler", FilterTiffWarning);
    });
}

QString TakeFreeImageMessage()
{
    return std::exchange(LastMessage, QString());
}

FIBITMAP* AllocateBlackWhiteBitmap(int width, int height)
{
    FIBITMAP* bitmap = FreeImage_Allocate(width, height, 1);
    if (bitmap)
        SetBlackWhitePalette(bitmap);
    return bitmap;
}

void SetBlackWhitePalette(FIBITMAP* bitmap)
{
    // FreeImage leaves both entries black.
    RGBQUAD* palette = FreeImage_GetPalette(bitmap);
    // Entry 0 black and entry 1 white: a set bit is white, as the program keeps black and white
    // pictures.
    palette[0] = RGBQUAD{0, 0, 0, 0};
    palette[1] = RGBQUAD{255, 255, 255, 0};
}

TFreeImageMemory::TFreeImageMemory() : m_memory(FreeImage_OpenMemory(nullptr, 0)) {}

TFreeImageMemory::TFreeImageMemory(const QByteArray& bytes)
    : m_memory(FreeImage_OpenMemory(reinterpret_cast<BYTE*>(const_cast<char*>(bytes.constData())),
                                  static_cast<DWORD>(bytes.size())))
{
}

TFreeImageMemory::~TFreeImageMemory()
{
    FreeImage_CloseMemory(m_memory);
}

QByteArray TFreeImageMemory::Bytes() const
{
    BYTE* data = nullptr;
    DWORD size = 0;
    FreeImage_AcquireMemory(m_memory, &data, &size);
    // The QByteArray is built from FreeImage's buffer before the memory stream is closed.
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

QImage BitmapToImage(FIBITMAP* bitmap)
{
    if (!bitmap)
        return {};
    TBitmapPtr converted;
    // Non-standard types are converted to the standard type. A standard bitmap of an unsupported
    // depth, such as 4 or 16 bits, becomes 8 bits below 8 and 24 bits otherwise.
    if (FreeImage_GetImageType(bitmap) != FIT_BITMAP)
        converted.reset(FreeImage_ConvertToStandardType(bitmap));
    else if (ImageFormatFor(bitmap) == QImage::Format_Invalid)
        converted.reset(FreeImage_GetBPP(bitmap) < 8 ? FreeImage_ConvertTo8Bits(bitmap)
                                                     : FreeImage_ConvertTo24Bits(bitmap));
    FIBITMAP* source = converted ? converted.get() : bitmap;

    QImage image(int(FreeImage_GetWidth(source)), int(FreeImage_GetHeight(source)), ImageFormatFor(source));
    // A failed conversion, or a depth that is still unsupported, leaves the image null and returns
    // an empty QImage.
    if (image.isNull())
        return {};
    if (FreeImage_GetBPP(source) <= 8)
        image.setColorTable(PaletteOf(source));
    CopyRowsToImage(source, image);
    image.setDotsPerMeterX(int(FreeImage_GetDotsPerMeterX(source)));
    image.setDotsPerMeterY(int(FreeImage_GetDotsPerMeterY(source)));
    return image;
}

TBitmapPtr ImageToBitmap(const QImage& image)
{
    if (image.isNull())
        return nullptr;
    QImage source;
    int bpp = 24;
    switch (image.format()) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
        // Converting to Format_Mono first gives both of Qt's mono bit orders the same row layout.
        source = InProgramConvention(image.convertToFormat(QImage::Format_Mono));
        bpp = 1;
        break;
    case QImage::Format_Indexed8: source = image; bpp = 8; break;
    // Grayscale8 has no colour table, so a grey ramp is written into the palette below.
    case QImage::Format_Grayscale8: source = image; bpp = 8; break;
    default:
        // Any other format becomes 32-bit ARGB32 when it has alpha, and 24-bit BGR888 otherwise.
        if (image.hasAlphaChannel()) {
            source = image.convertToFormat(QImage::Format_ARGB32);
            bpp = 32;
        } else {
            source = image.convertToFormat(QImage::Format_BGR888);
        }
    }
    TBitmapPtr bitmap(FreeImage_Allocate(source.width(), source.height(), bpp));
    if (!bitmap)
        return nullptr;
    if (source.format() == QImage::Format_Grayscale8)
        SetGreyPalette(bitmap.get());
    else if (bpp == 1 && source.colorCount() != 2)
        SetBlackWhitePalette(bitmap.get());
    else if (bpp <= 8)
        SetPaletteFrom(bitmap.get(), source.colorTable());
    CopyRowsToBitmap(source, bitmap.get());
    // A negative dots-per-meter value is stored as 0.
    FreeImage_SetDotsPerMeterX(bitmap.get(), unsigned(std::max(0, source.dotsPerMeterX())));
    FreeImage_SetDotsPerMeterY(bitmap.get(), unsigned(std::max(0, source.dotsPerMeterY())));
    return bitmap;
}

double DotsPerInch(unsigned dotsPerMeter)
{
    // 11811 dots per meter times 0.0254 is 299.9994, which rounds to 300.
    return std::round(dotsPerMeter * 0.0254);
}

unsigned DotsPerMeter(double dotsPerInch)
{
    // 300 / 0.0254 = 11811.02, which rounds to 11811.
    return static_cast<unsigned>(std::lround(dotsPerInch / 0.0254));
}

/*
 * Keeps the registry of graphic formats, keyed by uppercase extension, each with a description and
 * a factory that makes a TDibGraphic of that format, along with the per-format save settings.
 * Instance builds the registry once with the built-in formats. Lookups, dialog filters and
 * creation all go through Find. Loading tries the hinted reader first and then probes every
 * registered reader's CanRead against the bytes. The file calls check that the extension is
 * registered, read the whole file, and pass the bytes down the same path.
 */
#include "imaging/GraphicFormatsU.h"

#include "imaging/ImagingErrorU.h"
#include "imaging/PdfGraphicU.h"
#include "imaging/TiffPagesU.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>

// ---- TTiffGraphic

TTiffCompression TTiffGraphic::CompressionFor(int bitsPerPixel)
{
    // 1-bit pages get Group 4, 24-bit pages get JPEG, and every other depth (8, 32, ...) gets
    // PackBits.
    switch (bitsPerPixel) {
    case 1: return TTiffCompression::CcittGroup4;
    case 24: return TTiffCompression::Jpeg;
    default: return TTiffCompression::PackBits;
    }
}

int TTiffGraphic::SaveFlags() const
{
    switch (Compression) {
    case TTiffCompression::Default: return TIFF_DEFAULT;
    case TTiffCompression::None: return TIFF_NONE;
    case TTiffCompression::PackBits: return TIFF_PACKBITS;
    case TTiffCompression::CcittGroup4: return TIFF_CCITTFAX4;
    case TTiffCompression::Jpeg: return TIFF_JPEG;
    case TTiffCompression::Lzw: return TIFF_LZW;
    case TTiffCompression::Deflate: return TIFF_DEFLATE;
    }
    // Reached only when Compression holds a value outside the enumerators.
    return TIFF_DEFAULT;
}

void TTiffGraphic::AppendToStream(QIODevice& stream)
{
    // Each call encodes this image on its own and appends it to the stream as one more TIFF page.
    AppendTiffPage(stream, EncodeToBytes());
}

void ApplyArchiveSaveOptions(TDibGraphic& writer)
{
    // Writers of any other format are left as they are.
    if (auto* tiff = dynamic_cast<TTiffGraphic*>(&writer))
        tiff->Compression = TTiffGraphic::CompressionFor(tiff->BitsPerPixel());
    else if (auto* png = dynamic_cast<TPngGraphic*>(&writer))
        png->Interlaced = true;
}

// ---- JPEG and GIF keep only some pixel formats

TBitmapPtr TJpegGraphic::BitmapForSaving() const
{
    FIBITMAP* dib = Bitmap();
    const FREE_IMAGE_COLOR_TYPE colors = FreeImage_GetColorType(dib);
    const int bpp = int(FreeImage_GetBPP(dib));
    // Returns null (no converted copy) for 24-bit bitmaps and 8-bit min-is-black bitmaps.
    if (bpp == 24 || (bpp == 8 && colors == FIC_MINISBLACK))
        return nullptr;
    // For example, a 1-bit min-is-white bitmap becomes 8-bit greyscale, while palette or 32-bit
    // bitmaps become 24-bit.
    if (bpp <= 8 && (colors == FIC_MINISBLACK || colors == FIC_MINISWHITE))
        return TBitmapPtr(FreeImage_ConvertToGreyscale(dib));
    return TBitmapPtr(FreeImage_ConvertTo24Bits(dib));
}

TBitmapPtr TGifGraphic::BitmapForSaving() const
{
    FIBITMAP* dib = Bitmap();
    const int bpp = int(FreeImage_GetBPP(dib));
    // GIF keeps 8 bits: 8-bit bitmaps return null and lower depths are widened to 8 bits.
    if (bpp == 8)
        return nullptr;
    if (bpp < 8)
        return TBitmapPtr(FreeImage_ConvertTo8Bits(dib));
    // Depths above 8 other than 24 are first brought to 24 bits; Wu quantization then reduces the
    // result to an 8-bit palette.
    const TBitmapPtr trueColour(bpp == 24 ? nullptr : FreeImage_ConvertTo24Bits(dib));
    return TBitmapPtr(FreeImage_ColorQuantize(trueColour ? trueColour.get() : dib, FIQ_WUQUANT));
}

// ---- TGraphicFormats

namespace {

template <typename TGraphic>
TGraphicFormats::TFactory FactoryOf()
{
    return [] { return std::make_unique<TGraphic>(); };
}

QString ExtensionOf(const QString& fileName)
{
    return QFileInfo(fileName).suffix();
}

EImagingError UnsupportedFormat(const QString& extension)
{
    return EImagingError(QStringLiteral("Graphic files of %1 format are not supported or not registered").arg(extension));
}

} // namespace

TGraphicFormats& TGraphicFormats::Instance()
{
    // A function-local static is initialised once, on first call, and C++11 makes that
    // initialisation thread-safe.
    static TGraphicFormats formats = [] {
        TGraphicFormats kit;
        // Formats that share a description, such as TIF and TIFF, are grouped into one entry of
        // the dialog filter.
        kit.RegisterFileFormat(QStringLiteral("TIF"), QStringLiteral("Tagged Image File Format"), FactoryOf<TTiffGraphic>());
        kit.RegisterFileFormat(QStringLiteral("TIFF"), QStringLiteral("Tagged Image File Format"), FactoryOf<TTiffGraphic>());
        kit.RegisterFileFormat(QStringLiteral("JPG"), QStringLiteral("JPEG Image File"), FactoryOf<TJpegGraphic>());
        kit.RegisterFileFormat(QStringLiteral("JPEG"), QStringLiteral("JPEG Image File"), FactoryOf<TJpegGraphic>());
        kit.RegisterFileFormat(QStringLiteral("PNG"), QStringLiteral("Portable Network Graphics"), FactoryOf<TPngGraphic>());
        kit.RegisterFileFormat(QStringLiteral("GIF"), QStringLiteral("CompuServe Graphics Interchange"), FactoryOf<TGifGraphic>());
        kit.RegisterFileFormat(QStringLiteral("BMP"), QStringLiteral("Bitmap file"), FactoryOf<TBitmapGraphic>());
        kit.RegisterFileFormat(QStringLiteral("ICO"), QStringLiteral("Windows icon"), FactoryOf<TIconGraphic>());
        kit.RegisterFileFormat(QStringLiteral("PDF"), QStringLiteral("Portable Document Format"), FactoryOf<TPdfGraphic>());
        return kit;
    }();
    return formats;
}

void TGraphicFormats::RegisterFileFormat(const QString& extension, const QString& description, TFactory factory)
{
    const QString key = extension.toUpper();
    // Registering an extension again replaces the earlier entry and moves it to the end; ReaderFor
    // probes entries in this order.
    Entries.erase(std::remove_if(Entries.begin(), Entries.end(), [&](const TEntry& e) { return e.Extension == key; }),
                  Entries.end());
    Entries.push_back({key, description, std::move(factory)});
}

const TGraphicFormats::TEntry* TGraphicFormats::Find(const QString& extension) const
{
    // Extensions match regardless of case, since both sides are uppercased.
    const QString key = extension.toUpper();
    for (const TEntry& entry : Entries)
        if (entry.Extension == key)
            return &entry;
    return nullptr;
}

bool TGraphicFormats::IsRegistered(const QString& extension) const
{
    return Find(extension) != nullptr;
}

bool TGraphicFormats::IsFileFormatRegistered(const QString& fileName) const
{
    return IsRegistered(ExtensionOf(fileName));
}

QString TGraphicFormats::DialogFilter(const QString& extension) const
{
    const TEntry* entry = Find(extension);
    if (!entry)
        throw UnsupportedFormat(extension);
    // For example, "jpg" gives "JPEG Image File (*.jpg *.jpeg)".
    QStringList masks;
    for (const TEntry& other : Entries)
        if (other.Description == entry->Description)
            masks << QStringLiteral("*.") + other.Extension.toLower();
    return QStringLiteral("%1 (%2)").arg(entry->Description, masks.join(QLatin1Char(' ')));
}

std::unique_ptr<TDibGraphic> TGraphicFormats::CreateForExtension(const QString& extension) const
{
    const TEntry* entry = Find(extension);
    if (!entry)
        throw UnsupportedFormat(extension);
    return entry->Factory();
}

std::unique_ptr<TDibGraphic> TGraphicFormats::CreateForFileName(const QString& fileName) const
{
    return CreateForExtension(ExtensionOf(fileName));
}

std::unique_ptr<TDibGraphic> TGraphicFormats::ReaderFor(const QByteArray& bytes, const QString& formatHint) const
{
    // An unknown hint, or a hinted reader that refuses the bytes, falls through to probing every
    // entry; a PNG named .jpg therefore loads as PNG.
    if (const TEntry* hinted = Find(formatHint)) {
        auto reader = hinted->Factory();
        if (reader->CanRead(bytes))
            return reader;
    }
    for (const TEntry& entry : Entries) {
        auto reader = entry.Factory();
        if (reader->CanRead(bytes))
            return reader;
    }
    // The error names the hint even though the bytes matched no format.
    throw UnsupportedFormat(formatHint);
}

int TGraphicFormats::ImageCount(const QByteArray& bytes, const QString& formatHint) const
{
    return ReaderFor(bytes, formatHint)->ImageCount(bytes);
}

std::unique_ptr<TDibGraphic> TGraphicFormats::Load(const QByteArray& bytes, const QString& formatHint, int index) const
{
    auto graphic = ReaderFor(bytes, formatHint);
    graphic->LoadFromBytes(bytes, index);
    return graphic;
}

QByteArray TGraphicFormats::ReadRegisteredFile(const QString& fileName) const
{
    // An unregistered extension throws before the file is opened.
    if (!IsFileFormatRegistered(fileName))
        throw UnsupportedFormat(ExtensionOf(fileName));
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EImagingError(file.errorString());
    // The whole file is read into memory.
    return file.readAll();
}

int TGraphicFormats::FileImageCount(const QString& fileName) const
{
    return ImageCount(ReadRegisteredFile(fileName), ExtensionOf(fileName));
}

std::unique_ptr<TDibGraphic> TGraphicFormats::LoadFile(const QString& fileName, int index) const
{
    return Load(ReadRegisteredFile(fileName), ExtensionOf(fileName), index);
}

std::vector<std::unique_ptr<TDibGraphic>> TGraphicFormats::LoadAllFromFile(const QString& fileName) const
{
    const QByteArray bytes = ReadRegisteredFile(fileName);
    // All pages use the reader the bytes matched, and each page loads into a fresh clone of it; a
    // count of 0 gives an empty list.
    const auto reader = ReaderFor(bytes, ExtensionOf(fileName));
    const int count = reader->ImageCount(bytes);
    std::vector<std::unique_ptr<TDibGraphic>> images;
    for (int index = 0; index < count; ++index) {
        auto image = reader->Clone();
        image->LoadFromBytes(bytes, index);
        images.push_back(std::move(image));
    }
    return images;
}

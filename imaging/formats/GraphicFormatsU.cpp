/*
 * Picks the graphic class for a file by its extension and sends files from outside to the decoder
 * process. TGraphicFormats keeps an ordered list of entries, each an upper-case extension, a
 * description and a factory, and its static instance registers the kit's formats once. To read a
 * file, it builds a TImageReadJob from a TImageSource: AdmittedFormats orders the hint, the name's
 * extension and the formats of the MIME type, and ImageCount, Load, LoadPages and CheckImages pass
 * that job to TImageDecoder. The format classes here change how they save: TIFF maps its
 * compression to FreeImage flags, JPEG and GIF convert to pixel formats they can hold, and GIF
 * reads its header from the logical screen.
 */
#include "imaging/formats/GraphicFormatsU.h"

#include "imaging/decoder/ImageDecoderU.h"
#include "imaging/ImagingErrorU.h"
#include "imaging/formats/PdfGraphicU.h"
#include "imaging/formats/TiffPagesU.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QIODevice>
#include <QtEndian>

#include <algorithm>

// ---- TTiffGraphic

TTiffCompression TTiffGraphic::CompressionFor(int bitsPerPixel)
{
    // Example: 1 bpp gives Group 4 and 24 bpp gives JPEG, while 8 or 32 bpp fall through to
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
    // Each enumerator has its own case, so this return is reached only for a value outside the
    // enum, such as one cast from an int.
    return TIFF_DEFAULT;
}

void TTiffGraphic::AppendToStream(QIODevice& stream)
{
    // The graphic is encoded alone with its SaveFlags, and AppendTiffPage adds those bytes to the
    // stream.
    AppendTiffPage(stream, EncodeToBytes());
}

void ApplyArchiveSaveOptions(TDibGraphic& writer)
{
    // The choice goes by the writer's class, and any other class is left unchanged. The TIFF
    // compression comes from the writer's current BitsPerPixel, so the bitmap must already be set
    // when this is called.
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
    // A null return tells the caller to save the bitmap as it is, because 24-bit colour and 8-bit
    // min-is-black grey are already JPEG's own forms.
    if (bpp == 24 || (bpp == 8 && colors == FIC_MINISBLACK))
        return nullptr;
    // Example: a 1-bit black-and-white page or an 8-bit min-is-white page becomes 8-bit greyscale,
    // and palette colour or 32-bit goes to 24-bit.
    if (bpp <= 8 && (colors == FIC_MINISBLACK || colors == FIC_MINISWHITE))
        return TBitmapPtr(FreeImage_ConvertToGreyscale(dib));
    return TBitmapPtr(FreeImage_ConvertTo24Bits(dib));
}

TBitmapPtr TGifGraphic::BitmapForSaving() const
{
    FIBITMAP* dib = Bitmap();
    const int bpp = int(FreeImage_GetBPP(dib));
    // An 8-bit bitmap is saved as it is, and one below 8 bits is widened to an 8-bit palette.
    if (bpp == 8)
        return nullptr;
    if (bpp < 8)
        return TBitmapPtr(FreeImage_ConvertTo8Bits(dib));
    // Before Wu quantization to an 8-bit palette, anything that is not already 24-bit is converted
    // to 24-bit. trueColour holds that temporary until the quantized copy exists and frees it on
    // return.
    const TBitmapPtr trueColour(bpp == 24 ? nullptr : FreeImage_ConvertTo24Bits(dib));
    return TBitmapPtr(FreeImage_ColorQuantize(trueColour ? trueColour.get() : dib, FIQ_WUQUANT));
}

std::optional<TImageHeader> TGifGraphic::ReadHeader(const QByteArray& bytes, int) const
{
    // FreeImage reads no GIF header alone; the logical screen bounds every frame.
    if (bytes.size() < 10 || !bytes.startsWith("GIF8"))
        throw EImagingError(QStringLiteral("Not a GIF file"));
    // The 6-byte signature and version come first, and the logical screen's width and height
    // follow as little-endian 16-bit values at offsets 6 and 8, which is why at least 10 bytes are
    // required. The index is ignored, so every frame reports the screen size at 8 bits per pixel.
    const auto* screen = reinterpret_cast<const uchar*>(bytes.constData() + 6);
    return TImageHeader{qFromLittleEndian<quint16>(screen), qFromLittleEndian<quint16>(screen + 2), 8};
}

// ---- TGraphicFormats

namespace {

template <typename TGraphic>
TGraphicFormats::TFactory FactoryOf()
{
    // Each call of the factory makes a new graphic, so no two readers or writers share one.
    return [] { return std::make_unique<TGraphic>(); };
}

QString ExtensionOf(const QString& fileName)
{
    return QFileInfo(fileName).suffix();
}

// The formats a stored MIME type stands for.
QStringList FormatsOfMimeType(const QString& mimeType)
{
    static const QHash<QString, QStringList> formats{
        {QStringLiteral("image/tiff"), {QStringLiteral("TIF")}},
        {QStringLiteral("image/jpeg"), {QStringLiteral("JPG")}},
        {QStringLiteral("image/png"), {QStringLiteral("PNG")}},
        {QStringLiteral("image/gif"), {QStringLiteral("GIF")}},
        {QStringLiteral("image/bmp"), {QStringLiteral("BMP")}},
        {QStringLiteral("image/x-ms-bmp"), {QStringLiteral("BMP")}},
        {QStringLiteral("image/jp2"), {QStringLiteral("JP2")}},
        {QStringLiteral("application/pdf"), {QStringLiteral("PDF")}},
    };
    // The lookup ignores case and surrounding spaces. An unknown or empty MIME type gives an empty
    // list, which adds nothing to the claimed formats.
    return formats.value(mimeType.trimmed().toLower());
}

EImagingError UnsupportedFormat(const QString& extension)
{
    return EImagingError(QStringLiteral("Graphic files of %1 format are not supported or not registered").arg(extension));
}

} // namespace

TGraphicFormats& TGraphicFormats::Instance()
{
    // The lambda runs once, on the first call. TIF and TIFF, and JPG and JPEG, share a class and a
    // description, which DialogFilter groups into one filter.
    static TGraphicFormats formats = [] {
        TGraphicFormats kit;
        kit.RegisterFileFormat(QStringLiteral("TIF"), QStringLiteral("Tagged Image File Format"), FactoryOf<TTiffGraphic>());
        kit.RegisterFileFormat(QStringLiteral("TIFF"), QStringLiteral("Tagged Image File Format"), FactoryOf<TTiffGraphic>());
        kit.RegisterFileFormat(QStringLiteral("JPG"), QStringLiteral("JPEG Image File"), FactoryOf<TJpegGraphic>());
        kit.RegisterFileFormat(QStringLiteral("JPEG"), QStringLiteral("JPEG Image File"), FactoryOf<TJpegGraphic>());
        kit.RegisterFileFormat(QStringLiteral("JP2"), QStringLiteral("JPEG 2000"), FactoryOf<TJp2Graphic>());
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
    // Registering an extension again removes the older entry and appends the new one at the end.
    const QString key = extension.toUpper();
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(), [&](const TEntry& e) { return e.Extension == key; }),
                  m_entries.end());
    m_entries.push_back({key, description, std::move(factory)});
}

const TGraphicFormats::TEntry* TGraphicFormats::Find(const QString& extension) const
{
    const QString key = extension.toUpper();
    // The search is linear over the stored upper-case keys, so "tif" and "Tif" both find TIF.
    for (const TEntry& entry : m_entries)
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
    QStringList masks;
    // Each extension with the same description becomes a mask, so TIF gives "Tagged Image File
    // Format (*.tif *.tiff)".
    for (const TEntry& other : m_entries)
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

QStringList TGraphicFormats::AdmittedFormats(const TImageSource& source) const
{
    // Example: for "scan.tiff" with hint "jpg" and MIME "image/tiff", the claimed list is JPG,
    // TIFF, TIF, and all three are admitted in that order. An empty hint stays empty, is not
    // registered, and is skipped.
    const QString named = ExtensionOf(source.FileName).toUpper();
    QStringList claimed{source.FormatHint.toUpper(), named};
    claimed += FormatsOfMimeType(source.MimeType);
    // If the file's own extension does not map to an ICO class, every key whose class reads ICO is
    // dropped, wherever that key came from.
    const bool namedIcon = IsRegistered(named) && CreateForExtension(named)->FormatName() == QLatin1String("ICO");
    QStringList admitted;
    for (const QString& key : claimed) {
        if (!IsRegistered(key) || admitted.contains(key))
            continue;
        // Icons are sniffed only when the name says so: their loader trusts what it reads.
        if (!namedIcon && CreateForExtension(key)->FormatName() == QLatin1String("ICO"))
            continue;
        admitted << key;
    }
    return admitted;
}

TImageReadJob TGraphicFormats::JobFor(const TImageSource& source, int index) const
{
    // The job copies Limits as they are now, and it keeps only the bare file name, without its
    // directory, for messages.
    TImageReadJob job {AdmittedFormats(source), index, Limits, QFileInfo(source.FileName).fileName(),
                       source.RenderDotsPerInch};
    if (job.Formats.isEmpty())
        throw UnsupportedFormat(source.FormatHint.isEmpty() ? ExtensionOf(source.FileName) : source.FormatHint);
    return job;
}

int TGraphicFormats::ImageCount(const QByteArray& bytes, const TImageSource& source) const
{
    return TImageDecoder::Instance().Count(bytes, JobFor(source, 0));
}

std::unique_ptr<TDibGraphic> TGraphicFormats::Load(const QByteArray& bytes, const TImageSource& source, int index) const
{
    return TImageDecoder::Instance().Read(*this, bytes, JobFor(source, index)).Graphic;
}

void TGraphicFormats::LoadPages(const QByteArray& bytes, const TImageSource& source, const TPageTaker& take) const
{
    TImageDecoder& decoder = TImageDecoder::Instance();
    TImageReadJob job = JobFor(source, 0);
    // The bytes are copied once into a shared area, and the count and every trip read from that
    // copy. Each trip asks for at most PagesPerTrip pages from job.Index, so 40 pages are read as
    // 16, 16 and 8.
    const TSharedArea file = TImageDecoder::SharedCopy(bytes, job);
    const int count = decoder.Count(file, job);
    while (job.Index < count) {
        const int asked = std::min(count - job.Index, PagesPerTrip);
        std::vector<TLoadedPage> pages;
        try {
            pages = decoder.ReadPages(*this, file, job, asked);
        } catch (const EImageRefused&) {
            // A page among them ended the decoder or kept it too long: each is read alone
            // so that only that one is left out.
            pages = LoadPagesOneByOne(file, job, asked);
        }
        // job.Index moves forward only as pages are handed to take, so the next trip starts after
        // the last page taken. A false from take leaves the rest unread.
        for (TLoadedPage& page : pages)
            if (!take(job.Index++, count, std::move(page)))
                return;
    }
}

// job is taken by value, so the caller's index does not move. Each page is read alone, and a
// refused page is kept as a null graphic with its reason, which keeps the pages in index order.
std::vector<TLoadedPage> TGraphicFormats::LoadPagesOneByOne(const TSharedArea& file, TImageReadJob job, int count) const
{
    std::vector<TLoadedPage> pages;
    for (const int last = job.Index + count; job.Index < last; ++job.Index) {
        try {
            pages.push_back({TImageDecoder::Instance().Read(*this, file, job).Graphic});
        } catch (const EImageRefused& refused) {
            pages.push_back({nullptr, refused.Reason});
        }
    }
    return pages;
}

int TGraphicFormats::CheckImages(const TSharedArea& bytes, const TImageSource& source) const
{
    return TImageDecoder::Instance().Check(bytes, JobFor(source, 0));
}

QByteArray TGraphicFormats::ReadRegisteredFile(const QString& fileName) const
{
    // The extension is checked before the file is opened, so an unknown format raises the
    // unsupported-format error rather than a read error.
    if (!IsFileFormatRegistered(fileName))
        throw UnsupportedFormat(ExtensionOf(fileName));
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EImagingError(file.errorString());
    return file.readAll();
}

int TGraphicFormats::FileImageCount(const QString& fileName) const
{
    // The source carries only the file name, with no MIME type or hint, so only the extension's
    // format is admitted.
    return ImageCount(ReadRegisteredFile(fileName), {fileName, {}, {}});
}

std::unique_ptr<TDibGraphic> TGraphicFormats::LoadFile(const QString& fileName, int index) const
{
    return Load(ReadRegisteredFile(fileName), {fileName, {}, {}}, index);
}

std::vector<std::unique_ptr<TDibGraphic>> TGraphicFormats::LoadAllFromFile(const QString& fileName) const
{
    const QByteArray bytes = ReadRegisteredFile(fileName);
    const TImageSource source{fileName, {}, {}};
    // The file is read once, but each Load sends the decoder a separate job for a single index.
    const int count = ImageCount(bytes, source);
    std::vector<std::unique_ptr<TDibGraphic>> images;
    for (int index = 0; index < count; ++index)
        images.push_back(Load(bytes, source, index));
    return images;
}

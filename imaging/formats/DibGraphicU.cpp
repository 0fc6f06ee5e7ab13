/*
 * Implements the base image over a FreeImage bitmap: reading, header probing, encoding and
 * conversion to and from QImage. The file format comes from the virtual FreeImageFormat, which the
 * base leaves unknown. Failures raise EImagingError with FreeImage's last message when one was
 * reported, so each reading call first clears that message with TakeFreeImageMessage. Two page
 * readers hand out pages one at a time. One reloads the bytes for each page. The other keeps a
 * headers handle and a pixels handle open for the file's whole life.
 */
#include "imaging/formats/DibGraphicU.h"

#include "imaging/ImagingErrorU.h"

#include <QBuffer>
#include <QIODevice>

namespace {

QString FailureText(const QString& fallback)
{
    const QString message = TakeFreeImageMessage();
    return message.isEmpty() ? fallback : message;
}

} // namespace

qint64 TImageHeader::PixelBytes() const
{
    // Width 10 at 1 bpp gives (10+31)/32*4 = 4 bytes a row, and width 100 at 24 bpp gives
    // (2400+31)/32*4 = 300 bytes; the row size is then multiplied by the height. The qint64 keeps
    // width times depth from overflowing int.
    const qint64 rowBytes = (qint64(Width) * BitsPerPixel + 31) / 32 * 4;
    return rowBytes * Height;
}

TDibGraphic::TDibGraphic()
{
    // Every constructor comes through here, the copy constructor by delegation, so FreeImage's
    // handlers are in place before any object reads.
    EnsureFreeImageReady();
}

TDibGraphic::TDibGraphic(const TDibGraphic& other) : TDibGraphic()
{
    Assign(other);
}

TDibGraphic& TDibGraphic::operator=(const TDibGraphic& other)
{
    Assign(other);
    return *this;
}

TDibGraphic::~TDibGraphic() = default;

int TDibGraphic::Width() const
{
    // An empty graphic reports 0 for its size, depth and resolution alike.
    return m_dib ? int(FreeImage_GetWidth(m_dib.get())) : 0;
}

int TDibGraphic::Height() const
{
    return m_dib ? int(FreeImage_GetHeight(m_dib.get())) : 0;
}

int TDibGraphic::BitsPerPixel() const
{
    return m_dib ? int(FreeImage_GetBPP(m_dib.get())) : 0;
}

double TDibGraphic::XDotsPerInch() const
{
    // FreeImage keeps dots per meter; the value is rounded to whole dots per inch.
    return m_dib ? DotsPerInch(FreeImage_GetDotsPerMeterX(m_dib.get())) : 0;
}

double TDibGraphic::YDotsPerInch() const
{
    return m_dib ? DotsPerInch(FreeImage_GetDotsPerMeterY(m_dib.get())) : 0;
}

void TDibGraphic::SetResolution(double xDotsPerInch, double yDotsPerInch)
{
    if (!m_dib)
        return;
    FreeImage_SetDotsPerMeterX(m_dib.get(), DotsPerMeter(xDotsPerInch));
    FreeImage_SetDotsPerMeterY(m_dib.get(), DotsPerMeter(yDotsPerInch));
}

void TDibGraphic::AdoptBitmap(TBitmapPtr bitmap)
{
    m_dib = std::move(bitmap);
}

void TDibGraphic::Assign(const TDibGraphic& other)
{
    if (&other == this)
        return;
    // FreeImage_Clone gives the copy its own pixels, so two objects never share a bitmap. An empty
    // source empties this object.
    m_dib.reset(other.m_dib ? FreeImage_Clone(other.m_dib.get()) : nullptr);
}

void TDibGraphic::AssignImage(const QImage& image)
{
    m_dib = ImageToBitmap(image);
}

QImage TDibGraphic::ToImage() const
{
    return BitmapToImage(m_dib.get());
}

void TDibGraphic::Clear()
{
    m_dib.reset();
}

bool TDibGraphic::CanRead(const QByteArray& bytes) const
{
    // The base class, whose format is FIF_UNKNOWN, reads nothing, and empty bytes are never
    // validated.
    if (FreeImageFormat() == FIF_UNKNOWN || bytes.isEmpty())
        return false;
    TFreeImageMemory memory(bytes);
    return FreeImage_ValidateFromMemory(FreeImageFormat(), memory.Handle());
}

int TDibGraphic::ImageCount(const QByteArray& bytes) const
{
    // A format that cannot read reports 0 images rather than 1.
    if (!FreeImage_FIFSupportsReading(FreeImageFormat()))
        return 0;
    TFreeImageMemory memory(bytes);
    FIMULTIBITMAP* pages = FreeImage_LoadMultiBitmapFromMemory(FreeImageFormat(), memory.Handle());
    if (!pages)
        return 1;  // formats without pages hold one image
    const int count = FreeImage_GetPageCount(pages);
    FreeImage_CloseMultiBitmap(pages);
    return count;
}

void TDibGraphic::LoadFromBytes(const QByteArray& bytes, int index)
{
    // Clears any earlier message so that a failure text belongs to this load alone.
    TakeFreeImageMessage();
    TFreeImageMemory memory(bytes);
    TBitmapPtr loaded;
    // Index 0 loads as a single image, which is how single-image formats are read. Other indexes
    // go through the multi-page interface, and the locked page is cloned because it belongs to the
    // multi-bitmap closed below.
    if (index == 0) {
        loaded.reset(FreeImage_LoadFromMemory(FreeImageFormat(), memory.Handle()));
    } else if (FIMULTIBITMAP* pages = FreeImage_LoadMultiBitmapFromMemory(FreeImageFormat(), memory.Handle())) {
        if (FIBITMAP* page = FreeImage_LockPage(pages, index)) {
            loaded.reset(FreeImage_Clone(page));
            FreeImage_UnlockPage(pages, page, FALSE);
        }
        FreeImage_CloseMultiBitmap(pages);
    }
    // Index 2 of a file with no FreeImage message reads "Unable to read image 3 of a … file".
    if (!loaded)
        throw EImagingError(FailureText(QStringLiteral("Unable to read image %1 of a %2 file").arg(index + 1).arg(FormatName())));
    m_dib = std::move(loaded);
}

std::optional<TImageHeader> TDibGraphic::ReadHeader(const QByteArray& bytes, int index) const
{
    // Returning nullopt means the format cannot tell without decoding, which differs from the
    // throw for bytes with no readable header.
    if (!FreeImage_FIFSupportsNoPixels(FreeImageFormat()))
        return std::nullopt;
    TakeFreeImageMessage();
    TFreeImageMemory memory(bytes);
    auto headerOf = [](FIBITMAP* dib) {
        return TImageHeader{int(FreeImage_GetWidth(dib)), int(FreeImage_GetHeight(dib)), int(FreeImage_GetBPP(dib))};
    };
    std::optional<TImageHeader> header;
    if (index == 0) {
        // FIF_LOAD_NOPIXELS reads the header alone; TBitmapPtr unloads the result at the end of
        // the if.
        if (const TBitmapPtr dib{FreeImage_LoadFromMemory(FreeImageFormat(), memory.Handle(), FIF_LOAD_NOPIXELS)})
            header = headerOf(dib.get());
    } else if (FIMULTIBITMAP* pages = FreeImage_LoadMultiBitmapFromMemory(FreeImageFormat(), memory.Handle(), FIF_LOAD_NOPIXELS)) {
        if (FIBITMAP* page = FreeImage_LockPage(pages, index)) {
            header = headerOf(page);
            FreeImage_UnlockPage(pages, page, FALSE);
        }
        FreeImage_CloseMultiBitmap(pages);
    }
    if (!header)
        throw EImagingError(FailureText(QStringLiteral("Unable to read the header of image %1 of a %2 file").arg(index + 1).arg(FormatName())));
    return header;
}

namespace {

// Each image read as a single read of the bytes would read it.
class TDibPagesAgain : public TDibPages {
public:
    TDibPagesAgain(const TDibGraphic& reader, const QByteArray& bytes) : m_reader(reader), m_bytes(bytes) {}
    std::optional<TImageHeader> ReadHeader(int index) override { return m_reader.ReadHeader(m_bytes, index); }
    void Load(TDibGraphic& into, int index) override { into.LoadFromBytes(m_bytes, index); }

private:
    const TDibGraphic& m_reader;
    const QByteArray m_bytes;
};

// Headers come from a handle that decodes no pixels, pages from another: a header is
// checked before its pixels are decoded.
class TFreeImagePages : public TDibPages {
public:
    // The memories are declared before the handles, so they are built first; the handles'
    // initialisers depend on that.
    TFreeImagePages(FREE_IMAGE_FORMAT format, const QByteArray& bytes)
        : m_headerMemory(bytes), m_pixelMemory(bytes),
          m_headers(FreeImage_LoadMultiBitmapFromMemory(format, m_headerMemory.Handle(), FIF_LOAD_NOPIXELS)),
          m_pixels(FreeImage_LoadMultiBitmapFromMemory(format, m_pixelMemory.Handle()))
    {
    }
    // Either handle may be null when opening failed. ReadHeader and Load then throw, and only
    // opened handles are closed.
    ~TFreeImagePages() override
    {
        for (FIMULTIBITMAP* file : {m_headers, m_pixels})
            if (file)
                FreeImage_CloseMultiBitmap(file);
    }

    std::optional<TImageHeader> ReadHeader(int index) override
    {
        TakeFreeImageMessage();
        FIBITMAP* page = m_headers ? FreeImage_LockPage(m_headers, index) : nullptr;
        if (!page)
            throw EImagingError(FailureText(QStringLiteral("Unable to read the header of image %1 of a multi-page file").arg(index + 1)));
        const TImageHeader header{int(FreeImage_GetWidth(page)), int(FreeImage_GetHeight(page)), int(FreeImage_GetBPP(page))};
        FreeImage_UnlockPage(m_headers, page, FALSE);
        return header;
    }

    void Load(TDibGraphic& into, int index) override
    {
        TakeFreeImageMessage();
        FIBITMAP* page = m_pixels ? FreeImage_LockPage(m_pixels, index) : nullptr;
        // Cloning before the unlock gives a bitmap that outlives the multi-bitmap; unlocking with
        // FALSE leaves the file's page unchanged.
        TBitmapPtr loaded(page ? FreeImage_Clone(page) : nullptr);
        if (page)
            FreeImage_UnlockPage(m_pixels, page, FALSE);
        if (!loaded)
            throw EImagingError(FailureText(QStringLiteral("Unable to read image %1 of a multi-page file").arg(index + 1)));
        into.AdoptBitmap(std::move(loaded));
    }

private:
    TFreeImageMemory m_headerMemory;  // one each: a handle keeps its own place in the bytes
    TFreeImageMemory m_pixelMemory;
    FIMULTIBITMAP* m_headers;
    FIMULTIBITMAP* m_pixels;
};

} // namespace

std::unique_ptr<TDibPages> OpenFreeImagePages(FREE_IMAGE_FORMAT format, const QByteArray& bytes)
{
    return std::make_unique<TFreeImagePages>(format, bytes);
}

std::unique_ptr<TDibPages> TDibGraphic::OpenPages(const QByteArray& bytes) const
{
    return std::make_unique<TDibPagesAgain>(*this, bytes);
}

QByteArray TDibGraphic::EncodeToBytes() const
{
    if (!m_dib)
        throw EImagingError(QStringLiteral("There is no image to save"));
    TakeFreeImageMessage();
    const TBitmapPtr converted = BitmapForSaving();
    TFreeImageMemory memory;
    // A subclass's converted bitmap is saved when it gives one, and the image itself otherwise;
    // converted stays alive until the save ends.
    if (!FreeImage_SaveToMemory(FreeImageFormat(), converted ? converted.get() : m_dib.get(), memory.Handle(), SaveFlags()))
        throw EImagingError(FailureText(QStringLiteral("Unable to write the image as %1").arg(FormatName())));
    return memory.Bytes();
}

void TDibGraphic::WriteAll(QIODevice& stream, const QByteArray& bytes) const
{
    // A short write fails the same way as an error.
    if (stream.write(bytes) != bytes.size())
        throw EImagingError(stream.errorString());
}

void TDibGraphic::SaveToStream(QIODevice& stream)
{
    WriteAll(stream, EncodeToBytes());
}

void TDibGraphic::AppendToStream(QIODevice&)
{
    // Multi-page formats override this; the base holds one image only.
    throw EImagingError(QStringLiteral("%1 files hold one image only").arg(FormatName()));
}

QByteArray TDibGraphic::SaveToBytes()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The buffer writes straight into bytes, so they hold the encoded image once SaveToStream
    // returns.
    buffer.open(QIODevice::WriteOnly);
    SaveToStream(buffer);
    return bytes;
}

QString TDibGraphic::FormatName() const
{
    return QStringLiteral("DIB");
}

std::unique_ptr<TDibGraphic> TDibGraphic::Clone() const
{
    return std::make_unique<TDibGraphic>(*this);
}

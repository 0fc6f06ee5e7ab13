#pragma once
// One image of the kit (a FreeImage bitmap with its resolution), the base of every format.

#include "imaging/formats/FreeImageSupportU.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <memory>
#include <optional>

class QIODevice;

// What the header of one image tells before any pixel is decoded.
struct TImageHeader {
    int Width = 0;
    int Height = 0;
    int BitsPerPixel = 0;
    qint64 PixelBytes() const;  // the decoded bitmap's size, rows padded to 32 bits
};

class TDibGraphic;

// A file's images read one after another.  The bytes stay the caller's and outlive this.
class TDibPages {
public:
    virtual ~TDibPages() = default;
    // As TDibGraphic::ReadHeader and LoadFromBytes for that image.
    virtual std::optional<TImageHeader> ReadHeader(int index) = 0;
    virtual void Load(TDibGraphic& into, int index) = 0;
};

// A multi-page FreeImage file opened once for all its pages (reopening it for each page
// costs more than decoding a Group 4 page).
std::unique_ptr<TDibPages> OpenFreeImagePages(FREE_IMAGE_FORMAT format, const QByteArray& bytes);

// One image of the imaging kit: the pixels (a FreeImage bitmap) with their
// resolution.  The class of an object names the file format it reads and
// writes; the base class reads and writes nothing itself.
class TDibGraphic {
public:
    TDibGraphic();
    TDibGraphic(const TDibGraphic& other);
    TDibGraphic& operator=(const TDibGraphic& other);
    // A page moves without copying its pixels (a colour A4 page at 300 dpi is 26 MB).
    TDibGraphic(TDibGraphic&& other) noexcept = default;
    TDibGraphic& operator=(TDibGraphic&& other) noexcept = default;
    virtual ~TDibGraphic();

    bool IsEmpty() const { return !m_dib; }
    int Width() const;
    int Height() const;
    int BitsPerPixel() const;
    double XDotsPerInch() const;  // 0 when the image records none
    double YDotsPerInch() const;
    void SetResolution(double xDotsPerInch, double yDotsPerInch);

    FIBITMAP* Bitmap() const { return m_dib.get(); }
    void AdoptBitmap(TBitmapPtr bitmap);
    void Assign(const TDibGraphic& other);  // pixels and resolution; the class stays
    void AssignImage(const QImage& image);
    QImage ToImage() const;
    void Clear();

    // Reading: how many images the bytes hold, and one of them.
    virtual bool CanRead(const QByteArray& bytes) const;
    virtual int ImageCount(const QByteArray& bytes) const;
    virtual void LoadFromBytes(const QByteArray& bytes, int index = 0);
    // The size of one image without decoding it; empty when the format cannot tell
    // without decoding.  Bytes that have no readable header raise EImagingError.
    virtual std::optional<TImageHeader> ReadHeader(const QByteArray& bytes, int index = 0) const;
    // The images of the bytes for reading in turn; the base class reads the bytes afresh for each.
    virtual std::unique_ptr<TDibPages> OpenPages(const QByteArray& bytes) const;

    // Writing: the image alone (the first page), then further pages where the format has pages.
    virtual void SaveToStream(QIODevice& stream);
    virtual void AppendToStream(QIODevice& stream);
    QByteArray SaveToBytes();

    virtual QString FormatName() const;
    virtual std::unique_ptr<TDibGraphic> Clone() const;

protected:
    virtual FREE_IMAGE_FORMAT FreeImageFormat() const { return FIF_UNKNOWN; }
    virtual int SaveFlags() const { return 0; }
    // The bitmap as the format can store it; null means the image itself.
    virtual TBitmapPtr BitmapForSaving() const { return nullptr; }
    QByteArray EncodeToBytes() const;
    void WriteAll(QIODevice& stream, const QByteArray& bytes) const;

private:
    TBitmapPtr m_dib;
};

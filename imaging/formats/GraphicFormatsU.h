#pragma once
// The file formats the kit reads and writes, and the registry that picks one for a file.

#include "imaging/formats/DibGraphicU.h"
#include "imaging/formats/ImageReaderU.h"

#include <functional>
#include <vector>

// The graphic classes of the file formats FreeImage reads and writes.

enum class TTiffCompression { Default, None, PackBits, CcittGroup4, Jpeg, Lzw, Deflate };

class TTiffGraphic : public TDibGraphic {
public:
    TTiffCompression Compression = TTiffCompression::Default;

    // The archive's rule: Group 4 for black and white, JPEG for true colour, PackBits otherwise.
    static TTiffCompression CompressionFor(int bitsPerPixel);

    void AppendToStream(QIODevice& stream) override;
    QString FormatName() const override { return QStringLiteral("TIFF"); }
    std::unique_ptr<TDibGraphic> Clone() const override { return std::make_unique<TTiffGraphic>(*this); }

protected:
    FREE_IMAGE_FORMAT FreeImageFormat() const override { return FIF_TIFF; }
    std::unique_ptr<TDibPages> OpenPages(const QByteArray& bytes) const override { return OpenFreeImagePages(FIF_TIFF, bytes); }
    int SaveFlags() const override;
};

class TJpegGraphic : public TDibGraphic {
public:
    int Quality = 75;

    QString FormatName() const override { return QStringLiteral("JPEG"); }
    std::unique_ptr<TDibGraphic> Clone() const override { return std::make_unique<TJpegGraphic>(*this); }

protected:
    FREE_IMAGE_FORMAT FreeImageFormat() const override { return FIF_JPEG; }
    int SaveFlags() const override { return Quality; }
    TBitmapPtr BitmapForSaving() const override;  // JPEG holds grey or true colour only
};

class TPngGraphic : public TDibGraphic {
public:
    bool Interlaced = false;

    QString FormatName() const override { return QStringLiteral("PNG"); }
    std::unique_ptr<TDibGraphic> Clone() const override { return std::make_unique<TPngGraphic>(*this); }

protected:
    FREE_IMAGE_FORMAT FreeImageFormat() const override { return FIF_PNG; }
    int SaveFlags() const override { return Interlaced ? PNG_INTERLACED : PNG_DEFAULT; }
};

class TBitmapGraphic : public TDibGraphic {
public:
    QString FormatName() const override { return QStringLiteral("BMP"); }
    std::unique_ptr<TDibGraphic> Clone() const override { return std::make_unique<TBitmapGraphic>(*this); }

protected:
    FREE_IMAGE_FORMAT FreeImageFormat() const override { return FIF_BMP; }
};

class TGifGraphic : public TDibGraphic {
public:
    QString FormatName() const override { return QStringLiteral("GIF"); }
    std::unique_ptr<TDibGraphic> Clone() const override { return std::make_unique<TGifGraphic>(*this); }
    std::optional<TImageHeader> ReadHeader(const QByteArray& bytes, int index = 0) const override;

protected:
    FREE_IMAGE_FORMAT FreeImageFormat() const override { return FIF_GIF; }
    TBitmapPtr BitmapForSaving() const override;  // GIF holds palette images only
};

class TJp2Graphic : public TDibGraphic {
public:
    QString FormatName() const override { return QStringLiteral("JP2"); }
    std::unique_ptr<TDibGraphic> Clone() const override { return std::make_unique<TJp2Graphic>(*this); }

protected:
    FREE_IMAGE_FORMAT FreeImageFormat() const override { return FIF_JP2; }
};

class TIconGraphic : public TDibGraphic {
public:
    QString FormatName() const override { return QStringLiteral("ICO"); }
    std::unique_ptr<TDibGraphic> Clone() const override { return std::make_unique<TIconGraphic>(*this); }

protected:
    FREE_IMAGE_FORMAT FreeImageFormat() const override { return FIF_ICO; }
};

// The archive's writer settings, for OnBeforeSave: TIFF compression by pixel format, PNG interlaced.
void ApplyArchiveSaveOptions(TDibGraphic& writer);

// What is known of a file besides its bytes.  Its name (shown in messages) and its
// stored MIME type admit the formats its content may be read as; the hint is tried first.
struct TImageSource {
    QString FileName;
    QString MimeType;
    QString FormatHint;  // an extension; the editor reads archive pages as "JPG"
    int RenderDotsPerInch = 0; // pages that are drawn (PDF) are drawn at this resolution; 0: the format's own
};

// Which graphic class stands for which file extension.
class TSharedArea;

class TGraphicFormats {
public:
    using TFactory = std::function<std::unique_ptr<TDibGraphic>()>;

    static TGraphicFormats& Instance();  // holds the kit's own formats

    void RegisterFileFormat(const QString& extension, const QString& description, TFactory factory);
    bool IsRegistered(const QString& extension) const;
    bool IsFileFormatRegistered(const QString& fileName) const;
    QString DialogFilter(const QString& extension) const;  // "Description (*.ext)"

    // The graphic that reads and writes files of that extension or name; unknown ones raise
    // "Graphic files of %s format are not supported or not registered".
    std::unique_ptr<TDibGraphic> CreateForExtension(const QString& extension) const;
    std::unique_ptr<TDibGraphic> CreateForFileName(const QString& fileName) const;

    // The formats a file's content may be read as, in the order they are tried: the hint,
    // the name's extension, the stored MIME type.  An icon only when the name says so:
    // sniffing never wanders into formats the file does not claim.
    QStringList AdmittedFormats(const TImageSource& source) const;

    // Reading a file from outside the program: among its admitted formats, after a
    // header check against Limits.  Damaged or oversized content raises EImageRefused
    // naming the file; a name of no registered format raises the unsupported-format error.
    int ImageCount(const QByteArray& bytes, const TImageSource& source) const;
    std::unique_ptr<TDibGraphic> Load(const QByteArray& bytes, const TImageSource& source, int index = 0) const;
    // The file's pages one after another, the bytes handed to the decoder process once and
    // several pages read on each trip there: `take`(index, count, page) gets each in order and
    // stops them with false.  A page that does not decode comes with its refusal and the rest
    // go on; a file that cannot be read at all raises as ImageCount does.
    using TPageTaker = std::function<bool(int index, int count, TLoadedPage page)>;
    void LoadPages(const QByteArray& bytes, const TImageSource& source, const TPageTaker& take) const;
    // Every page decoded and let go, as an import checks a file before storing it: its page count.
    int CheckImages(const TSharedArea& bytes, const TImageSource& source) const;
    int FileImageCount(const QString& fileName) const;
    std::unique_ptr<TDibGraphic> LoadFile(const QString& fileName, int index = 0) const;
    std::vector<std::unique_ptr<TDibGraphic>> LoadAllFromFile(const QString& fileName) const;

    TImageLimits Limits;  // a setting of the program

private:
    struct TEntry {
        QString Extension;  // upper case, without the dot
        QString Description;
        TFactory Factory;
    };
    const TEntry* Find(const QString& extension) const;
    QByteArray ReadRegisteredFile(const QString& fileName) const;
    TImageReadJob JobFor(const TImageSource& source, int index) const;
    std::vector<TLoadedPage> LoadPagesOneByOne(const TSharedArea& file, TImageReadJob job, int count) const;

    // Pages asked of the decoder per trip; few, since the pages of a trip that fails
    // are read again one by one.
    static constexpr int PagesPerTrip = 16;

    std::vector<TEntry> m_entries;
};

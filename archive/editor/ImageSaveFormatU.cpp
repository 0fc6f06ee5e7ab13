/*
 * Chooses the format a page is written in and encodes it with the archive's writer settings. Each
 * encoding goes through WriterFor, which takes a writer for the extension from TGraphicFormats,
 * copies the page into it and applies the settings. KelReplacePage rebuilds a TIFF of several
 * pages page by page, decoding each kept page from the original bytes; any other file becomes the
 * page alone.
 */
#include "archive/editor/ImageSaveFormatU.h"

#include <QBuffer>

namespace {
const TImageSaveFormat Tiff {QStringLiteral("tif"), QStringLiteral("image/tiff")};
const TImageSaveFormat Jpeg {QStringLiteral("jpg"), QStringLiteral("image/jpeg")};

bool IsTiff(const QString& extension)
{
    const QString lower = extension.toLower();
    // The comparison ignores case, so "TIF" and "Tiff" both count as TIFF.
    return lower == QLatin1String("tif") || lower == QLatin1String("tiff");
}

std::unique_ptr<TDibGraphic> WriterFor(const TDibGraphic& page, const QString& extension)
{
    std::unique_ptr<TDibGraphic> writer = TGraphicFormats::Instance().CreateForExtension(extension);
    writer->Assign(page);
    ApplyArchiveSaveOptions(*writer);
    return writer;
}
} // namespace

TImageSaveFormat KelNewPageFormat(const TDibGraphic& page)
{
    // A page of 1 bit per pixel becomes "tif" and any deeper page becomes "jpg";
    // KelSaveEditedImage then reports the extension and MIME type of the new row.
    return page.BitsPerPixel() == 1 ? Tiff : Jpeg;
}

std::optional<TImageSaveFormat> KelWritableFormat(const QString& extension)
{
    // The row keeps its own spelling of the extension; only its MIME type is named here.
    static const QList<std::pair<QStringList, QString>> writable {
        {{QStringLiteral("tif"), QStringLiteral("tiff")}, Tiff.MimeType},
        {{QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("jpe")}, Jpeg.MimeType},
        {{QStringLiteral("png")}, QStringLiteral("image/png")},
        {{QStringLiteral("bmp")}, QStringLiteral("image/bmp")},
    };
    // The extension is matched in lower case but returned as given: "JPE" yields {"JPE",
    // "image/jpeg"}.
    for (const auto& [extensions, mimeType] : writable)
        if (extensions.contains(extension.toLower()))
            return TImageSaveFormat {extension, mimeType};
    return std::nullopt;
}

QByteArray KelEncodePage(const TDibGraphic& page, const QString& extension)
{
    return WriterFor(page, extension)->SaveToBytes();
}

QByteArray KelReplacePage(const QByteArray& original, const TImageSource& source, int index, const TDibGraphic& page,
                          const QString& extension)
{
    const TGraphicFormats& formats = TGraphicFormats::Instance();
    // The pages are counted only for a TIFF with content; any other format, or empty bytes, is
    // treated as a single page and encoded anew.
    const int pages = IsTiff(extension) && !original.isEmpty() ? formats.ImageCount(original, source) : 1;
    if (pages <= 1)
        return KelEncodePage(page, extension);
    QByteArray bytes;
    QBuffer stream(&bytes);
    stream.open(QIODevice::ReadWrite);
    // For a TIFF of three pages and index 1, page 0 is decoded and saved, the edited page is
    // appended as page 1, and page 2 is decoded and appended. The first page starts the stream and
    // each later one is appended to it.
    for (int i = 0; i < pages; ++i) {
        // Pages other than the edited one come back as they were decoded; each is written
        // again with the compression its pixel format takes.
        std::unique_ptr<TDibGraphic> kept = i == index ? nullptr : formats.Load(original, source, i);
        std::unique_ptr<TDibGraphic> writer = WriterFor(kept ? *kept : page, extension);
        if (i == 0)
            writer->SaveToStream(stream);
        else
            writer->AppendToStream(stream);
    }
    return bytes;
}

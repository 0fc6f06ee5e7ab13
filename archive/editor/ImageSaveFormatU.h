#pragma once
// The formats the image editor writes a page back in, and a file's bytes with one of its pages replaced.

#include "imaging/formats/GraphicFormatsU.h"

#include <QByteArray>
#include <QString>
#include <optional>

// What a stored file is written as: its FILE_EXT and FILE_MIME.
struct TImageSaveFormat {
    QString Extension;
    QString MimeType;
    bool operator==(const TImageSaveFormat&) const = default;
};

// A page that has no file yet: Group 4 TIFF when black and white, JPEG when grey or colour.
TImageSaveFormat KelNewPageFormat(const TDibGraphic& page);

// The format a file of that extension is written back in; none for the formats the
// kit cannot write back faithfully (PDF, GIF, ICO) or does not know.
std::optional<TImageSaveFormat> KelWritableFormat(const QString& extension);

// The page encoded as the extension's format with the archive's writer settings
// (Group 4 for a 1-bit TIFF, PackBits or JPEG for other TIFF pages, PNG interlaced).
QByteArray KelEncodePage(const TDibGraphic& page, const QString& extension);

// The bytes of a file after its page `index` (from 0) became `page`.  A TIFF file of
// several pages keeps its other pages in order; any other file is the page alone.
// `original` is read as a file from outside (the decoder process), as `source` names it.
QByteArray KelReplacePage(const QByteArray& original, const TImageSource& source, int index, const TDibGraphic& page,
                          const QString& extension);

#pragma once
// Where the image editor's save goes and what it writes: an archive file row in its own format (the old
// content kept as a version first), a new file row of a document, or the disk file that was opened.

#include "archive/editor/ImageSaveFormatU.h"
#include "db/KelConnectionU.h"

#include <QVariant>

// The file the editor shows a page of, and where a save of that page goes.
struct TEditedImage {
    QVariant FileId;    // the archive file row; empty for a new image and for a disk file
    QVariant DocId;     // the document a new row belongs to
    QVariant ProjectId; // the project a new row belongs to
    QVariant FolderId;  // the row's folder (PRNT): a new row made in its place goes there too
    QString Name;       // the row's NAME, or the disk file's name: named in messages
    QString DiskFile;   // a file opened from disk: saves write it back
    QString Extension;  // the file's format (FILE_EXT, or the disk file's suffix)
    QString MimeType;
    QByteArray Original; // the file's bytes as last read or written
    int Page = 0;        // the page shown, from 0

    // Whether the file's format can hold several images (TIFF, GIF, ICO, PDF), by its content: the
    // others need not be asked how many they hold.
    bool MayHoldPages() const;
    // How the file's bytes are read: as the archive's pages are (tried as JPEG first), as its name and type say.
    TImageSource Source() const;
};

namespace KelEditorStore {
// The archive file row `fileId` with its content; false when it names no file row.
bool readArchiveFile(TKelConnection& connection, const QVariant& fileId, TEditedImage& into);
// A new image file row of the document, its content still empty: named "ملف صورة رمز " and its key,
// with the path "ضمن قاعدة البيانات".  Returns the new key.
qlonglong insertArchiveFileRow(TKelConnection& connection, const QVariant& document, const QVariant& project,
                               const QVariant& folder, const TImageSaveFormat& format);
} // namespace KelEditorStore

// The disk file `path` with its bytes, as OpenImageFile shows it.
TEditedImage KelDiskImage(const QString& path);

// Saves `page` as page `image.Page` of the edited file and brings `image` up to date (a new row's
// key and format, the bytes written).  Returns what the user must be told of where the page went
// (empty when it went where it came from).  A save that cannot be done raises EKelError, writing nothing.
QString KelSaveEditedImage(TKelConnection& connection, TEditedImage& image, const TDibGraphic& page);

// The notice of a page saved as a new file because the file's own format cannot be written back.
QString KelSavedAsNewFileNotice(const QString& extension);

/*
 * Saves an edited page to one of three places and keeps the TEditedImage in step with what was
 * written. KelSaveEditedImage chooses the place: a new file row of the image's document, the
 * archive row the page came from, or the disk file that was opened. TEditedImage records which
 * applies: FileId for a row, DiskFile for a disk file, neither for a new image. A row whose format
 * cannot be written back gets a new row in the same document, and the caller receives a notice to
 * show. KelDiskImage and readArchiveFile fill the same struct when a file is opened, and Original
 * then serves as the base for the next page replacement.
 */
#include "archive/editor/EditImageSaveU.h"

#include "archive/ArchiveStoreU.h"
#include "base/KelErrorU.h"
#include "db/KelSequencesU.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace {
// The key is appended to this name, both here and in insertArchiveFileRow, so the name kept in the
// struct matches the name of the row.
const QString NewRowName = QStringLiteral("ملف صورة رمز ");

void WriteDiskFile(const QString& path, const QByteArray& bytes)
{
    // The file is replaced whole or not at all: a failed write leaves the old picture.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw EKelError(QStringLiteral("تعذر حفظ الصورة في الملف %1: %2").arg(path, file.errorString()));
}

// Both steps sit in one transaction that is committed only after both have run: the old content is
// copied to the versions before the new bytes overwrite it.
void ReplaceRowContent(TKelConnection& connection, const QVariant& file, const QByteArray& bytes)
{
    TKelTransaction transaction(connection);
    KelArchiveStore::copyFileToVersions(connection, file);
    KelArchiveStore::setFileContent(connection, file, bytes);
    transaction.commit();
}

// A new file row of the image's document, with the page as its whole content.
void InsertNewRow(TKelConnection& connection, TEditedImage& image, const TDibGraphic& page)
{
    // The check runs before anything is encoded or written: without a document and a project there
    // is no row to insert into.
    if (image.DocId.toString().isEmpty() || image.ProjectId.toString().isEmpty())
        throw EKelError(QStringLiteral("لا يمكن حفظ الصورة: لا يوجد مستند تحفظ فيه"));
    // The page is encoded before the transaction opens, and the image's fields change only after
    // commit, so an insert that throws leaves the struct describing the old file.
    const TImageSaveFormat format = KelNewPageFormat(page);
    const QByteArray bytes = KelEncodePage(page, format.Extension);
    TKelTransaction transaction(connection);
    const qlonglong key =
        KelEditorStore::insertArchiveFileRow(connection, image.DocId, image.ProjectId, image.FolderId, format);
    KelArchiveStore::setFileContent(connection, key, bytes);
    transaction.commit();
    image.FileId = key;
    image.Name = NewRowName + QString::number(key);
    image.Extension = format.Extension;
    image.MimeType = format.MimeType;
    image.Original = bytes;
    // The new row holds only this page, so the page shown becomes the first one.
    image.Page = 0;
}
} // namespace

// Only the leading bytes of Original are compared with the signatures of the formats the header
// lists. Content shorter than a signature matches none of them.
bool TEditedImage::MayHoldPages() const
{
    static const QList<QByteArray> signatures {QByteArrayLiteral("II*\0"), QByteArrayLiteral("MM\0*"),
                                               QByteArrayLiteral("GIF8"), QByteArrayLiteral("%PDF"),
                                               QByteArrayLiteral("\0\0\1\0")};
    return std::any_of(signatures.begin(), signatures.end(),
                       [this](const QByteArray& start) { return Original.startsWith(start); });
}

TImageSource TEditedImage::Source() const
{
    // An archive row has no path, so its name is built from NAME and FILE_EXT: the row "a" with
    // extension "tif" reads as "a.tif" with the format hint "JPG". A disk file passes its path and
    // its own suffix instead.
    const QString fileName = DiskFile.isEmpty() ? Name + QLatin1Char('.') + Extension : DiskFile;
    return {fileName, MimeType, DiskFile.isEmpty() ? QStringLiteral("JPG") : Extension};
}

namespace KelEditorStore {
bool readArchiveFile(TKelConnection& connection, const QVariant& fileId, TEditedImage& into)
{
    // Columns are read by position, so their order must follow the editor.file_row query. DiskFile
    // is cleared so that a later save goes to the row and not to a file opened earlier.
    QSqlQuery row = connection.run(QStringLiteral("editor.file_row"), {{QStringLiteral("file"), fileId}});
    if (!row.next())
        return false;
    into.FileId = row.value(0);
    into.ProjectId = row.value(1);
    into.DocId = row.value(2);
    into.FolderId = row.value(3);
    into.Name = row.value(4).toString();
    into.Extension = row.value(5).toString();
    into.MimeType = row.value(6).toString();
    into.Original = row.value(7).toByteArray();
    into.DiskFile.clear();
    into.Page = 0;
    return true;
}

qlonglong insertArchiveFileRow(TKelConnection& connection, const QVariant& document, const QVariant& project,
                               const QVariant& folder, const TImageSaveFormat& format)
{
    const qlonglong key = KelNextKey(connection);
    connection.run(QStringLiteral("editor.insert_file_row"),
                   {{QStringLiteral("id"), key},
                    {QStringLiteral("project"), project},
                    {QStringLiteral("document"), document},
                    {QStringLiteral("name"), NewRowName + QString::number(key)},
                    {QStringLiteral("path"), KelArchiveStore::InDatabasePath},
                    {QStringLiteral("folder"), folder},
                    {QStringLiteral("mime"), format.MimeType},
                    {QStringLiteral("ext"), format.Extension}});
    return key;
}
} // namespace KelEditorStore

// FileId stays empty, so KelSaveEditedImage treats the result as a disk file and writes back to
// `path`. MimeType is left empty.
TEditedImage KelDiskImage(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EKelError(QStringLiteral("تعذرت قراءة الملف %1: %2").arg(path, file.errorString()));
    TEditedImage image;
    image.DiskFile = path;
    image.Name = QFileInfo(path).fileName();
    image.Extension = QFileInfo(path).suffix();
    image.Original = file.readAll();
    return image;
}

QString KelSavedAsNewFileNotice(const QString& extension)
{
    return QStringLiteral("لا يمكن حفظ الصورة بصيغة الملف الأصلية (%1)، لذلك حفظت في ملف جديد ضمن المستند نفسه")
        .arg(extension.toUpper());
}

QString KelSaveEditedImage(TKelConnection& connection, TEditedImage& image, const TDibGraphic& page)
{
    // With neither a row nor a disk file, the image is new and always goes into a new row; no
    // notice is needed because it had no place of its own.
    const bool isRow = !image.FileId.toString().isEmpty();
    if (!isRow && image.DiskFile.isEmpty()) {
        InsertNewRow(connection, image, page);
        return QString();
    }
    const std::optional<TImageSaveFormat> format = KelWritableFormat(image.Extension);
    // Only a disk file is refused outright. A row in an unwritable format, such as a PDF, is kept
    // and the page goes into a new row beside it.
    if (!format && !isRow)
        throw EKelError(QStringLiteral("لا يمكن حفظ الصورة في الملف %1: صيغته %2 لا تكتب")
                            .arg(image.Name, image.Extension.toUpper()));
    if (!format) {
        // The extension is taken before InsertNewRow replaces it with "tif" or "jpg". A PDF row
        // therefore yields a notice naming PDF and not the new format.
        const QString extension = image.Extension;
        InsertNewRow(connection, image, page);
        return KelSavedAsNewFileNotice(extension);
    }
    const QByteArray bytes = KelReplacePage(image.Original, image.Source(), image.Page, page, format->Extension);
    if (isRow)
        ReplaceRowContent(connection, image.FileId, bytes);
    else
        WriteDiskFile(image.DiskFile, bytes);
    // Original now holds what was written, so a later save of another page replaces that page in
    // these bytes and keeps this one.
    image.Original = bytes;
    return QString();
}

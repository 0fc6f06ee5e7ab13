/*
 * Opens a stored file's or version's content with the desktop's program by writing it to a
 * temporary file, and replaces a file row's content with a file from disk. ReplaceContent reads
 * the whole disk file first. Then, in one transaction, it copies the current row into the
 * versions, rewrites the row's name, extension and MIME type from the disk file, and stores the
 * new bytes.
 */
#include "archive/StoredFileU.h"

#include "archive/ArchiveStoreU.h"
#include "archive/FileExtractU.h"
#include "archive/FileIntakeU.h"
#include "base/KelErrorU.h"
#include "core/KelDialogsU.h"

#include <QFile>
#include <QFileInfo>

namespace {
// The file row takes the disk file's description and lets go of its old content; the rows it changed.
int describeReplacement(TKelConnection& connection, const QVariant& file, const QString& path)
{
    // The old content was just kept as a version: its freed pages need no wiping, which would write it
    // once more.
    const TKelFreedPagesKept kept(connection);
    // Exactly one changed row is expected, and ReplaceContent treats any other count as a missing
    // file.
    return connection
        .run(QStringLiteral("files.replace_description"),
             {{QStringLiteral("file"), file},
              {QStringLiteral("name"), QFileInfo(path).fileName()},
              {QStringLiteral("ext"), KelStoredExtension(path)},
              {QStringLiteral("mime"), MimeTypeOfFile(path)}})
        .numRowsAffected();
}
} // namespace

namespace KelStoredFile {
const QString NotAnImageNotice =
    QStringLiteral("الملف لا يمثل صورة...سيتم فتحه للاستعراض فقط...\rأي تعديل تقوم به لن يحفظ في قاعدة البيانات...");
const QString CannotOpenNotice = QStringLiteral("لا يمكن فتح الملف حالياً الرجاء المحاولة لاحقاً...");
const QString FolderRefusal =
    QStringLiteral("لا يمكنك تبديل محتوى مجلد بالكامل... بل يمكن تبديل محتوى ملف واحد كل مرة");
const QString ContentStatement = QStringLiteral("files.content");
const QString VersionStatement = QStringLiteral("files.version_content");

bool OpenWithDesktop(QWidget* parent, TKelConnection& connection, const QVariant& key, const QString& statementKey,
                     const QString& name, const QString& extension)
{
    // An empty path means the content could not be written out, so the user gets CannotOpenNotice
    // and nothing is launched.
    const QString file = ExtractToTemp(connection, key, statementKey, name, extension);
    if (file.isEmpty()) {
        KelDialogs().message(parent, TKelDialogs::Kind::Information, QString(), CannotOpenNotice, QMessageBox::Ok);
        return false;
    }
    KelDesktopOpener()(QUrl::fromLocalFile(file));
    return true;
}

void ReplaceContent(TKelConnection& connection, const QVariant& file, const QString& path)
{
    QFile disk(path);
    if (!disk.open(QIODevice::ReadOnly))
        throw EKelError(QStringLiteral("تعذرت قراءة الملف %1: %2").arg(path, disk.errorString()));
    // The read happens before the transaction begins, so a file that fails to open or read throws
    // with the database untouched.
    const QByteArray bytes = disk.readAll();
    if (disk.error() != QFileDevice::NoError)
        throw EKelError(QStringLiteral("تعذرت قراءة الملف %1: %2").arg(path, disk.errorString()));
    TKelTransaction transaction(connection);
    // The copy comes before the description and content are overwritten, so the version keeps the
    // old name, type and bytes.
    KelArchiveStore::copyFileToVersions(connection, file);
    // Any count other than one throws with the transaction still uncommitted, so neither the
    // version copy nor the new description is committed.
    if (describeReplacement(connection, file, path) != 1)
        throw EKelError(QStringLiteral("لا يوجد ملف برمز %1 لتبديل محتواه").arg(file.toString()));
    KelArchiveStore::setFileContent(connection, file, bytes);
    transaction.commit();
}
} // namespace KelStoredFile

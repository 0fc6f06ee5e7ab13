#include "archive/FileIntakeU.h"

#include "archive/ArchiveKeysU.h"
#include "db/KelErrorsU.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>

QString MimeTypeOfFile(const QString& fileName)
{
    static const QMimeDatabase mimes;
    if (QFileInfo(fileName).suffix().isEmpty())
        return QStringLiteral("application/octet-stream");
    const QMimeType type = mimes.mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
    return type.isDefault() ? QStringLiteral("application/octet-stream") : type.name();
}

namespace {
qlonglong importOne(TKelConnection& connection, const QString& path, const TKelImportTarget& target)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EKelError(QStringLiteral("تعذرت قراءة الملف %1: %2").arg(path, file.errorString()));
    // The file's pages are mapped, not read: a large file is never held twice.
    const qint64 size = file.size();
    uchar* mapped = size > 0 ? file.map(0, size) : nullptr;
    const QByteArray content = mapped ? QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), size) : file.readAll();
    TKelTransaction transaction(connection);
    const qlonglong key = KelNextKey(connection);
    connection.execBinary(connection.statement(QStringLiteral("archive.insert_file")),
                          {key, target.projectId, target.documentId, QStringLiteral("رمز الملف %1").arg(key),
                           QStringLiteral("ضمن قاعدة البيانات"), content, target.folderId, MimeTypeOfFile(path),
                           QFileInfo(path).suffix()});
    transaction.commit();
    return key;
}
} // namespace

QList<qlonglong> KelImportFiles(TKelConnection& connection, const QStringList& files, const TKelImportTarget& target,
                                const std::function<bool(int done, int total)>& progress)
{
    QList<qlonglong> keys;
    QStringList failures;
    int done = 0;
    for (const QString& path : files) {
        try {
            keys << importOne(connection, path, target);
        } catch (const EKelError& error) {
            failures << error.message(); // the rest of the batch still goes in
        }
        if (progress && !progress(++done, int(files.size())))
            break;
    }
    if (!failures.isEmpty())
        throw EKelImportError(failures.join(QLatin1Char('\n')), keys);
    return keys;
}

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
    const QByteArray content = file.readAll();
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
    for (const QString& path : files) {
        keys << importOne(connection, path, target);
        if (progress && !progress(int(keys.size()), int(files.size())))
            break;
    }
    return keys;
}

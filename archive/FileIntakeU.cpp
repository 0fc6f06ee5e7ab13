#include "archive/FileIntakeU.h"

#include "archive/ArchiveKeysU.h"
#include "db/KelErrorsU.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>

#include <optional>

QString MimeTypeOfFile(const QString& fileName)
{
    static const QMimeDatabase mimes;
    if (QFileInfo(fileName).suffix().isEmpty())
        return QStringLiteral("application/octet-stream");
    const QMimeType type = mimes.mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
    return type.isDefault() ? QStringLiteral("application/octet-stream") : type.name();
}

namespace {
void importOne(TKelConnection& connection, qlonglong key, const QString& path, const TKelImportTarget& target)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EKelError(QStringLiteral("تعذرت قراءة الملف %1: %2").arg(path, file.errorString()));
    // The file's pages are mapped, not read: a large file is never held twice.
    const qint64 size = file.size();
    uchar* mapped = size > 0 ? file.map(0, size) : nullptr;
    const QByteArray content = mapped ? QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), size) : file.readAll();
    TKelSavepoint savepoint(connection);
    connection.execBinary(connection.statement(QStringLiteral("archive.insert_file")),
                          {key, target.projectId, target.documentId, QStringLiteral("رمز الملف %1").arg(key),
                           QStringLiteral("ضمن قاعدة البيانات"), content, target.folderId, MimeTypeOfFile(path),
                           QFileInfo(path).suffix()});
    savepoint.release();
}
} // namespace

QList<qlonglong> KelImportFiles(TKelConnection& connection, const QStringList& files, const TKelImportTarget& target,
                                const std::function<bool(int done, int total)>& progress)
{
    // Files are committed in batches (a commit waits for the disk); each file
    // has a savepoint of its own, so a failed file leaves nothing behind.
    constexpr int BatchFiles = 512;
    constexpr qint64 BatchBytes = 256 * 1024 * 1024;
    const QList<qlonglong> reserved = KelReserveKeys(connection, int(files.size())); // one trip for every key
    QList<qlonglong> keys;
    QStringList storedPaths; // beside keys
    qsizetype committed = 0; // keys whose batch is committed
    QStringList failures;
    std::optional<TKelTransaction> batch;
    int inBatch = 0;
    qint64 bytesInBatch = 0;
    int done = 0;
    try {
        for (const QString& path : files) {
            if (!batch)
                batch.emplace(connection);
            try {
                importOne(connection, reserved.at(done), path, target);
                keys << reserved.at(done);
                storedPaths << path;
            } catch (const EKelConnectionLost&) {
                throw;
            } catch (const EKelError& error) {
                failures << error.message(); // the rest of the batch still goes in
            }
            bytesInBatch += QFileInfo(path).size();
            ++done;
            const bool stop = progress && !progress(done, int(files.size()));
            if (stop || ++inBatch >= BatchFiles || bytesInBatch >= BatchBytes) {
                batch->commit();
                batch.reset();
                committed = keys.size();
                inBatch = 0;
                bytesInBatch = 0;
            }
            if (stop)
                break;
        }
        if (batch)
            batch->commit();
    } catch (const EKelConnectionLost& lost) {
        // The open batch went with the server's session: its files and the
        // ones not reached yet are not stored; the committed ones are.
        batch.reset();
        for (const QString& path : storedPaths.mid(committed) + files.mid(done))
            failures << QStringLiteral("لم يُخزَّن الملف %1: %2").arg(path, lost.message());
        keys = keys.mid(0, committed);
    }
    if (!failures.isEmpty())
        throw EKelImportError(failures.join(QLatin1Char('\n')), keys);
    return keys;
}

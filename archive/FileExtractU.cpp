/*
 * Writes stored content into a per-user folder under the generic cache location and hands files to
 * the desktop. ExtractToTemp reads one row, builds a time-stamped, safe name and creates the file
 * through KelWriteNewFile, which never replaces an existing file. KelRemoveOldExtracts prunes that
 * folder by modification time. KelDesktopOpener is a replaceable function object.
 */
#include "archive/FileExtractU.h"

#include "base/KelErrorU.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStandardPaths>

namespace {
constexpr int KeptDays = 7;

// Fixed, whatever the application's name is when it is asked (the start-up's cleaning comes early).
QString extractFolderPath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation))
        .filePath(QStringLiteral("vydms/temp_docs"));
}
} // namespace

QString KelSafeFileName(const QString& name)
{
    // Both separators are cut, so "a/b\c.pdf" gives "c.pdf".
    QString base = name.section(QLatin1Char('/'), -1).section(QLatin1Char('\\'), -1);
    base.remove(QChar(0));
    return base == QLatin1String("..") || base == QLatin1String(".") ? QString() : base;
}

QString KelWriteNewFile(const QString& folder, const QString& stem, const QString& extension, const QByteArray& bytes)
{
    const QString suffix = extension.isEmpty() ? QString() : QLatin1Char('.') + KelSafeFileName(extension);
    // The first try has no counter, then "-2", "-3" and so on. NewOnly fails on an existing file,
    // which moves to the next name; any other failure is raised.
    for (int counter = 1;; ++counter) {
        const QString candidate =
            QDir(folder).filePath(stem + (counter == 1 ? QString() : QStringLiteral("-%1").arg(counter)) + suffix);
        QFile file(candidate);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (file.exists())
                continue;
            throw EKelError(QStringLiteral("تعذر إنشاء الملف %1: %2").arg(candidate, file.errorString()));
        }
        // A short write is raised while the partly written file stays in the folder.
        if (file.write(bytes) != bytes.size())
            throw EKelError(QStringLiteral("تعذرت الكتابة في الملف %1: %2").arg(candidate, file.errorString()));
        return candidate;
    }
}

QString KelExtractFolder()
{
    const QString folder = extractFolderPath();
    if (!QDir().mkpath(folder))
        throw EKelError(QStringLiteral("تعذر إنشاء المجلد %1").arg(folder));
    // Stored documents are the user's alone.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return folder;
}

void KelRemoveOldExtracts()
{
    const QString folder = extractFolderPath();
    const QDateTime oldest = QDateTime::currentDateTime().addDays(-KeptDays);
    // Only plain and hidden files directly in the folder are visited; subfolders are not. A
    // missing folder yields nothing.
    QDirIterator files(folder, QDir::Files | QDir::Hidden);
    while (files.hasNext()) {
        const QFileInfo file = files.nextFileInfo();
        if (file.lastModified() < oldest)
            QFile::remove(file.filePath());
    }
}

QString ExtractToTemp(TKelConnection& connection, const QVariant& key, const QString& statementKey, const QString& name,
                      const QString& extension)
{
    QSqlQuery row = connection.run(statementKey, {{QStringLiteral("pid"), key}});
    if (!row.next())
        return QString();
    // The content is read from column 1 of the row.
    const QByteArray bytes = row.value(1).toByteArray();
    if (bytes.isEmpty())
        throw EKelError(QStringLiteral("الملف «%1» فارغ: لا يوجد ما يمكن فتحه").arg(name));
    const QString stem =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-hh-mm-ss")) + KelSafeFileName(name);
    return KelWriteNewFile(KelExtractFolder(), stem, extension, bytes);
}

TDesktopOpener& KelDesktopOpener()
{
    // The function object is built on the first call and kept. Tests assign a new one through the
    // returned reference.
    static TDesktopOpener opener = [](const QUrl& file) {
        return QDesktopServices::openUrl(file);
    };
    return opener;
}

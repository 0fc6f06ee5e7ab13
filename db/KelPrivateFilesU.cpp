/*
 * Creates the program's private folders and files with owner-only modes and leaves anything that
 * already exists as it is.
 */
#include "db/KelPrivateFilesU.h"

#include "db/KelErrorsU.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

bool KelMakePrivateFolder(const QString& path)
{
    const QString folder = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (QFileInfo(folder).isDir())
        return true;
    // Parents are made first, recursing up to an existing folder. A mkdir that fails because
    // another process made the folder meanwhile still counts as success.
    return KelMakePrivateFolder(QFileInfo(folder).absolutePath())
        && (QDir().mkdir(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner) || QFileInfo(folder).isDir());
}

void KelCreatePrivateFile(const QString& path)
{
    // An existing file keeps its own mode.
    if (QFileInfo::exists(path))
        return;
    if (!KelMakePrivateFolder(QFileInfo(path).absolutePath()))
        throw EKelError(QStringLiteral("تعذر إنشاء المجلد %1").arg(QFileInfo(path).absolutePath()));
    QFile file(path);
    // NewOnly: a file that appeared meanwhile is someone's, not ours to open.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner)
        && !QFileInfo::exists(path))
        throw EKelError(QStringLiteral("تعذر إنشاء الملف %1: %2").arg(path, file.errorString()));
}

void KelRestrictToOwner(const QString& path)
{
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

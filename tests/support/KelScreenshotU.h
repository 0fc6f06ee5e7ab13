#pragma once
// Screenshots for docs/screenshots are written only when KEL_SCREENSHOT_DIR
// names a folder (`KEL_SCREENSHOT_DIR=$PWD/docs/screenshots ctest …`), so
// an ordinary test run never rewrites tracked files.
#include <QDir>
#include <QImage>
#include <QString>

inline bool KelSaveScreenshot(const QImage& shot, const QString& name)
{
    const QString folder = qEnvironmentVariable("KEL_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return true;
    QDir().mkpath(folder);
    return shot.save(QDir(folder).filePath(name));
}

/*
 * Opens per-user QSettings from a root written as a registry path, and writes single settings into
 * a file that only its owner can read. KelWriteUserSetting gets its store through KelUserSettings,
 * so both functions read and write the same file and group.
 */
#include "core/KelSettingsU.h"

#include "db/KelPrivateFilesU.h"

#include <QCoreApplication>
#include <QFileInfo>

std::unique_ptr<QSettings> KelUserSettings(const QString& root)
{
    // Both kinds of slash act as separators, and empty parts are dropped. For example, "\A\B\C\D"
    // gives organisation A, program B and group "C/D". An empty root falls back to the
    // application's own organisation and name.
    QStringList parts = QString(root).replace(QLatin1Char('/'), QLatin1Char('\\')).split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    const QString organisation = parts.isEmpty() ? QCoreApplication::organizationName() : parts.takeFirst();
    const QString program = parts.isEmpty() ? QCoreApplication::applicationName() : parts.takeFirst();
    auto settings = std::make_unique<QSettings>(organisation, program);
    if (!parts.isEmpty())
        settings->beginGroup(parts.join(QLatin1Char('/')));
    return settings;
}

void KelWriteUserSetting(const QString& root, const QString& name, const QString& value)
{
    const auto settings = KelUserSettings(root);
    // The folder is made private before the first write creates the file. The file is restricted
    // only after sync, because the file must exist on disk before its permissions can be changed.
    KelMakePrivateFolder(QFileInfo(settings->fileName()).absolutePath());
    settings->setValue(name, value);
    settings->sync();
    KelRestrictToOwner(settings->fileName());
}

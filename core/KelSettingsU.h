#pragma once
// Per-user settings.  The settings root is written as a registry path,
// "\KelSoft\vydms\": its first part names the organisation, its second the
// program (so the settings live in ~/.config/KelSoft/vydms.conf), and any
// further parts a group inside that file.
#include <QSettings>

#include <memory>

std::unique_ptr<QSettings> KelUserSettings(const QString& root);

// Writes one setting at once; the settings file is the owner's alone (it may
// name services and, set by hand, the database password).
void KelWriteUserSetting(const QString& root, const QString& name, const QString& value);

#pragma once
// Per-user settings.  The settings root is written as a registry path,
// "\KelSoft\vydms\": its first part names the organisation, its second the
// program (so the settings live in ~/.config/KelSoft/vydms.conf), and any
// further parts a group inside that file.
#include <QSettings>

#include <memory>

std::unique_ptr<QSettings> KelUserSettings(const QString& root);

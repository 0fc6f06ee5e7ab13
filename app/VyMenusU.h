#pragma once
// The archive's menu: its groups and, under each, the screens that exist.
#include "framework/mainform/KelPagesU.h"

struct TVyMenuEntry {
    QString Caption;
    TKelScreenClass Screen;
};

// Registers a group and, only when the user holds the group's key, its
// screen entries (each with its own key, at most one open at a time).
void VyRegisterGroup(TKelPages& pages, const QString& caption, const QList<TVyMenuEntry>& entries);

// The archive's groups in menu order.
void VyRegisterArchiveMenus(TKelPages& pages);

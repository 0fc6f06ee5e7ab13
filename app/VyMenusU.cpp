/*
 * Registers the archive's menu groups, each with its screen entries, on the pages object, and then
 * one screen that belongs to no group.
 */
#include "app/VyMenusU.h"

#include "archive/mail/mailBoxU.h"
#include "archive/rights/ZPrivsU.h"
#include "archive/search/SearchDocs.h"
#include "archive/search/SearchFolders.h"
#include "archive/search/SearchFull.h"
#include "archive/templates/DocTemplatesU.h"
#include "archive/zprojectdocsU.h"

void VyRegisterGroup(TKelPages& pages, const QString& caption, const QList<TVyMenuEntry>& entries)
{
    TKelRegResult group;
    pages.AddMenuGroup(group, caption);
    // A group the user may not open gets none of its entries registered.
    if (!group.Allowed)
        return;
    for (const TVyMenuEntry& entry : entries) {
        TKelRegResult item;
        // Each entry is added with an empty string and 1; its result item is not read.
        pages.AddScreenItem(item, entry.Caption, QString(), 1, entry.Screen);
    }
}

void VyRegisterArchiveMenus(TKelPages& pages)
{
    // The privileges screen opened from the workspace joins with RegisterScreen.
    VyRegisterGroup(pages, QStringLiteral("المشروع"),
                    {{QStringLiteral("  المشروع"), KelScreenClass<Tzprojectdocsf>()},
                     {QStringLiteral("قوالب المستندات"), KelScreenClass<TDocTemplatesf>()}});
    VyRegisterGroup(pages, QStringLiteral("البحث"),
                    {{QStringLiteral("  البحث عن المستندات"), KelScreenClass<TFSearchDocs>()},
                     {QStringLiteral("  البحث عن الملفات"), KelScreenClass<TFSearchFolders>()},
                     {QStringLiteral("  البحث العــــــام"), KelScreenClass<TFSearchFull>()}});
    VyRegisterGroup(pages, QStringLiteral("البريد الإلكتروني"),
                    {{QStringLiteral("البريد الإلكتروني"), KelScreenClass<TmailBoxf>()}});
    // Registered after the groups and outside them, so this screen has no menu item of its own.
    pages.RegisterScreen(KelScreenClass<TZPrivsf>());
}

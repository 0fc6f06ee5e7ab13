#include "app/VyMenusU.h"

#include "archive/search/SearchDocs.h"
#include "archive/search/SearchFolders.h"
#include "archive/search/SearchFull.h"
#include "archive/zprojectdocsU.h"

void VyRegisterGroup(TKelPages& pages, const QString& caption, const QList<TVyMenuEntry>& entries)
{
    TKelRegResult group;
    pages.AddMenuGroup(group, caption);
    if (!group.Allowed)
        return;
    for (const TVyMenuEntry& entry : entries) {
        TKelRegResult item;
        pages.AddScreenItem(item, entry.Caption, QString(), 1, entry.Screen);
    }
}

void VyRegisterArchiveMenus(TKelPages& pages)
{
    // An entry is added here when its screen exists; the mailbox joins its
    // group the same way.  The privileges screens opened
    // from the workspace join with RegisterScreen.
    VyRegisterGroup(pages, QStringLiteral("المشروع"), {{QStringLiteral("  المشروع"), KelScreenClass<Tzprojectdocsf>()}});
    VyRegisterGroup(pages, QStringLiteral("البحث"),
                    {{QStringLiteral("  البحث عن المستندات"), KelScreenClass<TFSearchDocs>()},
                     {QStringLiteral("  البحث عن الملفات"), KelScreenClass<TFSearchFolders>()},
                     {QStringLiteral("  البحث العــــــام"), KelScreenClass<TFSearchFull>()}});
    VyRegisterGroup(pages, QStringLiteral("البريد الإلكتروني"), {});
}

#include "app/VyMenusU.h"

#include "archive/mail/mailBoxU.h"
#include "archive/rights/ZPrivsU.h"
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
    // An entry is added here when its screen exists; the searches join
    // their group the same way.  The privileges screens opened
    // from the workspace join with RegisterScreen.
    VyRegisterGroup(pages, QStringLiteral("المشروع"), {{QStringLiteral("  المشروع"), KelScreenClass<Tzprojectdocsf>()}});
    VyRegisterGroup(pages, QStringLiteral("البحث"), {});
    VyRegisterGroup(pages, QStringLiteral("البريد الإلكتروني"),
                    {{QStringLiteral("البريد الإلكتروني"), KelScreenClass<TmailBoxf>()}});
    pages.RegisterScreen(KelScreenClass<TZPrivsf>());
}

/*
 * Holds each command kind's defaults, and each picture's name and icon, in two arrays indexed by
 * the enum values. Each array's entries must therefore stay in the same order as its enum and
 * match the enum's count. Lookups use at(), which throws for an index past the end, and a hint
 * falls back to the caption. Pictures come from the desktop icon theme by freedesktop icon names,
 * after a one-time setup of the theme's search paths and name.
 */
#include "framework/actions/KelActionTypesU.h"

#include <QStandardPaths>

#include <array>

namespace {
// One row per command kind; key is the default shortcut, made into a QKeySequence on demand.
struct KindDefaults {
    const char* caption;
    const char* hint; // nullptr: the same as the caption
    TKelActionImage image;
    Qt::Key key;
};

using I = TKelActionImage;
// Rows follow TKelActionType in order. The five kinds from APage_OpenTab to APage_RepTab, and the
// last five from Anv_nav to act_seprator, have an empty caption and the no-picture image.
const std::array<KindDefaults, KelActionTypeCount> kinds = {{
    {"السجل الأول", nullptr, I::REC_first, Qt::Key_F1},
    {"السجل السابق", nullptr, I::REC_prior, Qt::Key_F1},
    {"السجل التالي", nullptr, I::REC_next, Qt::Key_F1},
    {"السجل الآخير", nullptr, I::REC_last, Qt::Key_F1},
    {"جديد", "إضافة سجل", I::REC_ADD, Qt::Key_F6},
    {"مضاعفة السجل", nullptr, I::REC_copy, Qt::Key_F1},
    {"تعديل", "تعديل السجل", I::REC_edit, Qt::Key_F1},
    {"حفظ", "حفظ التعديلات", I::REC_post, Qt::Key_F10},
    {"إلغاء التعديلات", nullptr, I::REC_cancel, Qt::Key_F1},
    {"حذف السجل", nullptr, I::REC_del, Qt::Key_F1},
    {"حفظ التعديلات وجديد", nullptr, I::REC_postnew, Qt::Key_F1},
    {"حفظ التعديلات وإغلاق", nullptr, I::page_postclose, Qt::Key_F1},
    {"إلغاء التعديلات وإغلاق", nullptr, I::page_cancelclose, Qt::Key_F1},
    {"", nullptr, I::btn_nores, Qt::Key_F1},
    {"", nullptr, I::btn_nores, Qt::Key_F1},
    {"", nullptr, I::btn_nores, Qt::Key_F1},
    {"", nullptr, I::btn_nores, Qt::Key_F1},
    {"", nullptr, I::btn_nores, Qt::Key_F1},
    {"إظهار وإخفاء شروط الفلترة", nullptr, I::data_filter, Qt::Key_F7},
    {"مسح شروط الفلترة", nullptr, I::data_filterclr, Qt::Key_F1},
    {"إعدادات الطباعة", nullptr, I::PRNT_SETUP, Qt::Key_F9},
    {"تحديث البيانات", nullptr, I::data_refresh, Qt::Key_F8},
    {"تصدير إلى إكسل", nullptr, I::PRNT_Excel, Qt::Key_F1},
    {"تحديد جميع العقد الأبن", nullptr, I::btn_nores, Qt::Key_F1},
    {"إلغاء تحديد جميع العقد الأبن", nullptr, I::btn_nores, Qt::Key_F1},
    {"تمديد كلي", nullptr, I::zoom_in, Qt::Key_F1},
    {"تقليص كلي", nullptr, I::zoom_out, Qt::Key_F1},
    {"الانتقال للأعلى", nullptr, I::btn_nores, Qt::Key_F1},
    {"الانتقال للأسفل", nullptr, I::btn_nores, Qt::Key_F1},
    {"حذف عقدة", nullptr, I::btn_nores, Qt::Key_F1},
    {"", nullptr, I::btn_nores, Qt::Key_F1},
    {"", nullptr, I::btn_nores, Qt::Key_F1},
    {"", nullptr, I::btn_nores, Qt::Key_F1},
    {"", nullptr, I::btn_nores, Qt::Key_F1},
    {"", nullptr, I::btn_nores, Qt::Key_F1},
}};

// at() rather than [] so a value outside the 35 rows throws.
const KindDefaults& defaults(TKelActionType kind)
{
    return kinds.at(size_t(kind));
}

// Pairs the resource name used by screens with an icon-theme name.
struct Picture {
    const char* name;
    const char* themeIcon; // nullptr: the theme has nothing that fits
};

// Rows follow TKelActionImage in order, 62 in all; several pictures share one theme icon, such as
// the three date pictures.
const std::array<Picture, KelActionImageCount> pictures = {{
    {"act_run", "media-playback-start"},     {"act_rundel", "process-stop"},
    {"act_transfer", "go-jump"},             {"act_transferdel", "edit-undo"},
    {"btn_nores", nullptr},                  {"data_detail", "document-properties"},
    {"data_export", "document-send"},        {"data_filter", "edit-find"},
    {"data_filterclr", "edit-clear"},        {"data_filtermore", "edit-find-replace"},
    {"data_find", "edit-find"},              {"data_findnext", "go-down"},
    {"data_import", "document-open"},        {"data_order", "view-sort-ascending"},
    {"data_refresh", "view-refresh"},        {"data_select", "edit-select-all"},
    {"date_day", "x-office-calendar"},       {"date_month", "x-office-calendar"},
    {"date_week", "x-office-calendar"},      {"edit_cut", "edit-cut"},
    {"edit_paste", "edit-paste"},            {"file_new", "document-new"},
    {"file_save", "document-save"},          {"folder_in", "folder-new"},
    {"folder_indel", "user-trash"},          {"msg_error", "dialog-error"},
    {"msg_fin", "emblem-default"},           {"msg_info", "dialog-information"},
    {"msg_ok", "emblem-default"},            {"page_cancelclose", "window-close"},
    {"page_close", "window-close"},          {"page_help", "help-browser"},
    {"page_option", "preferences-system"},   {"page_postclose", "document-save-as"},
    {"PRNT_DOCS", "document-print"},         {"PRNT_GO", "document-print"},
    {"PRNT_PREVIEW", "document-print-preview"}, {"PRNT_PRINT", "document-print"},
    {"PRNT_SETUP", "document-page-setup"},   {"PRNT_Excel", "x-office-spreadsheet"},
    {"REC_ADD", "list-add"},                 {"REC_cancel", "edit-undo"},
    {"REC_copy", "edit-copy"},               {"REC_del", "edit-delete"},
    {"REC_edit", "accessories-text-editor"}, {"REC_first", "go-first"},
    {"REC_last", "go-last"},                 {"REC_next", "go-next"},
    {"REC_post", "document-save"},           {"REC_postnew", "document-new"},
    {"REC_prior", "go-previous"},            {"tree_on", "folder"},
    {"user_conn", "network-workgroup"},      {"user_group", "system-users"},
    {"user_key", "dialog-password"},         {"user_lock", "changes-prevent"},
    {"user_lock2", "system-lock-screen"},    {"user_option", "preferences-desktop"},
    {"user_priv", "security-high"},          {"user_unlock", "changes-allow"},
    {"zoom_in", "zoom-in"},                  {"zoom_out", "zoom-out"},
}};
} // namespace

QString KelActionTypes::DefaultCaption(TKelActionType kind)
{
    return QString::fromUtf8(defaults(kind).caption);
}

QString KelActionTypes::DefaultHint(TKelActionType kind)
{
    const KindDefaults& d = defaults(kind);
    // A null hint means the caption serves as hint; Aed_Add, Aed_Edit and Aed_Post have hints of
    // their own.
    return QString::fromUtf8(d.hint ? d.hint : d.caption);
}

TKelActionImage KelActionTypes::DefaultImage(TKelActionType kind)
{
    return defaults(kind).image;
}

QKeySequence KelActionTypes::DefaultShortcut(TKelActionType kind)
{
    // The key alone gives a one-key sequence without modifiers.
    return QKeySequence(defaults(kind).key);
}

QString KelActionTypes::SuccessText(TKelActionType kind, const QString& caption)
{
    // Only the seven kinds with a fixed text and act_Custom report anything; every other kind
    // gives an empty text.
    switch (kind) {
    case TKelActionType::Aed_Add:
        return QStringLiteral("تم فتح سجل جديد");
    case TKelActionType::Aed_duplicate:
        return QStringLiteral("تم مضاعفة السجل");
    case TKelActionType::Aed_Post:
        return QStringLiteral("تم الحفظ");
    case TKelActionType::Aed_Cancel:
        return QStringLiteral("تم الإلغاء ");
    case TKelActionType::Aed_Delete:
        return QStringLiteral("تم الحذف");
    case TKelActionType::AData_Refresh:
        return QStringLiteral("تم تحديث البيانات");
    case TKelActionType::AData_Excel:
        return QStringLiteral("تم التصدير إلى إكسل");
    case TKelActionType::act_Custom:
        // A custom command's report is a fixed prefix followed by the action's caption.
        return QStringLiteral("تم ") + caption;
    default:
        return QString();
    }
}

QString KelActionImages::Name(TKelActionImage image)
{
    return QString::fromLatin1(pictures.at(size_t(image)).name);
}

namespace {
// Without a desktop's platform theme Qt knows neither the icon folders nor a
// theme: point it at the system's folders and at the theme we install.
void ensureIconTheme()
{
    // The lambda runs on the first call only; later calls just read the stored flag.
    static const bool ready = [] {
        QStringList paths = QIcon::themeSearchPaths();
        // Folders named icons under the system's shared data locations are appended after Qt's own
        // paths, skipping any already there.
        for (const QString& folder :
             QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"), QStandardPaths::LocateDirectory))
            if (!paths.contains(folder))
                paths << folder;
        QIcon::setThemeSearchPaths(paths);
        // hicolor is the freedesktop fallback theme, so it counts as no theme here and Adwaita is
        // set instead.
        if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor"))
            QIcon::setThemeName(QStringLiteral("Adwaita"));
        return true;
    }();
    // The flag exists only to make the lambda run once; Q_UNUSED silences the unused-variable
    // warning.
    Q_UNUSED(ready);
}
} // namespace

QIcon KelActionImages::Picture(TKelActionImage image)
{
    const char* themeIcon = pictures.at(size_t(image)).themeIcon;
    // A picture with no theme name gives an empty icon without touching the theme setup.
    return themeIcon ? KelThemeIcon(QString::fromLatin1(themeIcon)) : QIcon();
}

QIcon KelThemeIcon(const QString& name)
{
    // Search paths and theme are set before the first lookup, so every icon is resolved against
    // them.
    ensureIconTheme();
    return QIcon::fromTheme(name);
}

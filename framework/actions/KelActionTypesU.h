#pragma once
// The kinds of command an action can be, the pictures of their buttons, and
// each kind's defaults: caption, hint, picture, shortcut and success text.
#include <QIcon>
#include <QKeySequence>
#include <QString>

enum class TKelActionType {
    Anv_First, Anv_Prior, Anv_Next, Anv_Last, Aed_Add, Aed_duplicate, Aed_Edit, Aed_Post, Aed_Cancel, Aed_Delete,
    APage_PostNew, APage_PostClose, APage_Cancelclose, APage_OpenTab, APage_Modal, APage_OpenInPage,
    APage_OpenRepModal, APage_RepTab, AData_Filter, AData_Filterclear, AData_PrintOpt, AData_Refresh, AData_Excel,
    ATree_SelectAll, ATree_UnSelectAll, ATree_ExpandAll, ATree_ColapseAll, ATree_Up, ATree_Down, ATree_DeleteNode,
    Anv_nav, AEdit_EDit, ATree_Trees, act_Custom, act_seprator
};
constexpr int KelActionTypeCount = 35;

enum class TKelActionImage {
    act_run, act_rundel, act_transfer, act_transferdel, btn_nores, data_detail, data_export, data_filter,
    data_filterclr, data_filtermore, data_find, data_findnext, data_import, data_order, data_refresh, data_select,
    date_day, date_month, date_week, edit_cut, edit_paste, file_new, file_save, folder_in, folder_indel, msg_error,
    msg_fin, msg_info, msg_ok, page_cancelclose, page_close, page_help, page_option, page_postclose, PRNT_DOCS,
    PRNT_GO, PRNT_PREVIEW, PRNT_PRINT, PRNT_SETUP, PRNT_Excel, REC_ADD, REC_cancel, REC_copy, REC_del, REC_edit,
    REC_first, REC_last, REC_next, REC_post, REC_postnew, REC_prior, tree_on, user_conn, user_group, user_key,
    user_lock, user_lock2, user_option, user_priv, user_unlock, zoom_in, zoom_out
};
constexpr int KelActionImageCount = 62;

namespace KelActionTypes {
QString DefaultCaption(TKelActionType kind);
QString DefaultHint(TKelActionType kind);
TKelActionImage DefaultImage(TKelActionType kind);
QKeySequence DefaultShortcut(TKelActionType kind);
// The text logged after a command of the kind succeeded; `caption` is the
// action's own caption (a custom command reports "تم " and it).
QString SuccessText(TKelActionType kind, const QString& caption);
}

namespace KelActionImages {
// The resource name of a picture, as the screens write it ("REC_ADD").
QString Name(TKelActionImage image);
// The picture with its enabled and disabled looks, from the desktop's icon
// theme; an empty icon when the theme has no picture for it.
QIcon Picture(TKelActionImage image);
}

// An icon of the theme the action bar draws from (Adwaita where the desktop
// names none), for screens that show pictures of their own.
QIcon KelThemeIcon(const QString& name);

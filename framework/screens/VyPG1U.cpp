/*
 * Adds the standard list tool bar to an action list and builds the single-grid list screen over
 * VyQ. KelAddListActions creates five actions from a table and names each one by its row name plus
 * the bar's suffix, so two bars on one screen keep distinct names. The screen binds its grid to
 * VyQ, gives the action list the grid and the actions, and places the bar under the title strip.
 */
#include "framework/screens/VyPG1U.h"

#include "framework/grid/DoxDBGrid.h"
#include "framework/actions/KelactionsU.h"

#include <QVBoxLayout>

void KelAddListActions(TKelActionList& list, const TKelListBar& bar)
{
    // One table row per action. An empty hint leaves the action kind's own tooltip in place.
    struct Row {
        const char* name;
        TKelActionType type;
        TKelActionImage image;
        QString caption;
        QString hint; // empty: the kind's own
        Qt::Key key;
    };
    const QString filterHint = QStringLiteral("إظهار وإخفاء شروط الفلترة");
    const QList<Row> rows{
        {"KelActionVav", TKelActionType::Anv_nav, TKelActionImage::btn_nores, QStringLiteral("KelActionVav"), {}, Qt::Key_F1},
        {"KelActionsep1", TKelActionType::act_seprator, TKelActionImage::btn_nores, QStringLiteral("KelActionsep1"), {},
         Qt::Key_F1},
        {"KelActionRefresh", TKelActionType::AData_Refresh, TKelActionImage::data_refresh, bar.RefreshCaption,
         QStringLiteral("تحديث البيانات"), bar.RefreshKey},
        {"KelActionFilter", TKelActionType::AData_Filter, TKelActionImage::data_filter, bar.FilterCaption, filterHint,
         Qt::Key_F7},
        {"KelActionPrint", TKelActionType::AData_PrintOpt, TKelActionImage::PRNT_SETUP, bar.PrintCaption,
         QStringLiteral("إعدادات الطباعة"), Qt::Key_F9}};
    for (const Row& row : rows) {
        TKelAction* action = list.AddAction(row.type, row.caption);
        // For example, "KelActionRefresh" with suffix "2" becomes "KelActionRefresh2".
        action->setObjectName(QLatin1String(row.name) + bar.NameSuffix);
        action->Imageid = row.image;
        if (!row.hint.isEmpty())
            action->setToolTip(row.hint);
        action->setShortcut(QKeySequence(row.key));
        // None of these actions asks for confirmation, and their buttons show an image only.
        action->ConfirmNeed = false;
        action->BtnShowCaption = false;
    }
}

TVyPG1F::TVyPG1F(QWidget* parent) : TVyPmain(parent)
{
    resize(687, 460);
    // VyQ was already made by TVyPmain's constructor, so the grid can bind to it here.
    VyDBGrid1 = new TDoxDBGrid(this);
    VyDBGrid1->setObjectName(QStringLiteral("VyDBGrid1"));
    VyDBGrid1->setDataSet(VyQ);
    VyDBGrid1->verticalHeader()->setVisible(true);
    VyRActions->setDbGrid(VyDBGrid1);
    // The suffix is empty and refresh is bound to F5.
    KelAddListActions(*VyRActions, {QString(), QStringLiteral("KelActionRefresh"), QStringLiteral("KelActionRefresh"),
                                    QStringLiteral("إعدادات الطباعة"), Qt::Key_F5});
    // The bar goes right under the title strip. The grid is added after it with stretch 1, so the
    // grid takes the rest of the height.
    PlaceActionBar(*VyRActions);
    Body()->addWidget(VyDBGrid1, 1);
}

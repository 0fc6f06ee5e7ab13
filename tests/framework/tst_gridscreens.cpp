// The two list screens: their bars, their keys, and what the buttons and
// the grid's context menu show of the actions' captions.
#include "KelTestMainU.h"
#include "framework/grid/DoxDBGrid.h"
#include "framework/actions/KelBtnU.h"
#include "framework/actions/KelactionsU.h"
#include "framework/screens/VyPG1U.h"
#include "framework/screens/VyPG2U.h"

#include <QTest>

namespace {
// Returns the first action of that type in list order, or nullptr if there is none. The callers
// dereference the result directly, so each kind they ask for must exist.
TKelAction* ofKind(const TKelActionList& list, TKelActionType kind)
{
    for (TKelAction* action : list.Actions())
        if (action->ActType() == kind)
            return action;
    return nullptr;
}
} // namespace

class TestGridScreens : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void refreshKeys()
    {
        TVyPG1F single;
        TVyPG2F masterDetail;
        // The single-grid screen refreshes on F5, while both bars of the master-detail screen use
        // F8.
        QCOMPARE(ofKind(*single.VyRActions, TKelActionType::AData_Refresh)->shortcut(), QKeySequence(Qt::Key_F5));
        QCOMPARE(ofKind(*masterDetail.VyRActions, TKelActionType::AData_Refresh)->shortcut(), QKeySequence(Qt::Key_F8));
        QCOMPARE(ofKind(*masterDetail.VyRActions2, TKelActionType::AData_Refresh)->shortcut(), QKeySequence(Qt::Key_F8));
        // The second bar drives the second grid and has its filter hidden.
        QCOMPARE(masterDetail.VyRActions2->DbGrid(), masterDetail.VyGrid2);
        QVERIFY(!masterDetail.VyRActions2->FilterVisible());
    }

    void componentNamesShowOnlyInTheContextMenu()
    {
        TVyPG1F screen;
        QStringList buttonTexts;
        for (const TKelActButton* button : screen.VyRActions->Buttons())
            buttonTexts << button->text();
        QStringList menuTexts;
        for (const QAction* item : screen.VyRActions->PopupMenu()->actions())
            menuTexts << item->text();
        // Buttons must not show component names, whereas the context menu does list them.
        QVERIFY(!buttonTexts.join(QString()).contains(QStringLiteral("KelAction")));
        QVERIFY(menuTexts.contains(QStringLiteral("KelActionVav")));
        QVERIFY(menuTexts.contains(QStringLiteral("KelActionRefresh")));
        // The bar reads first, prior, the record boxes, next, last, then refresh, filter and print options.
        QList<TKelActionType> kinds;
        for (const TKelActButton* button : screen.VyRActions->Buttons())
            kinds << button->CmdType;
        // The record boxes are not among Buttons(), so only the seven action kinds are listed, in
        // bar order.
        QCOMPARE(kinds, (QList<TKelActionType>{TKelActionType::Anv_First, TKelActionType::Anv_Prior, TKelActionType::Anv_Next,
                                               TKelActionType::Anv_Last, TKelActionType::AData_Refresh,
                                               TKelActionType::AData_Filter, TKelActionType::AData_PrintOpt}));
    }
};

KEL_TEST_MAIN(TestGridScreens)
#include "tst_gridscreens.moc"

// The filter panel on a list screen: made by the filter command, its header
// and condition rows stored in the filter tables, and the screen's rows
// narrowed and ordered after a refresh.
#include "KelTestMainU.h"
#include "KelScriptedDialogsU.h"
#include "KelTestFixturesU.h"
#include "KelTestUsersU.h"

#include "core/KelAppU.h"
#include "core/kelDbU.h"
#include "framework/filter/VyFltrActnU.h"

#include <QVBoxLayout>

// The app runs under program ID "vydms". P has three rows with QTY 5, 7 and 6, shown in a grid
// with captioned columns. The action list gets the real panel maker and is refreshed once in init.
class TestFilterPanel : public QObject, public TKelAppFixture<> {
    Q_OBJECT

    std::unique_ptr<QWidget> m_screen;
    TKelSet* m_set = nullptr;
    TDoxDBGrid* m_grid = nullptr;
    TKelActionList* m_list = nullptr;


    // Reads NAME for each row in the order the last refresh produced.
    QStringList names()
    {
        QStringList list;
        for (int row = 0; row < m_set->RecordCount(); ++row)
            list << m_set->RowValue(row, m_set->FieldIndex(QStringLiteral("NAME"))).toString();
        return list;
    }

    // Adds the filter action and runs it; with a grid and a maker set, this builds the panel. The
    // cast gives null if the panel is of another type, and callers check for that.
    TVyFltrActnF* showPanel()
    {
        TKelAction* filter = m_list->AddAction(TKelActionType::AData_Filter);
        m_list->RunAction(filter);
        return dynamic_cast<TVyFltrActnF*>(m_list->FilterPanel());
    }

private Q_SLOTS:
    void init()
    {
        if (!StartApp([](TKelApp& app) { app.AppData.setProgID(QStringLiteral("vydms")); }))
            return;
        db().exec(QStringLiteral("CREATE TABLE P (ID INTEGER, NAME VARCHAR(50), QTY INTEGER, DONE BOOLEAN)"));
        const QString insert = QStringLiteral("INSERT INTO P VALUES (?, ?, ?, ?)");
        db().exec(insert, {1, QStringLiteral("alpha"), 5, true});
        db().exec(insert, {2, QStringLiteral("beta"), 7, false});
        db().exec(insert, {3, QStringLiteral("gamma"), 6, true});
        m_screen = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(m_screen.get());
        m_set = new TKelSet(m_screen.get());
        m_set->setKelServerDB(&db());
        m_grid = new TDoxDBGrid(m_screen.get());
        layout->addWidget(m_grid);
        m_grid->setDataSet(m_set);
        m_grid->setColumns({{QStringLiteral("NAME"), QStringLiteral("الاسم")},
                            {QStringLiteral("QTY"), QStringLiteral("الكمية")},
                            {QStringLiteral("DONE"), QStringLiteral("منجز")}});
        // Set on the class rather than on m_list, before the list is made.
        TKelActionList::setFilterPanelMaker(KelMakeFilterPanel); // what the application does at start-up
        m_list = new TKelActionList(m_screen.get());
        m_list->sqlstr = QStringLiteral("SELECT * FROM P");
        // No numbering column, so the grid's columns stay the three set here.
        m_list->HasSeqOrdr = false;
        m_list->setDataSource(m_set);
        m_list->setDbGrid(m_grid);
        m_list->RefreshData();
    }

    void cleanup()
    {
        m_screen.reset();
        StopApp();
    }

    // Showing the panel stores exactly one header row with the default name, the screen's class
    // name and the app's program ID.
    void filterCommandMakesAndStoresThePanel()
    {
        TVyFltrActnF* panel = showPanel();
        QVERIFY(panel);
        QVERIFY(!panel->isHidden());
        QSqlQuery header = db().exec(QStringLiteral("SELECT ID, FORMNAME, NAME, PROGID FROM {manager}.KEL_FILTER"));
        QVERIFY(header.next());
        QCOMPARE(header.value(2).toString(), QStringLiteral("جديد"));
        QCOMPARE(header.value(1).toString(), QStringLiteral("QWidget"));
        QCOMPARE(header.value(3).toString(), QStringLiteral("vydms"));
        QVERIFY(!header.next());
        // The boolean column is offered neither for conditions nor for sorting.
        QCOMPARE(panel->Builder().Fields().size(), 2);
        // One blank entry plus ascending and descending for each of the two offered fields.
        QCOMPARE(panel->ordcomp(0)->count(), 1 + 4);
        // The filter action is the last one added, and running it again hides the panel.
        m_list->RunAction(m_list->Actions().last());
        QVERIFY(panel->isHidden());
    }

    void conditionsAndSortNarrowTheRows()
    {
        // The condition and sort use the grid's captions. QTY >= 6 keeps 7 and 6, and sorting
        // descending puts beta before gamma; alpha, at 5, drops out.
        TVyFltrActnF* panel = showPanel();
        QVERIFY(panel);
        TKelSet& rows = panel->KelFilter();
        rows.Append();
        rows.SetValue(QStringLiteral("FIELDCAPTION"), QStringLiteral("الكمية"));
        rows.SetValue(QStringLiteral("OPCAPTION"), QStringLiteral("أكبر أو يساوي"));
        rows.SetValue(QStringLiteral("v1"), QStringLiteral("6"));
        rows.Post();
        panel->ordcomp(0)->setCurrentText(QStringLiteral("الكمية ...ننازلي"));
        m_list->RefreshData();
        QCOMPARE(names(), (QStringList{QStringLiteral("beta"), QStringLiteral("gamma")}));
        // The condition row is stored in the items table, tied to its header row.
        QSqlQuery stored = db().exec(QStringLiteral(
            "SELECT i.OPCAPTION FROM {manager}.KEL_FILTER_ITEMS i JOIN {manager}.KEL_FILTER f ON f.ID = i.FILTERID"));
        QVERIFY(stored.next());
        QCOMPARE(stored.value(0).toString(), QStringLiteral("أكبر أو يساوي"));
        // Clearing the rows brings every row back.
        rows.First();
        // Delete moves on to the next row, so deleting until the set is empty clears every
        // condition.
        while (!rows.IsEmpty())
            rows.Delete();
        m_list->RefreshData();
        QCOMPARE(names().size(), 3);
        // With no conditions left, the where text falls back to its base, and all three rows
        // return.
        QCOMPARE(panel->WhereText, QStringLiteral(" 1=1 "));
    }
};

KEL_TEST_MAIN(TestFilterPanel)
#include "tst_db_filterpanel.moc"

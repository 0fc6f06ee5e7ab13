// The archive privileges screen on a project with a template and a detail grid: the titles, the third
// grid hidden without a detail template, a role chosen by name in the "الدور" cell, a role already
// present refused, ticked rights saved, and a role deleted with its field rights.
#include "KelTestMainU.h"
#include "KelScreenshotU.h"
#include "KelTestFixturesU.h"

#include "archive/TemplateInstallerU.h"
#include "archive/rights/ProjectRolesU.h"
#include "archive/rights/ZPrivsU.h"
#include "base/KelErrorU.h"
#include "core/KelSetU.h"
#include "framework/controls/KelStandardU.h"
#include "framework/grid/DoxDBGrid.h"

#include <QApplication>
#include <QLabel>

// Each slot opens the privileges screen afresh through openFor, except the screenshot test, which
// sizes the screen first and never calls PrepareScreen or OpenDataWith.
class TestPrivilegesScreen : public QObject, public TKelAppFixture<> {
    Q_OBJECT

    std::unique_ptr<TZPrivsf> m_screen;

    // Returns the first value of the statement as a QVariant, which callers convert themselves.
    QVariant scalar(const QString& text, const QVariantList& values = {}) { return KelScalar(db(), text, values); }

    // "عقد" (three fields) with the grid "الدفعات" (two columns), attached to project 1000.
    void installContract()
    {
        KelInstallTemplate(db(), QStringLiteral(KEL_TEST_DATA "/templates/contract.json"), QStringLiteral("1000"));
    }

    // Runs the screen's set-up steps in this order, then binds the screen to `project` and loads
    // its role rows.
    void openFor(const QString& project)
    {
        m_screen = std::make_unique<TZPrivsf>();
        m_screen->InitScreen();
        m_screen->PrepareScreen();
        m_screen->PrepareScreenWith(project);
        m_screen->OpenDataWith(project);
    }

    // Types `text` into the new row's "الدور" cell and lets the row be stored.
    void chooseRoleForNewRow(const QString& text)
    {
        // The name lookup runs as ROLENAME is set, and once the pending events are processed the
        // row is expected to be stored, with the set back in Browse.
        m_screen->VyQ->Append();
        m_screen->VyQ->SetAsString(QStringLiteral("ROLENAME"), text);
        QCoreApplication::processEvents();
    }

    int count(const QString& table, int role)
    {
        // The table name is spliced into the text, while the role goes in as a bound value; `role`
        // is the VYPROJ_ROLES row id, not the KEL_ROLE id.
        return scalar(QStringLiteral("SELECT count(*) FROM {archive}.%1 WHERE PROJ_ROLEID = ?").arg(table), {role})
            .toInt();
    }

private Q_SLOTS:
    void init()
    {
        if (!StartApp())
            return;
        // Project 1000 gets the contract template with its detail grid, project 2000 the letter
        // template without one; roles 5 and 6 are the only roles a name can resolve to.
        db().exec(QStringLiteral("INSERT INTO {archive}.VYPROJECTS (ID, PRNT, NAME) VALUES (1000, 0, 'العقود')"));
        db().exec(QStringLiteral("INSERT INTO {archive}.VYPROJECTS (ID, PRNT, NAME) VALUES (2000, 0, 'المراسلات')"));
        db().exec(QStringLiteral("INSERT INTO {manager}.KEL_ROLE (ID, NAME) VALUES (5, 'المحاسبون')"));
        db().exec(QStringLiteral("INSERT INTO {manager}.KEL_ROLE (ID, NAME) VALUES (6, 'موظفو الأرشيف')"));
        installContract();
        KelInstallTemplate(db(), QStringLiteral(KEL_TEST_DATA "/templates/letter.json"), QStringLiteral("2000"));
    }

    void cleanup()
    {
        m_screen.reset();
        StopApp();
    }

    void titlesNameTheTemplates()
    {
        openFor(QStringLiteral("1000"));
        QCOMPARE(m_screen->Title, QStringLiteral("إظهار و تعديل صلاحيات"));
        QCOMPARE(m_screen->VyTitle2Text->text(), QStringLiteral("الصلاحيات الخاصة بـ عقد"));
        QCOMPARE(m_screen->Panel2->text(), QStringLiteral("الصلاحيات الخاصة بـ الدفعات"));
        QVERIFY(!m_screen->Panel1->isHidden());
    }

    // The letter template has no detail grid, so the panel holding the third grid is hidden.
    void thirdGridHiddenWithoutDetailTemplate()
    {
        openFor(QStringLiteral("2000"));
        QCOMPARE(m_screen->VyTitle2Text->text(), QStringLiteral("الصلاحيات الخاصة بـ خطاب"));
        QVERIFY(m_screen->Panel1->isHidden());
    }

    void roleChosenByNameIsStoredWithItsFieldRights()
    {
        openFor(QStringLiteral("1000"));
        // A partial name resolves to role 5 and is replaced by the role's full stored name, with
        // every right starting as "0".
        chooseRoleForNewRow(QStringLiteral("محاسب"));
        TKelSet* roles = m_screen->VyQ;
        QCOMPARE(roles->RecordCount(), 1);
        QCOMPARE(roles->State(), TKelSetState::Browse);
        QCOMPARE(roles->Value(QStringLiteral("ROLEID")).toInt(), 5);
        QCOMPARE(roles->AsString(QStringLiteral("ROLENAME")), QStringLiteral("المحاسبون"));
        QCOMPARE(roles->AsString(QStringLiteral("CANREAD")), QStringLiteral("0"));
        // Choosing the role also creates its field-rights rows: three for the contract's fields
        // and two for the detail grid's columns, with DUE current.
        QCOMPARE(m_screen->VyQ2->RecordCount(), 3);
        QCOMPARE(m_screen->VyQ3->RecordCount(), 2);
        QCOMPARE(m_screen->VyQ3->AsString(QStringLiteral("FIELDNAME")), QStringLiteral("DUE"));
    }

    void roleAlreadyPresentIsRefused()
    {
        openFor(QStringLiteral("1000"));
        chooseRoleForNewRow(QStringLiteral("محاسب"));
        m_screen->VyQ->Append();
        try {
            // The duplicate is refused as ROLENAME is set, before any Post, and after Cancel only
            // the first row remains in the database.
            m_screen->VyQ->SetAsString(QStringLiteral("ROLENAME"), QStringLiteral("محاسب"));
            QFAIL("the same role was accepted twice");
        } catch (const EKelError& error) {
            QCOMPARE(error.message(), KelProjectRoles::DuplicateRoleMessage);
        }
        m_screen->VyQ->Cancel();
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM {archive}.VYPROJ_ROLES WHERE PROJID = 1000")).toInt(), 1);
    }

    void unknownRoleAndRowWithoutRoleAreRefused()
    {
        openFor(QStringLiteral("1000"));
        m_screen->VyQ->Append();
        // An unknown name throws as it is set, and posting the row with no role still set throws
        // ChooseRoleMessage.
        QVERIFY_THROWS_EXCEPTION(EKelError,
                                 m_screen->VyQ->SetAsString(QStringLiteral("ROLENAME"), QStringLiteral("لا أحد")));
        try {
            m_screen->VyQ->Post();
            QFAIL("a role row without a role was saved");
        } catch (const EKelError& error) {
            QCOMPARE(error.message(), TZPrivsf::ChooseRoleMessage);
        }
        m_screen->VyQ->Cancel();
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM {archive}.VYPROJ_ROLES")).toInt(), 0);
    }

    void tickedRightIsSaved_data()
    {
        QTest::addColumn<QString>("field");
        QTest::newRow("document read") << QStringLiteral("CANREAD");
        QTest::newRow("manage") << QStringLiteral("CANMANAGEPRIV");
        QTest::newRow("add folder") << QStringLiteral("FILEADDFOLDER");
    }

    void tickedRightIsSaved()
    {
        QFETCH(QString, field);
        openFor(QStringLiteral("1000"));
        chooseRoleForNewRow(QStringLiteral("محاسب"));
        TDoxDBGrid* grid = m_screen->VyGrid1;
        // The cell is found by column name in row 0, the only role row; the first toggle stores
        // "1", the second "0".
        const QModelIndex cell = grid->kelModel()->index(0, grid->kelModel()->columnOf(field));
        m_screen->ToggleCheckCell(grid, cell);
        m_screen->VyQ->Post();
        const QString read = QStringLiteral("SELECT %1 FROM {archive}.VYPROJ_ROLES WHERE PROJID = 1000").arg(field);
        QCOMPARE(scalar(read).toString(), QStringLiteral("1"));
        m_screen->ToggleCheckCell(grid, cell);
        m_screen->VyQ->Post();
        QCOMPARE(scalar(read).toString(), QStringLiteral("0"));
    }

    void clickOnRoleNameTicksNothing()
    {
        openFor(QStringLiteral("1000"));
        chooseRoleForNewRow(QStringLiteral("محاسب"));
        TDoxDBGrid* grid = m_screen->VyGrid1;
        // A click on the name column must not put the set into Edit.
        m_screen->ToggleCheckCell(grid,
                                  grid->kelModel()->index(0, grid->kelModel()->columnOf(QStringLiteral("ROLENAME"))));
        QCOMPARE(m_screen->VyQ->State(), TKelSetState::Browse);
    }

    void screenshotShowsTheThreeGrids()
    {
        m_screen = std::make_unique<TZPrivsf>();
        // The size is set before set-up so that the screenshot shows all three grids side by side.
        m_screen->resize(1300, 650);
        m_screen->InitScreen();
        m_screen->PrepareScreenWith(QStringLiteral("1000"));
        chooseRoleForNewRow(QStringLiteral("محاسب"));
        m_screen->show();
        QApplication::processEvents();
        QVERIFY(m_screen->DoxDBGrid1->isVisible() && m_screen->VyGrid2->isVisible());
        QVERIFY(KelSaveScreenshot(m_screen->grab().toImage(), QStringLiteral("privileges.png")));
    }

    void deletingARoleRemovesItsFieldRights()
    {
        openFor(QStringLiteral("1000"));
        chooseRoleForNewRow(QStringLiteral("محاسب"));
        // "الأرشيف" resolves to role 6, so the set holds roles 5 and 6.
        chooseRoleForNewRow(QStringLiteral("الأرشيف"));
        TKelSet* roles = m_screen->VyQ;
        QCOMPARE(roles->RecordCount(), 2);
        QVERIFY(roles->Locate(QStringLiteral("ROLEID"), 5));
        // The row id, not the role id, is kept, since the field-rights tables refer to the role
        // row through PROJ_ROLEID.
        const int removed = roles->Value(QStringLiteral("ID")).toInt();
        // Deleting role 5 also removes its rows in both field-rights tables and moves to the
        // remaining role 6.
        roles->Delete();
        QCOMPARE(roles->RecordCount(), 1);
        QCOMPARE(roles->Value(QStringLiteral("ROLEID")).toInt(), 6);
        QCOMPARE(count(QStringLiteral("VYPROJ_ROLES_FIELDS"), removed), 0);
        QCOMPARE(count(QStringLiteral("VYPROJ_ROLES_DTL_FIELDS"), removed), 0);
        QCOMPARE(m_screen->VyQ2->RecordCount(), 3); // the remaining role's
    }
};

KEL_TEST_MAIN(TestPrivilegesScreen)
#include "tst_db_privileges_screen.moc"

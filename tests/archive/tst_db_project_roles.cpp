// Roles given rights on a project: a new role's row with every right withheld and its field-rights rows
// for the template and its detail template, a role already present refused, and a role removed with its
// field rights.
#include "KelTestMainU.h"
#include "KelTestFixturesU.h"

#include "archive/TemplateInstallerU.h"
#include "archive/rights/ProjectRolesU.h"
#include "base/KelErrorU.h"

// Tests of KelProjectRoles against a database that init opens fresh for each test and cleanup
// closes. Every test starts with projects 1000, its child 1001 and the unrelated 2000, and
// installs a template only when it needs one.
class TestProjectRoles : public QObject, public TKelConnectionFixture {
    Q_OBJECT

    TKelConnection& db() { return *m_connection; }

    // Returns the first column of the first row of the query, with the values bound to its
    // placeholders in order.
    QVariant scalar(const QString& text, const QVariantList& values = {}) { return KelScalar(db(), text, values); }

    void addProject(int id, int parent)
    {
        // Each project is named from its id so its rows can be told apart; PRNT 0 marks a project
        // with no parent.
        db().exec(QStringLiteral("INSERT INTO {archive}.VYPROJECTS (ID, PRNT, NAME) VALUES (?, ?, ?)"),
                  {id, parent, QStringLiteral("مشروع %1").arg(id)});
    }

    // "عقد" (three fields) with the grid "الدفعات" (two columns), attached to project 1000.
    void installContract()
    {
        // The project is passed as text; the template's fields and grid columns come from the JSON
        // file, three and two as the checks below count them.
        KelInstallTemplate(db(), QStringLiteral(KEL_TEST_DATA "/templates/contract.json"), QStringLiteral("1000"));
    }

    int count(const QString& table, const QString& where, const QVariantList& values)
    {
        // The table and the condition are spliced into the statement text and only the values are
        // bound, so callers keep their data in values.
        return scalar(QStringLiteral("SELECT count(*) FROM {archive}.%1 WHERE %2").arg(table, where), values).toInt();
    }

private Q_SLOTS:
    void init()
    {
        // When the database cannot be opened, no projects are added; the fixture decides what
        // becomes of the test.
        if (!OpenDatabase(QStringLiteral("roles")))
            return;
        addProject(1000, 0);
        // 1001 has 1000 as its parent, so it reaches the contract template installed on 1000; 2000
        // has neither a parent nor a template.
        addProject(1001, 1000);
        addProject(2000, 0);
    }

    void cleanup() { CloseDatabase(); }

    void newRoleWithholdsEveryRightAndListsEveryField_data()
    {
        QTest::addColumn<int>("project");
        QTest::newRow("the template's project") << 1000;
        // The child expects the same counts as the project holding the template, so the field rows
        // come from the template reached through the parent.
        QTest::newRow("a child project reaching it") << 1001;
    }

    void newRoleWithholdsEveryRightAndListsEveryField()
    {
        QFETCH(int, project);
        installContract();
        // addRole returns the ID of the new VYPROJ_ROLES row, and the field-rights rows carry that
        // ID as PROJ_ROLEID.
        const qlonglong row = KelProjectRoles::addRole(db(), project, 7);
        QCOMPARE(scalar(QStringLiteral("SELECT ROLEID FROM {archive}.VYPROJ_ROLES WHERE ID = ?"), {row}).toInt(), 7);
        const QStringList rights {"CANMANAGEPRIV", "CANREAD",  "CANINS",        "CANUPDT",    "CANDEL",   "CANADDFILES",
                                  "CANSCAN",       "CANANNOT", "CANOCR",        "CANPRINT",   "FILEREAD", "FILEINS",
                                  "FILEUPDT",      "FILEDEL",  "FILEADDFOLDER", "FIELDADDALL"};
        // Each right column is read back as text and must be "0" for a new role.
        for (const QString& right : rights)
            QCOMPARE(scalar(QStringLiteral("SELECT %1 FROM {archive}.VYPROJ_ROLES WHERE ID = ?").arg(right), {row})
                         .toString(),
                     QStringLiteral("0"));
        // A new role's field rights neither read nor write, yet mark the field required, and are
        // stored under the project the role was given rather than the template's project.
        const QString defaults =
            QStringLiteral("PROJ_ROLEID = ? AND PROJID = ? AND CANREAD = '0' AND CANWRITE = '0' AND ISREQUIRED = '1'");
        // One main row for each of the contract's three fields, then one detail row for each of
        // the grid's two columns.
        QCOMPARE(count(QStringLiteral("VYPROJ_ROLES_FIELDS"), defaults, {row, project}), 3);
        QCOMPARE(count(QStringLiteral("VYPROJ_ROLES_DTL_FIELDS"), defaults, {row, project}), 2);
        // The field names from the template file are checked, so the rows are for the right fields
        // and not only the right number of them.
        QCOMPARE(count(QStringLiteral("VYPROJ_ROLES_FIELDS"),
                       QStringLiteral("PROJ_ROLEID = ? AND FIELDNAME IN ('PARTY', 'SIGNED_ON', 'AMOUNT')"), {row}),
                 3);
        QCOMPARE(count(QStringLiteral("VYPROJ_ROLES_DTL_FIELDS"),
                       QStringLiteral("PROJ_ROLEID = ? AND FIELDNAME IN ('DUE', 'PAID')"), {row}),
                 2);
    }

    void projectWithoutTemplateGetsTheRoleOnly()
    {
        const qlonglong row = KelProjectRoles::addRole(db(), 2000, 7);
        QCOMPARE(count(QStringLiteral("VYPROJ_ROLES"), QStringLiteral("ID = ?"), {row}), 1);
        QCOMPARE(count(QStringLiteral("VYPROJ_ROLES_FIELDS"), QStringLiteral("PROJ_ROLEID = ?"), {row}), 0);
        // templatesOf gives a null Main when no template can be reached from the project.
        QVERIFY(KelProjectRoles::templatesOf(db(), 2000).Main.isNull());
    }

    void templateWithoutDetailHasNoDetailRows()
    {
        // Project 2000 gets a template with two fields and no grid, so only main field rows are
        // written.
        KelInstallTemplate(db(), QStringLiteral(KEL_TEST_DATA "/templates/letter.json"), QStringLiteral("2000"));
        const TRightsTemplates templates = KelProjectRoles::templatesOf(db(), 2000);
        QVERIFY(!templates.Main.isNull());
        QVERIFY(templates.Detail.isNull());
        const qlonglong row = KelProjectRoles::addRole(db(), 2000, 7);
        QCOMPARE(count(QStringLiteral("VYPROJ_ROLES_FIELDS"), QStringLiteral("PROJ_ROLEID = ?"), {row}), 2);
        QCOMPARE(count(QStringLiteral("VYPROJ_ROLES_DTL_FIELDS"), QStringLiteral("PROJ_ROLEID = ?"), {row}), 0);
    }

    void detailTemplateIsClimbedToItsMainTemplate()
    {
        installContract();
        // A project whose nearest template row is the detail template.
        db().exec(QStringLiteral("UPDATE {archive}.T_METADATA SET PROJID = 2000 WHERE PARENTID IS NOT NULL"));
        const TRightsTemplates templates = KelProjectRoles::templatesOf(db(), 2000);
        QCOMPARE(templates.MainCaption, QStringLiteral("عقد"));
        // templatesOf climbs from the detail row to its main template, so 2000 reports the same
        // main template and caption as 1000 and still has a detail.
        QCOMPARE(templates.Main, KelProjectRoles::templatesOf(db(), 1000).Main);
        QVERIFY(!templates.Detail.isNull());
    }

    void roleAlreadyPresentIsRefused()
    {
        KelProjectRoles::addRole(db(), 1000, 7);
        try {
            KelProjectRoles::addRole(db(), 1000, 7);
            QFAIL("a second row for the same role was accepted");
        } catch (const EKelError& error) {
            // The refusal is an EKelError whose message equals the published constant, so callers
            // can compare against it.
            QCOMPARE(error.message(), KelProjectRoles::DuplicateRoleMessage);
        }
        // The refused call writes nothing: project 1000 still has one role row.
        QCOMPARE(count(QStringLiteral("VYPROJ_ROLES"), QStringLiteral("PROJID = ?"), {1000}), 1);
        KelProjectRoles::addRole(db(), 1001, 7); // another project may give the same role rights
        QCOMPARE(count(QStringLiteral("VYPROJ_ROLES"), QStringLiteral("ROLEID = ?"), {7}), 2);
    }

    void deletingARoleRemovesItsFieldRights()
    {
        installContract();
        const qlonglong removed = KelProjectRoles::addRole(db(), 1000, 7);
        const qlonglong kept = KelProjectRoles::addRole(db(), 1000, 8);
        // deleteRole takes the role row's ID and removes its field rights from both tables, while
        // role 8's rows on the same project stay, three and two.
        KelProjectRoles::deleteRole(db(), removed);
        QCOMPARE(count(QStringLiteral("VYPROJ_ROLES"), QStringLiteral("ID = ?"), {removed}), 0);
        QCOMPARE(count(QStringLiteral("VYPROJ_ROLES_FIELDS"), QStringLiteral("PROJ_ROLEID = ?"), {removed}), 0);
        QCOMPARE(count(QStringLiteral("VYPROJ_ROLES_DTL_FIELDS"), QStringLiteral("PROJ_ROLEID = ?"), {removed}), 0);
        QCOMPARE(count(QStringLiteral("VYPROJ_ROLES_FIELDS"), QStringLiteral("PROJ_ROLEID = ?"), {kept}), 3);
        QCOMPARE(count(QStringLiteral("VYPROJ_ROLES_DTL_FIELDS"), QStringLiteral("PROJ_ROLEID = ?"), {kept}), 2);
    }
};

KEL_TEST_MAIN(TestProjectRoles)
#include "tst_db_project_roles.moc"

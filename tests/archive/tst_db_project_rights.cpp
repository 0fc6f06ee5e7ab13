// Project rights in the workspace: a project whose tree gives roles rights lets a user do what the roles
// they hold allow there (documents listed, commands enabled, writes accepted), a child project without
// rows of its own follows its parent, and the administrator and projects without role rows keep every
// right.
#include "KelTestMainU.h"
#include "KelTestFixturesU.h"
#include "KelTestPicturesU.h"
#include "KelTestUsersU.h"

#include "KelScriptedDialogsU.h"

#include "archive/TemplateInstallerU.h"
#include "archive/TemplateUnit.h"
#include "archive/editor/EditImageFormU.h"
#include "archive/rights/ProjectRightsU.h"
#include "archive/zprojectdocsU.h"
#include "base/KelErrorU.h"
#include "core/KelSetU.h"
#include "core/VyLogU.h"
#include "db/KelErrorsU.h"
#include "db/KelSequencesU.h"
#include "framework/actions/KelactionsU.h"
#include "framework/controls/KelDBEditU.h"
#include "framework/grid/DoxDBGrid.h"
#include "imaging/view/ImageScrollBoxU.h"

#include <QGroupBox>
#include <QLabel>

// Users are set up in init with roles on the project tree; each test logs in through openAs or
// KelLogInAs, so the rights in force are those of that user.
class TestProjectRights : public QObject, public TKelAppFixture<> {
    Q_OBJECT

    std::unique_ptr<Tzprojectdocsf> m_screen;

    // Runs `statement` with bound values; a refused write surfaces here as the exception
    // databaseRefusesWritesAroundTheScreen catches.
    void run(const QString& statement, const QVariantList& values = {}) { db().exec(statement, values); }

    // A role row of `project` for `role` granting exactly `rights`.
    void grant(int project, int role, const QStringList& rights)
    {
        // The row id is project × 10 + role, so the readers' row of 1000 and the one of 1002
        // differ.
        QStringList columns {QStringLiteral("ID"), QStringLiteral("PROJID"), QStringLiteral("ROLEID")};
        QVariantList values {project * 10 + role, project, role};
        // Every right named in TProjectRights::Names gets a column, set to "1" only when `rights`
        // lists it, so any right not listed is stored as "0" rather than left null.
        for (const QString& right : TProjectRights::Names) {
            columns << right;
            values << (rights.contains(right) ? QStringLiteral("1") : QStringLiteral("0"));
        }
        // Builds one "?" per value joined by commas: three key columns plus one per right.
        const QString marks = QStringLiteral("?,").repeated(values.size()).chopped(1);
        run(QStringLiteral("INSERT INTO {archive}.VYPROJ_ROLES (%1) VALUES (%2)")
                .arg(columns.join(QLatin1Char(',')), marks),
            values);
    }

    // A field-rights row (of `table`: the template's or its detail grid's) of the readers' role in project 1000.
    void fieldRight(const QString& table, const QString& field, const char* read, const char* write)
    {
        // The row is inserted only through the readers' role row of project 1000; without that row
        // the SELECT yields nothing and no field right is added.
        run(QStringLiteral("INSERT INTO {archive}.%1 (ID, PROJID, PROJ_ROLEID, FIELDNAME, CANREAD, CANWRITE) "
                           "SELECT ?, 1000, r.ID, ?, ?, ? FROM {archive}.VYPROJ_ROLES r JOIN {manager}.KEL_ROLE k "
                           "ON k.ID = r.ROLEID WHERE r.PROJID = 1000 AND k.NAME = 'القراء'")
                .arg(table),
            {KelNextKey(db()), field, QLatin1String(read), QLatin1String(write)});
    }

    void editorsHoldEveryField()
    {
        // Gives the editors' role rows of every project FIELDADDALL, which the field tests expect
        // to make every field writable for editors.
        run(QStringLiteral("UPDATE {archive}.VYPROJ_ROLES SET FIELDADDALL = '1' WHERE ROLEID = "
                           "(SELECT ID FROM {manager}.KEL_ROLE WHERE NAME = 'المحررون')"));
    }

    void holdRoles(const QString& user, const QList<int>& roles)
    {
        // Keys are granted empty, so anything the user may do comes from the role rows added here;
        // an empty `roles` leaves the user with no role at all.
        KelGrantKeys(*m_app, user, {});
        for (int role : roles)
            run(QStringLiteral("INSERT INTO {manager}.KEL_USER_ROLE (ID, USRNAME, ROLEID) VALUES (?, ?, ?)"),
                {KelNextManagerKey(db()), user, role});
    }

    void openAs(const QString& user, int project)
    {
        // The user must be logged in before the screen is built so that the screen applies that
        // user's rights.
        KelLogInAs(*m_app, user);
        m_screen = std::make_unique<Tzprojectdocsf>();
        m_screen->InitScreen();
        m_screen->PrepareScreen();
        QVERIFY(m_screen->VyQ->Locate(QStringLiteral("ID"), project));
    }

    TKelAction* command(TKelActionList* list, const QString& caption, TKelActionType kind = TKelActionType::act_Custom)
    {
        // Custom commands are matched by caption; for any other kind only the action type counts
        // and `caption` is ignored, and a missing action gives nullptr.
        for (TKelAction* action : list->Actions())
            if (kind == TKelActionType::act_Custom ? action->text() == caption : action->ActType() == kind)
                return action;
        return nullptr;
    }

    // Which of the governed commands are enabled, in a fixed order, as a text of 1 and 0.
    QString enabledCommands()
    {
        const QList<TKelAction*> commands {command(m_screen->VyRActions2, QStringLiteral("جديد")),
                                           command(m_screen->VyRActions2, QStringLiteral("تعديل")),
                                           command(m_screen->VyRActions2, QString(), TKelActionType::Aed_Delete),
                                           command(m_screen->FolderAction, QStringLiteral("إضافة مجلد")),
                                           command(m_screen->FolderAction, QStringLiteral("إضافة صورة")),
                                           command(m_screen->VyRActions, QStringLiteral("إظهار  الصلاحيات"))};
        // A missing command counts as "0"; for example, the editors' grant of CANINS, CANUPDT,
        // FILEADDFOLDER and CANMANAGEPRIV gives "110101".
        QString text;
        for (TKelAction* action : commands)
            text += action && action->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        return text;
    }

private Q_SLOTS:
    void init()
    {
        if (!StartApp())
            return;
        run(QStringLiteral("INSERT INTO {archive}.VYPROJECTS (ID, PRNT, NAME) VALUES (1000, 0, 'الإدارة')"));
        run(QStringLiteral("INSERT INTO {archive}.VYPROJECTS (ID, PRNT, NAME) VALUES (1001, 1000, 'الموظفون')"));
        run(QStringLiteral("INSERT INTO {archive}.VYPROJECTS (ID, PRNT, NAME) VALUES (1002, 1000, 'العقود')"));
        run(QStringLiteral("INSERT INTO {archive}.VYPROJECTS (ID, PRNT, NAME) VALUES (2000, 0, 'المراسلات')"));
        // Each project gets one document whose id is the project id plus 5000, so document 6001
        // belongs to child project 1001 and 7000 to project 2000.
        for (int project : {1000, 1001, 1002, 2000})
            run(QStringLiteral("INSERT INTO {archive}.VYPROJ_DOCS (ID, PROJID, NAME) VALUES (?, ?, 'مستند')"),
                {project + 5000, project});
        // Role ids come from the manager sequence, so tests look the roles up by name rather than
        // by a fixed id.
        const int readers = int(KelNextManagerKey(db()));
        const int editors = int(KelNextManagerKey(db()));
        run(QStringLiteral("INSERT INTO {manager}.KEL_ROLE (ID, NAME) VALUES (?, 'القراء')"), {readers});
        run(QStringLiteral("INSERT INTO {manager}.KEL_ROLE (ID, NAME) VALUES (?, 'المحررون')"), {editors});
        grant(1000, readers, {QStringLiteral("CANREAD"), QStringLiteral("FILEREAD")});
        grant(1000, editors,
              {QStringLiteral("CANINS"), QStringLiteral("CANUPDT"), QStringLiteral("FILEADDFOLDER"),
               QStringLiteral("CANMANAGEPRIV")});
        // A row with every right "0" gives project 1002 rows of its own, so it no longer follows
        // 1000 and only readers have a row there.
        grant(1002, readers, {}); // its own rows: readers read nothing here
        holdRoles(QStringLiteral("سالم"), {readers});
        holdRoles(QStringLiteral("ليلى"), {readers, editors});
        holdRoles(QStringLiteral("عمر"), {});
    }

    void cleanup()
    {
        m_screen.reset();
        StopApp();
    }

    void rightsGovernDocumentsAndCommands_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<int>("project");
        QTest::addColumn<int>("documents");
        QTest::addColumn<QString>("commands"); // جديد, تعديل, حذف, إضافة مجلد, إضافة صورة, إظهار الصلاحيات
        QTest::newRow("one role") << QStringLiteral("سالم") << 1000 << 1 << QStringLiteral("000000");
        // ليلى holds both roles at 1000, so her rights are the union of CANREAD and FILEREAD with
        // the editors' four rights.
        QTest::newRow("two roles: their union") << QStringLiteral("ليلى") << 1000 << 1 << QStringLiteral("110101");
        QTest::newRow("no role") << QStringLiteral("عمر") << 1000 << 0 << QStringLiteral("000000");
        // Project 1001 has no role rows, so it uses its parent 1000's rows and ليلى gets the same
        // commands there.
        QTest::newRow("child inherits") << QStringLiteral("ليلى") << 1001 << 1 << QStringLiteral("110101");
        // At 1002 the readers' own row grants nothing, so سالم sees no documents even though the
        // parent grants CANREAD.
        QTest::newRow("child's own rows win") << QStringLiteral("سالم") << 1002 << 0 << QStringLiteral("000000");
        // Project 2000 has no role rows anywhere up its tree, so even a user with no role keeps
        // every right.
        QTest::newRow("project without role rows") << QStringLiteral("عمر") << 2000 << 1 << QStringLiteral("111111");
        QTest::newRow("administrator") << QStringLiteral("المدير") << 1000 << 1 << QStringLiteral("111111");
    }

    void rightsGovernDocumentsAndCommands()
    {
        QFETCH(QString, user);
        QFETCH(int, project);
        QFETCH(int, documents);
        QFETCH(QString, commands);
        openAs(user, project);
        QCOMPARE(m_screen->vyq2->RecordCount(), documents);
        QCOMPARE(enabledCommands(), commands);
    }

    void filesHiddenWithoutFileRead()
    {
        run(QStringLiteral("INSERT INTO {archive}.VYPROJ_DOCS (ID, PROJID, NAME) VALUES (8000, 1001, 'ملف الموظف')"));
        run(QStringLiteral("INSERT INTO {archive}.VYPROJ_DOCS_FOLDERS (ID, PROJID, DOCID, ISFOLDER, NAME) VALUES "
                           "(8001, 1001, 8000, 1, 'مجلد')"));
        const QVariant editors =
            KelScalar(db(), QStringLiteral("SELECT ID FROM {manager}.KEL_ROLE WHERE NAME = 'المحررون'"));
        // This gives 1001 rows of its own: editors get CANREAD only, and readers get no row, so
        // ليلى can list document 8000 but not its files.
        grant(1001, editors.toInt(), {QStringLiteral("CANREAD")}); // documents yes, files no
        openAs(QStringLiteral("ليلى"), 1001);
        QVERIFY(m_screen->vyq2->Locate(QStringLiteral("ID"), 8000));
        QCOMPARE(m_screen->VyQFolders->RecordCount(), 0);
        openAs(QStringLiteral("المدير"), 1001);
        QVERIFY(m_screen->vyq2->Locate(QStringLiteral("ID"), 8000));
        QCOMPARE(m_screen->VyQFolders->RecordCount(), 1);
    }

    void writeWithoutTheRightIsRefused()
    {
        // At 1001 سالم has the readers' inherited CANREAD and FILEREAD but no CANUPDT, so Post is
        // refused with TProjectRights::Refusal and Delete throws too.
        openAs(QStringLiteral("سالم"), 1001); // reads, may not change
        TKelSet* documents = m_screen->vyq2;
        documents->Edit();
        documents->SetValue(QStringLiteral("NAME"), QStringLiteral("اسم جديد"));
        try {
            documents->Post();
            QFAIL("a document was changed without the right to change it");
        } catch (const EKelError& error) {
            QCOMPARE(error.message(), TProjectRights::Refusal);
        }
        documents->Cancel();
        QVERIFY_THROWS_EXCEPTION(EKelError, documents->Delete());
        // Document 6001 must keep its name, so the refusals wrote nothing.
        QCOMPARE(KelScalar(db(), QStringLiteral("SELECT NAME FROM {archive}.VYPROJ_DOCS WHERE ID = 6001")).toString(),
                 QStringLiteral("مستند"));
    }

    void writeWithTheRightGoesThrough()
    {
        // ليلى gets CANUPDT through the editors' row of the parent 1000, so the change is stored.
        openAs(QStringLiteral("ليلى"), 1001);
        TKelSet* documents = m_screen->vyq2;
        documents->Edit();
        documents->SetValue(QStringLiteral("NAME"), QStringLiteral("اسم جديد"));
        documents->Post();
        QCOMPARE(KelScalar(db(), QStringLiteral("SELECT NAME FROM {archive}.VYPROJ_DOCS WHERE ID = 6001")).toString(),
                 QStringLiteral("اسم جديد"));
    }

    // The database refuses what the screens refuse, for a write that never passes a screen.
    void databaseRefusesWritesAroundTheScreen_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<bool>("allowed");
        const QString renameDocument = QStringLiteral("UPDATE {archive}.VYPROJ_DOCS SET NAME = 'x' WHERE ID = 6001");
        const QString addDocument =
            QStringLiteral("INSERT INTO {archive}.VYPROJ_DOCS (ID, PROJID, NAME) VALUES (9000, %1, 'x')");
        const QString deleteDocument = QStringLiteral("DELETE FROM {archive}.VYPROJ_DOCS WHERE ID = %1");
        const QString addFolder = QStringLiteral("INSERT INTO {archive}.VYPROJ_DOCS_FOLDERS (ID, PROJID, DOCID, "
                                                 "ISFOLDER, NAME) VALUES (9001, 1001, 6001, 1, 'x')");
        const QString renameFile =
            QStringLiteral("UPDATE {archive}.VYPROJ_DOCS_FOLDERS SET NAME = 'x' WHERE ID = 8001");
        const QString deleteFile = QStringLiteral("DELETE FROM {archive}.VYPROJ_DOCS_FOLDERS WHERE ID = 8001");
        QTest::newRow("reader renames a document") << QStringLiteral("سالم") << renameDocument << false;
        QTest::newRow("editor renames a document") << QStringLiteral("ليلى") << renameDocument << true;
        QTest::newRow("reader adds a document") << QStringLiteral("سالم") << addDocument.arg(1001) << false;
        QTest::newRow("editor adds a document") << QStringLiteral("ليلى") << addDocument.arg(1001) << true;
        // Editors were never given a delete right, so even ليلى is refused.
        QTest::newRow("editor deletes a document") << QStringLiteral("ليلى") << deleteDocument.arg(6001) << false;
        QTest::newRow("child's own rows win") << QStringLiteral("ليلى") << addDocument.arg(1002) << false;
        QTest::newRow("no role adds a folder") << QStringLiteral("عمر") << addFolder << false;
        QTest::newRow("editor adds a folder") << QStringLiteral("ليلى") << addFolder << true;
        // Renaming or deleting a file needs a file right that neither role has, so both writes
        // fail for the editor.
        QTest::newRow("editor renames a file") << QStringLiteral("ليلى") << renameFile << false;
        QTest::newRow("editor deletes a file") << QStringLiteral("ليلى") << deleteFile << false;
        // Changing only the VIEWCO counter is expected to pass the database's check even for a
        // reader.
        QTest::newRow("a counter is not an edit")
            << QStringLiteral("سالم") << QStringLiteral("UPDATE {archive}.VYPROJ_DOCS SET VIEWCO = 1 WHERE ID = 6001")
            << true;
        QTest::newRow("project without role rows") << QStringLiteral("عمر") << deleteDocument.arg(7000) << true;
        QTest::newRow("administrator") << QStringLiteral("المدير") << deleteDocument.arg(6001) << true;
    }

    void databaseRefusesWritesAroundTheScreen()
    {
        QFETCH(QString, user);
        QFETCH(QString, statement);
        QFETCH(bool, allowed);
        // The file row is written before the login, so the rename and delete rows act on an
        // existing row, and the refusal tested is that of the user given.
        run(QStringLiteral("INSERT INTO {archive}.VYPROJ_DOCS_FOLDERS (ID, PROJID, DOCID, ISFOLDER, NAME) VALUES "
                           "(8001, 1001, 6001, 0, 'ملف')"));
        KelLogInAs(*m_app, user);
        // A refusal must come as EKelDBError carrying TProjectRights::Refusal; a write that passes
        // while `allowed` is false fails the QVERIFY2.
        try {
            run(statement);
            QVERIFY2(allowed, "the database let a write through without the right");
        } catch (const EKelDBError& error) {
            QVERIFY2(!allowed, qPrintable(error.message()));
            QVERIFY2(error.message().contains(TProjectRights::Refusal), qPrintable(error.message()));
        }
    }

    void templateFieldsFollowTheirRights_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("shown"); // per field (SENDER, SENT_ON): hidden "-", read-only "r", writable "w"
        QTest::newRow("one role") << QStringLiteral("سالم") << QStringLiteral("r-");
        QTest::newRow("two roles: their union") << QStringLiteral("ليلى") << QStringLiteral("ww");
        QTest::newRow("administrator") << QStringLiteral("المدير") << QStringLiteral("ww");
    }

    void templateFieldsFollowTheirRights()
    {
        QFETCH(QString, user);
        QFETCH(QString, shown);
        KelInstallTemplate(db(), QStringLiteral(KEL_TEST_DATA "/templates/letter.json"), QStringLiteral("1000"));
        // Readers may read SENDER but not write it, and may neither read nor write SENT_ON, so
        // سالم sees "r-", while editors, holding every field, make the union "ww".
        fieldRight(QStringLiteral("VYPROJ_ROLES_FIELDS"), QStringLiteral("SENDER"), "1", "0");
        fieldRight(QStringLiteral("VYPROJ_ROLES_FIELDS"), QStringLiteral("SENT_ON"), "0", "0");
        editorsHoldEveryField();
        openAs(user, 1000);
        QString seen;
        m_dialogs->answerDialog([&seen](QDialog& dialog) {
            // A static_cast, so the next dialog is assumed to be the template form; each field
            // adds "-", "r" or "w", plus a "?" first whenever its label's visibility differs from
            // the field's.
            auto& form = static_cast<TTemplateForm&>(dialog);
            const QList<QLabel*> labels = form.masterBox->findChildren<QLabel*>();
            for (TKelDBEdit* edit : std::as_const(form.InputEdits)) {
                for (QLabel* label : labels)
                    if (label->buddy() == edit && label->isHidden() != edit->isHidden())
                        seen += QLatin1Char('?'); // a label apart from its field
                seen += edit->isHidden() ? QLatin1Char('-') : edit->isReadOnly() ? QLatin1Char('r') : QLatin1Char('w');
            }
            return int(QDialog::Rejected);
        });
        m_screen->EditDocument();
        QCOMPARE(seen, shown);
    }

    void detailColumnsFollowTheirRights_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("shown"); // the detail grid's columns, each "field:" and "r" read-only or "w"
        QTest::newRow("one role") << QStringLiteral("سالم") << QStringLiteral("DUE:r");
        QTest::newRow("two roles: their union") << QStringLiteral("ليلى") << QStringLiteral("DUE:w PAID:w");
        QTest::newRow("administrator") << QStringLiteral("المدير") << QStringLiteral("DUE:w PAID:w");
    }

    void detailColumnsFollowTheirRights()
    {
        QFETCH(QString, user);
        QFETCH(QString, shown);
        KelInstallTemplate(db(), QStringLiteral(KEL_TEST_DATA "/templates/contract.json"), QStringLiteral("1000"));
        // Readers may read DUE only and may not read PAID, so PAID is left out of سالم's grid; the
        // editors' FIELDADDALL makes both columns writable for ليلى.
        fieldRight(QStringLiteral("VYPROJ_ROLES_DTL_FIELDS"), QStringLiteral("DUE"), "1", "0");
        fieldRight(QStringLiteral("VYPROJ_ROLES_DTL_FIELDS"), QStringLiteral("PAID"), "0", "1");
        editorsHoldEveryField();
        openAs(user, 1000);
        QStringList seen;
        m_dialogs->answerDialog([&seen](QDialog& dialog) {
            const TDoxDBGrid* grid = static_cast<TTemplateForm&>(dialog).DetailGrid;
            for (const TKelModelColumn& column : grid->kelModel()->columns())
                seen << column.FieldName.toUpper() + QLatin1Char(':')
                        + (column.ReadOnly || grid->isReadOnly() ? QLatin1Char('r') : QLatin1Char('w'));
            return int(QDialog::Rejected);
        });
        m_screen->EditDocument();
        QCOMPARE(seen.join(QLatin1Char(' ')), shown);
    }

    void pictureOpensReadOnlyWithoutFileUpdate_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("without FILEUPDT") << QStringLiteral("سالم") << true;
        QTest::newRow("with FILEUPDT") << QStringLiteral("ليلى") << false;
        QTest::newRow("administrator") << QStringLiteral("المدير") << false;
    }

    void pictureOpensReadOnlyWithoutFileUpdate()
    {
        QFETCH(QString, user);
        QFETCH(bool, readOnly);
        // A 40×30 PNG is stored in the database as file 8002 of document 6001 so that the picture
        // editor has an image to open.
        run(QStringLiteral(
                "INSERT INTO {archive}.VYPROJ_DOCS_FOLDERS (ID, PROJID, DOCID, ISFOLDER, NAME, FILE_OR_LOB, "
                "FILE_MIME, FILE_EXT, BIN_ON_DB) VALUES (8002, 1001, 6001, 0, 'صورة', 1, 'image/png', 'png', ?)"),
            {KelPngBytes(40, 30)});
        // Only editors get FILEUPDT, so سالم opens the picture read-only while ليلى opens it
        // writable.
        run(QStringLiteral("UPDATE {archive}.VYPROJ_ROLES SET FILEUPDT = '1', CANANNOT = '1' WHERE ROLEID = "
                           "(SELECT ID FROM {manager}.KEL_ROLE WHERE NAME = 'المحررون')"));
        openAs(user, 1001);
        QVERIFY(m_screen->vyq2->Locate(QStringLiteral("ID"), 6001));
        QVERIFY(m_screen->VyQFolders->Locate(QStringLiteral("ID"), 8002));
        bool opened = false;
        bool openedReadOnly = false;
        m_dialogs->answerDialog([&](QDialog& dialog) {
            const auto& editor = dynamic_cast<TEditImageForm&>(dialog);
            // The image must actually be loaded, so a read-only result is not an empty editor.
            opened = !editor.ImageScrollBox->IsEmpty();
            openedReadOnly = editor.ReadOnly();
            return int(QDialog::Rejected);
        });
        m_screen->EditFilePict();
        QVERIFY(opened);
        QCOMPARE(openedReadOnly, readOnly);
    }

    void disabledCommandDoesNotRun()
    {
        openAs(QStringLiteral("سالم"), 1001);
        // سالم cannot insert at 1001, so "جديد" is disabled; RunAction on it must add no log
        // entry, which shows the command did not run.
        TKelAction* create = command(m_screen->VyRActions2, QStringLiteral("جديد"));
        const qsizetype logged = m_app->Log->Entries.size();
        m_screen->VyRActions2->RunAction(create);
        QCOMPARE(m_app->Log->Entries.size(), logged);
    }
};

KEL_TEST_MAIN(TestProjectRights)
#include "tst_db_project_rights.moc"

// Project rights in the workspace: a project whose tree gives roles rights lets a user do what the roles
// they hold allow there (documents listed, commands enabled, writes accepted), a child project without
// rows of its own follows its parent, and the administrator and projects without role rows keep every
// right.
#include "KelTestMainU.h"
#include "KelTestFixturesU.h"
#include "KelTestUsersU.h"

#include "KelScriptedDialogsU.h"

#include "archive/TemplateInstallerU.h"
#include "archive/TemplateUnit.h"
#include "archive/rights/ProjectRightsU.h"
#include "archive/zprojectdocsU.h"
#include "base/KelErrorU.h"
#include "core/KelSetU.h"
#include "core/VyLogU.h"
#include "db/KelSequencesU.h"
#include "framework/actions/KelactionsU.h"
#include "framework/controls/KelDBEditU.h"

#include <QGroupBox>
#include <QLabel>

class TestProjectRights : public QObject, public TKelAppFixture<> {
    Q_OBJECT

    std::unique_ptr<Tzprojectdocsf> m_screen;

    void run(const QString& statement, const QVariantList& values = {}) { db().exec(statement, values); }

    // A role row of `project` for `role` granting exactly `rights`.
    void grant(int project, int role, const QStringList& rights)
    {
        QStringList columns {QStringLiteral("ID"), QStringLiteral("PROJID"), QStringLiteral("ROLEID")};
        QVariantList values {project * 10 + role, project, role};
        for (const QString& right : TProjectRights::Names) {
            columns << right;
            values << (rights.contains(right) ? QStringLiteral("1") : QStringLiteral("0"));
        }
        const QString marks = QStringLiteral("?,").repeated(values.size()).chopped(1);
        run(QStringLiteral("INSERT INTO {archive}.VYPROJ_ROLES (%1) VALUES (%2)")
                .arg(columns.join(QLatin1Char(',')), marks),
            values);
    }

    void holdRoles(const QString& user, const QList<int>& roles)
    {
        KelGrantKeys(*m_app, user, {});
        for (int role : roles)
            run(QStringLiteral("INSERT INTO {manager}.KEL_USER_ROLE (ID, USRNAME, ROLEID) VALUES (?, ?, ?)"),
                {KelNextManagerKey(db()), user, role});
    }

    void openAs(const QString& user, int project)
    {
        KelLogInAs(*m_app, user);
        m_screen = std::make_unique<Tzprojectdocsf>();
        m_screen->InitScreen();
        m_screen->PrepareScreen();
        QVERIFY(m_screen->VyQ->Locate(QStringLiteral("ID"), project));
    }

    TKelAction* command(TKelActionList* list, const QString& caption, TKelActionType kind = TKelActionType::act_Custom)
    {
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
        for (int project : {1000, 1001, 1002, 2000})
            run(QStringLiteral("INSERT INTO {archive}.VYPROJ_DOCS (ID, PROJID, NAME) VALUES (?, ?, 'مستند')"),
                {project + 5000, project});
        const int readers = int(KelNextManagerKey(db()));
        const int editors = int(KelNextManagerKey(db()));
        run(QStringLiteral("INSERT INTO {manager}.KEL_ROLE (ID, NAME) VALUES (?, 'القراء')"), {readers});
        run(QStringLiteral("INSERT INTO {manager}.KEL_ROLE (ID, NAME) VALUES (?, 'المحررون')"), {editors});
        grant(1000, readers, {QStringLiteral("CANREAD"), QStringLiteral("FILEREAD")});
        grant(1000, editors,
              {QStringLiteral("CANINS"), QStringLiteral("CANUPDT"), QStringLiteral("FILEADDFOLDER"),
               QStringLiteral("CANMANAGEPRIV")});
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
        QTest::newRow("two roles: their union") << QStringLiteral("ليلى") << 1000 << 1 << QStringLiteral("110101");
        QTest::newRow("no role") << QStringLiteral("عمر") << 1000 << 0 << QStringLiteral("000000");
        QTest::newRow("child inherits") << QStringLiteral("ليلى") << 1001 << 1 << QStringLiteral("110101");
        QTest::newRow("child's own rows win") << QStringLiteral("سالم") << 1002 << 0 << QStringLiteral("000000");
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
        QCOMPARE(KelScalar(db(), QStringLiteral("SELECT NAME FROM {archive}.VYPROJ_DOCS WHERE ID = 6001")).toString(),
                 QStringLiteral("مستند"));
    }

    void writeWithTheRightGoesThrough()
    {
        openAs(QStringLiteral("ليلى"), 1001);
        TKelSet* documents = m_screen->vyq2;
        documents->Edit();
        documents->SetValue(QStringLiteral("NAME"), QStringLiteral("اسم جديد"));
        documents->Post();
        QCOMPARE(KelScalar(db(), QStringLiteral("SELECT NAME FROM {archive}.VYPROJ_DOCS WHERE ID = 6001")).toString(),
                 QStringLiteral("اسم جديد"));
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
        const auto fieldRow = [&](const QString& role, const QString& field, const char* read, const char* write) {
            run(QStringLiteral(
                    "INSERT INTO {archive}.VYPROJ_ROLES_FIELDS (ID, PROJID, PROJ_ROLEID, FIELDNAME, CANREAD, CANWRITE) "
                    "SELECT ?, 1000, r.ID, ?, ?, ? FROM {archive}.VYPROJ_ROLES r JOIN {manager}.KEL_ROLE k "
                    "ON k.ID = r.ROLEID WHERE r.PROJID = 1000 AND k.NAME = ?"),
                {KelNextKey(db()), field, QLatin1String(read), QLatin1String(write), role});
        };
        fieldRow(QStringLiteral("القراء"), QStringLiteral("SENDER"), "1", "0");
        fieldRow(QStringLiteral("القراء"), QStringLiteral("SENT_ON"), "0", "0");
        run(QStringLiteral("UPDATE {archive}.VYPROJ_ROLES SET FIELDADDALL = '1' WHERE ROLEID = "
                           "(SELECT ID FROM {manager}.KEL_ROLE WHERE NAME = 'المحررون')"));
        openAs(user, 1000);
        QString seen;
        m_dialogs->answerDialog([&seen](QDialog& dialog) {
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

    void disabledCommandDoesNotRun()
    {
        openAs(QStringLiteral("سالم"), 1001);
        TKelAction* create = command(m_screen->VyRActions2, QStringLiteral("جديد"));
        const qsizetype logged = m_app->Log->Entries.size();
        m_screen->VyRActions2->RunAction(create);
        QCOMPARE(m_app->Log->Entries.size(), logged);
    }
};

KEL_TEST_MAIN(TestProjectRights)
#include "tst_db_project_rights.moc"

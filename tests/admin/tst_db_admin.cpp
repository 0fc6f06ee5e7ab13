// The user administration screens on the backend under test: the new-user
// form with its password, lock and roles, then logging in as the user made
// there; users with their roles; all grants; roles with their privileges.
#include "KelTestMainU.h"
#include "KelTestFixturesU.h"

#include "admin/Kel_UserEU.h"
#include "admin/RolePrivsU.h"
#include "admin/USER_ROLEU.h"
#include "admin/UserU.h"
#include "core/KelMsgU.h"
#include "core/KelPasswordU.h"
#include "framework/actions/KelactionsU.h"
#include "framework/controls/KelDBEditU.h"
#include "framework/mainform/KelFormAppU.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>

namespace {
const QString admin = QStringLiteral("المدير");

TKelAction* actionOf(const TKelActionList& list, TKelActionType kind)
{
    for (TKelAction* action : list.Actions())
        if (action->ActType() == kind)
            return action;
    return nullptr;
}
} // namespace

class TestAdmin : public QObject, public TKelAppFixture<TKelFormApp> {
    Q_OBJECT

    QTemporaryDir m_settings;

    // Opens a screen as the page manager does.
    template<typename Screen> std::unique_ptr<Screen> open(const QString& param = QString())
    {
        auto screen = std::make_unique<Screen>();
        screen->InitScreen();
        if (param.isEmpty()) {
            screen->PrepareScreen();
            screen->OpenData();
        } else {
            screen->PrepareScreenWith(param);
            screen->OpenDataWith(param);
        }
        return screen;
    }

    QVariant scalar(const QString& text, const QVariantList& values = {}) { return KelScalar(db(), text, values); }

    qlonglong addRole(const QString& name, const QStringList& keys)
    {
        static qlonglong next = 7001;
        const qlonglong role = next++;
        db().exec(QStringLiteral("INSERT INTO {manager}.KEL_ROLE (ID, NAME, PROGID) VALUES (?, ?, 'vydms')"),
                  {role, name});
        for (const QString& key : keys)
            db().exec(QStringLiteral("INSERT INTO {manager}.KEL_ROLE_PRIV (ID, ROLEID, PRIVID) VALUES (?, ?, ?)"),
                      {next++, role, key});
        return role;
    }

    // Types a new user on the form and saves it.
    static void typeUser(TKel_UserEF& form, const QString& name, const QString& password, const QString& again)
    {
        form.UName->setText(name);
        Q_EMIT form.UName->textEdited(name); // as typing does
        form.Pass1->setText(password);
        form.Pass2->setText(again);
        form.VyRActions->RunAction(form.SaveAction);
    }

    bool logIn(const QString& user, const QString& password)
    {
        m_app->DB->Disconnect();
        if (!m_app->ValidateLogin(user, password, m_db->service()))
            return false;
        m_app->DB->AfterLogin(user); // what the program's Run does next
        return true;
    }

    QStringList errors() const
    {
        QStringList texts;
        for (const TKelLogEntry& entry : m_app->Log->Entries)
            if (entry.LogTyp == 0)
                texts << entry.Msg;
        return texts;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settings.path());
    }

    void init()
    {
        if (!StartApp([](TKelFormApp& app) { app.AppData.setProgID(QStringLiteral("vydms")); }))
            return;
        KelLogInAs(*m_app, admin);
    }

    void cleanup() { StopApp(); }

    void newUserFormStartsEmpty()
    {
        auto form = open<TKel_UserEF>(TKel_UserEF::NewUserParam);
        QCOMPARE(form->Title, QStringLiteral("بيانات مستخدم جديد"));
        QVERIFY(form->UName->text().isEmpty());
        QVERIFY(!form->UName->isReadOnly());
        QCOMPARE(form->LockedBox->isChecked(), false);
        // Closing an untouched form leaves no row behind and no error.
        bool allowClose = true;
        form->CanClosePage(nullptr, allowClose);
        QVERIFY(allowClose);
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM {manager}.KEL_USER")).toInt(), 1);
    }

    void userMadeOnTheFormLogsInWithItsRole()
    {
        const qlonglong role =
            addRole(QStringLiteral("قراء المستخدمين"), {QStringLiteral("مستخدم"), QStringLiteral("TUSERSF")});
        auto form = open<TKel_UserEF>(TKel_UserEF::NewUserParam);
        form->PrefixBox->setCurrentIndex(form->PrefixBox->findText(QStringLiteral("المهندس")));
        Q_EMIT form->PrefixBox->textActivated(QStringLiteral("المهندس"));
        typeUser(*form, QStringLiteral("سالم"), QStringLiteral("سر سالم"), QStringLiteral("سر سالم"));
        QVERIFY2(errors().isEmpty(), qPrintable(errors().join(QLatin1Char('\n'))));
        const QString stored =
            scalar(QStringLiteral("SELECT PWD FROM {manager}.KEL_USER WHERE USRNAME = ?"), {QStringLiteral("سالم")})
                .toString();
        QVERIFY(KelPassword::isHash(stored));
        QVERIFY(!stored.contains(QStringLiteral("سر سالم")));
        QVERIFY(form->Pass1->text().isEmpty());
        QVERIFY(form->UName->isReadOnly());
        QCOMPARE(
            scalar(QStringLiteral("SELECT LOCKD FROM {manager}.KEL_USER WHERE USRNAME = ?"), {QStringLiteral("سالم")})
                .toString(),
            QStringLiteral("لا"));
        QCOMPARE(
            scalar(QStringLiteral("SELECT PREFIX FROM {manager}.KEL_USER WHERE USRNAME = ?"), {QStringLiteral("سالم")})
                .toString(),
            QStringLiteral("المهندس"));
        QVERIFY(
            !scalar(QStringLiteral("SELECT CDATE FROM {manager}.KEL_USER WHERE USRNAME = ?"), {QStringLiteral("سالم")})
                 .isNull());

        // The role is picked by part of its name.
        form->VyRActions2->RunAction(actionOf(*form->VyRActions2, TKelActionType::Aed_Add));
        form->VyQ2->SetAsString(QStringLiteral("roleNAME"), QStringLiteral("قراء"));
        form->VyRActions2->RunAction(actionOf(*form->VyRActions2, TKelActionType::Aed_Post));
        QVERIFY2(errors().isEmpty(), qPrintable(errors().join(QLatin1Char('\n'))));
        QSqlQuery grant =
            db().exec(QStringLiteral("SELECT ROLEID, GRANTER, GRANTDAT FROM {manager}.KEL_USER_ROLE WHERE USRNAME = ?"),
                      {QStringLiteral("سالم")});
        QVERIFY(grant.next());
        QCOMPARE(grant.value(0).toLongLong(), role);
        QCOMPARE(grant.value(1).toString(), admin);
        QVERIFY(!grant.value(2).isNull());

        QVERIFY(logIn(QStringLiteral("سالم"), QStringLiteral("سر سالم")));
        QVERIFY(m_app->User.HasPrivilege(QStringLiteral("TUSERSF")));
        QVERIFY(!m_app->User.HasPrivilege(QStringLiteral("TRolePrivsF")));
    }

    void existingUserOpensByNameWithItsRoles()
    {
        const qlonglong role = addRole(QStringLiteral("أرشيف"), {});
        db().exec(QStringLiteral(
            "INSERT INTO {manager}.KEL_USER (USRNAME, LOCKD, NOTE) VALUES ('هدى', 'نعم', 'قسم الأرشيف')"));
        db().exec(QStringLiteral("INSERT INTO {manager}.KEL_USER_ROLE (ID, USRNAME, ROLEID) VALUES (8001, 'هدى', ?)"),
                  {role});
        auto form = open<TKel_UserEF>(QStringLiteral("هدى"));
        QCOMPARE(form->Title, QStringLiteral("بيانات المستخدم: هدى"));
        QCOMPARE(form->UName->text(), QStringLiteral("هدى"));
        QVERIFY(form->UName->isReadOnly());
        QCOMPARE(form->NoteEdit->text(), QStringLiteral("قسم الأرشيف"));
        QVERIFY(form->LockedBox->isChecked());
        QCOMPARE(form->VyQ2->RecordCount(), 1);
        QCOMPARE(form->VyQ2->AsString(QStringLiteral("roleNAME")), QStringLiteral("أرشيف"));
        // Adding starts another user, whose name is typed.
        form->VyRActions->RunAction(actionOf(*form->VyRActions, TKelActionType::Aed_Add));
        QVERIFY(!form->UName->isReadOnly());
        QVERIFY(form->UName->text().isEmpty());
        QVERIFY(!form->LockedBox->isChecked());
    }

    void refusedFormStoresNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("again"); // the password typed a second time
        QTest::addColumn<QString>("message");
        QTest::newRow("passwords differ") << QStringLiteral("سالم") << QStringLiteral("اثنان") << QString();
        QTest::newRow("no name") << QString() << QStringLiteral("واحد") << TKel_UserEF::NameMissing;
        QTest::newRow("blank name") << QStringLiteral("  ") << QStringLiteral("واحد") << TKel_UserEF::NameMissing;
    }

    void refusedFormStoresNothing()
    {
        QFETCH(QString, name);
        QFETCH(QString, again);
        QFETCH(QString, message);
        auto form = open<TKel_UserEF>(TKel_UserEF::NewUserParam);
        typeUser(*form, name, QStringLiteral("واحد"), again);
        QCOMPARE(errors(), QStringList {message.isEmpty() ? m_app->Messages.MsgPasswordsDiffer : message});
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM {manager}.KEL_USER")).toInt(), 1);
    }

    void userWithoutPasswordCannotLogIn()
    {
        auto form = open<TKel_UserEF>(TKel_UserEF::NewUserParam);
        typeUser(*form, QStringLiteral("سالم"), QString(), QString());
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM {manager}.KEL_USER WHERE USRNAME = ?"),
                        {QStringLiteral("سالم")})
                     .toInt(),
                 1);
        QVERIFY(!logIn(QStringLiteral("سالم"), QString()));
        QVERIFY(!logIn(QStringLiteral("سالم"), QStringLiteral("أي شيء")));
    }

    void administratorLocksUnlocksAndResets()
    {
        db().exec(QStringLiteral("INSERT INTO {manager}.KEL_USER (USRNAME, LOCKD, PWD) VALUES ('هدى', 'لا', ?)"),
                  {KelPassword::hash(QStringLiteral("قديمة"))});
        {
            auto form = open<TKel_UserEF>(QStringLiteral("هدى"));
            form->LockedBox->click();
            form->VyRActions->RunAction(form->SaveAction);
        }
        QCOMPARE(scalar(QStringLiteral("SELECT LOCKD FROM {manager}.KEL_USER WHERE USRNAME = 'هدى'")).toString(),
                 QStringLiteral("نعم"));
        QVERIFY(!logIn(QStringLiteral("هدى"), QStringLiteral("قديمة")));
        QCOMPARE(errors().constLast(), m_app->Messages.MsgAccountLocked);

        m_app->DB->Connect(QString(), QString(), m_db->service());
        {
            auto form = open<TKel_UserEF>(QStringLiteral("هدى"));
            QVERIFY(form->LockedBox->isChecked());
            form->LockedBox->click();
            form->Pass1->setText(QStringLiteral("جديدة"));
            form->Pass2->setText(QStringLiteral("جديدة"));
            form->VyRActions->RunAction(form->SaveAction);
        }
        QVERIFY(!logIn(QStringLiteral("هدى"), QStringLiteral("قديمة")));
        QVERIFY(logIn(QStringLiteral("هدى"), QStringLiteral("جديدة")));
    }

    void usersScreenFollowsTheCurrentUser()
    {
        const qlonglong role = addRole(QStringLiteral("مدققون"), {});
        db().exec(QStringLiteral("INSERT INTO {manager}.KEL_USER (USRNAME, LOCKD) VALUES ('هدى', 'نعم')"));
        db().exec(QStringLiteral("INSERT INTO {manager}.KEL_USER_ROLE (ID, USRNAME, ROLEID) VALUES (8001, 'هدى', ?)"),
                  {role});
        auto users = open<TUSERSF>();
        QCOMPARE(users->Title, QStringLiteral("استعلام المستخدمين وأدوارهم"));
        // Locked users come first.
        QCOMPARE(users->VyQ->AsString(QStringLiteral("USRNAME")), QStringLiteral("هدى"));
        QCOMPARE(users->VyQ2->AsString(QStringLiteral("rolename")), QStringLiteral("مدققون"));
        QCOMPARE(users->VyTitle2Text->text(), QStringLiteral("أدوار المستخدم هدى"));
        QVERIFY(users->VyQ->Locate(QStringLiteral("USRNAME"), admin));
        QVERIFY(users->VyQ2->IsEmpty());

        users->VyQ2->Append();
        QVERIFY(!users->VyQ2->Value(QStringLiteral("ID")).isNull());
        QCOMPARE(users->VyQ2->AsString(QStringLiteral("USRNAME")), admin);
        users->VyQ2->SetAsString(QStringLiteral("rolename"), QStringLiteral("مدقق"));
        QCOMPARE(users->VyQ2->Value(QStringLiteral("ROLEID")).toLongLong(), role);
        users->VyQ2->Post();
        QCOMPARE(scalar(QStringLiteral("SELECT ROLEID FROM {manager}.KEL_USER_ROLE WHERE USRNAME = ?"), {admin})
                     .toLongLong(),
                 role);
    }

    void allGrantsShowRoleAndProgramNames()
    {
        const qlonglong role = addRole(QStringLiteral("مدققون"), {});
        db().exec(QStringLiteral(
                      "INSERT INTO {manager}.KEL_USER_ROLE (ID, USRNAME, ROLEID, PROGID) VALUES (8001, ?, ?, 'vydms')"),
                  {admin, role});
        auto grants = open<TUSER_ROLEF>();
        QCOMPARE(grants->Title, QStringLiteral("استعلام المستخدمين والأدوار"));
        QCOMPARE(grants->VyQ->RecordCount(), 1);
        QCOMPARE(grants->VyQ->AsString(QStringLiteral("ROLEname")), QStringLiteral("مدققون"));
        QCOMPARE(grants->VyQ->AsString(QStringLiteral("PROGname")), QStringLiteral("برنامج الأرشفة"));
    }

    void newRolesAndGrantsTakeTheirKeys()
    {
        auto roles = open<TRolePrivsF>();
        QCOMPARE(roles->Title, QStringLiteral("استعلام الادوار والصلاحيات"));
        roles->VyQ->Append();
        const qlonglong role = roles->VyQ->Value(QStringLiteral("ID")).toLongLong();
        QVERIFY(role > 0);
        roles->VyQ->SetValue(QStringLiteral("NAME"), QStringLiteral("مدخلو البيانات"));
        roles->VyQ->Post();
        QCOMPARE(roles->VyTitle2Text->text(), QStringLiteral("صلاحيات الدور %1").arg(role));
        roles->VyQ2->Append();
        QCOMPARE(roles->VyQ2->Value(QStringLiteral("ROLEID")).toLongLong(), role);
        QCOMPARE(roles->VyQ2->AsString(QStringLiteral("PROGID")), QStringLiteral("vydms"));
        roles->VyQ2->SetAsString(QStringLiteral("privsname"), QStringLiteral("الأدوار والصلاحيات"));
        QCOMPARE(roles->VyQ2->AsString(QStringLiteral("PRIVID")), QStringLiteral("TRolePrivsF"));
        roles->VyQ2->Post();
        QCOMPARE(
            scalar(QStringLiteral("SELECT PRIVID FROM {manager}.KEL_ROLE_PRIV WHERE ROLEID = ?"), {role}).toString(),
            QStringLiteral("TRolePrivsF"));
    }

    void addAllPrivilegesAddsTheMissingOnes_data()
    {
        QTest::addColumn<QStringList>("held");
        QTest::addColumn<int>("refusals");
        QTest::newRow("none held") << QStringList() << 0;
        QTest::newRow("two held") << QStringList {QStringLiteral("TUSERSF"), QStringLiteral("مستخدم")} << 1;
    }

    void addAllPrivilegesAddsTheMissingOnes()
    {
        QFETCH(QStringList, held);
        QFETCH(int, refusals);
        const qlonglong role = addRole(QStringLiteral("الكل"), held);
        auto roles = open<TRolePrivsF>();
        QVERIFY(roles->VyQ->Locate(QStringLiteral("ID"), role));
        roles->VyRActions2->RunAction(roles->AddAllAction);
        const int catalogue = scalar(QStringLiteral("SELECT count(*) FROM {manager}.KEL_PRIVS")).toInt();
        QCOMPARE(
            scalar(QStringLiteral("SELECT count(*) FROM {manager}.KEL_ROLE_PRIV WHERE ROLEID = ?"), {role}).toInt(),
            catalogue);
        QCOMPARE(scalar(QStringLiteral("SELECT count(DISTINCT PRIVID) FROM {manager}.KEL_ROLE_PRIV WHERE ROLEID = ?"),
                        {role})
                     .toInt(),
                 catalogue);
        QCOMPARE(roles->VyQ2->RecordCount(), catalogue);
        QCOMPARE(errors().size(), refusals);
        QCOMPARE(roles->VyQ2->ChangeCount(), 0);
    }
};

KEL_TEST_MAIN(TestAdmin)
#include "tst_db_admin.moc"

// The login on the backend under test: the three refusals through the log,
// bad-login counting, empty passwords, the privilege check, the remembered
// user and service, and the first run of the embedded database.
#include "KelTestMainU.h"
#include "KelScriptedDialogsU.h"
#include "KelTestDbU.h"

#include "core/KelAppU.h"
#include "core/KelPasswordU.h"
#include "core/VyLogU.h"
#include "core/kelDbU.h"

#include <QSettings>
#include <QSqlQuery>

// Tests the login path against a test database. Each test gets a new TKelTestDatabase, a new
// TKelApp connected with no user or password, and scripted dialogs that record the message boxes
// shown. init seeds three users: one with a normal password, one locked, and one whose stored
// password is an empty string. Settings go to a temporary directory that initTestCase sets up.
class TestLogin : public QObject {
    Q_OBJECT

    QTemporaryDir m_settings;
    std::unique_ptr<TKelTestDatabase> m_db;
    std::unique_ptr<TKelApp> m_app;
    std::unique_ptr<TKelScriptedDialogs> m_dialogs;

    // Valid only after init has created m_app.
    TKelDB& db() { return *m_app->DB; }

    // Every user starts with BAD_LOGIN_CO at 0, and the default locked value is the 'no' flag. The
    // password is stored as given, so callers pass a KelPassword hash.
    void addUser(const QString& name, const QVariant& password, const QString& locked = QStringLiteral("لا"))
    {
        db().Execute(QStringLiteral("INSERT INTO {manager}.KEL_USER (USRNAME, PWD, LOCKD, BAD_LOGIN_CO) VALUES (?, ?, ?, 0)"),
                     {name, password, locked});
    }

    // Returns -1 when the user has no row, which lets refusals skip the counter check for an
    // unknown user.
    int badLogins(const QString& name)
    {
        const QVariant count = KelScalar(db().Connection, QStringLiteral("SELECT BAD_LOGIN_CO FROM {manager}.KEL_USER WHERE USRNAME = ?"), {name});
        return count.isValid() ? count.toInt() : -1;
    }

    // Grants `name` one role holding `keys`.
    void grant(const QString& name, const QStringList& keys)
    {
        // The role and the user-role link use the fixed id 9001, and each key serves as both the
        // id and the name of its privilege.
        db().Execute(QStringLiteral("INSERT INTO {manager}.KEL_ROLE (ID, NAME) VALUES (9001, 'دور الاختبار')"));
        db().Execute(QStringLiteral("INSERT INTO {manager}.KEL_USER_ROLE (ID, USRNAME, ROLEID) VALUES (9001, ?, 9001)"), {name});
        int id = 9001;
        for (const QString& key : keys) {
            db().Execute(QStringLiteral("INSERT INTO {manager}.KEL_PRIVS (ID, NAME) VALUES (?, ?)"), {key, key});
            // The role-privilege ids count up from 9001, one per key.
            db().Execute(QStringLiteral("INSERT INTO {manager}.KEL_ROLE_PRIV (ID, ROLEID, PRIVID) VALUES (?, 9001, ?)"),
                         {id++, key});
        }
    }

private Q_SLOTS:
    // Both the native and the INI user-scope settings are redirected to the temporary directory.
    // The remembered user and service therefore never touch the real settings.
    void initTestCase()
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settings.path());
    }

    void init()
    {
        m_db = std::make_unique<TKelTestDatabase>();
        KEL_REQUIRE_DATABASE(*m_db);
        {
            // The admin connection lives only inside this block, so it is closed before the
            // application makes its own connection.
            TKelConnection admin(QStringLiteral("admin"));
            m_db->open(admin);
        }
        m_dialogs = std::make_unique<TKelScriptedDialogs>();
        m_app = std::make_unique<TKelApp>();
        m_app->AppData.setDbmgruser(QStringLiteral("vymanager_21"));
        m_app->AppData.setProgID(QStringLiteral("vydms_login_test"));
        m_app->Init();
        // The error file sits in the temporary directory so that refusals can read back what was
        // written to it.
        m_app->Log->ErrorFile = m_settings.filePath(QStringLiteral("errors.log"));
        QVERIFY(db().Connect(QString(), QString(), m_db->service()));
        addUser(QStringLiteral("سالم"), KelPassword::hash(QStringLiteral("سر-سالم")));
        addUser(QStringLiteral("مقفل"), KelPassword::hash(QStringLiteral("سر-مقفل")), QStringLiteral("نعم"));
        addUser(QStringLiteral("فارغ"), QString());
    }

    void cleanup()
    {
        // Teardown runs in the reverse order of creation. The program's settings are then cleared
        // so a remembered user or service cannot leak into the next test.
        m_app.reset();
        m_dialogs.reset();
        m_db.reset();
        QSettings(QStringLiteral("KelSoft"), QStringLiteral("vydms_login_test")).clear();
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        // How much each refusal is expected to raise the user's bad-login count: 0 for an unknown
        // or locked user, 1 for any wrong password.
        QTest::addColumn<int>("badLoginsAdded");
        QTest::newRow("no such user") << QStringLiteral("غريب") << QStringLiteral("x") << QStringLiteral("مستخدم غير موجود") << 0;
        QTest::newRow("wrong password") << QStringLiteral("سالم") << QStringLiteral("خطأ") << QStringLiteral("كلمة المرور غير صحيحة") << 1;
        QTest::newRow("password differs in case") << QStringLiteral("سالم") << QStringLiteral("سر-سالمX").toLower()
                                                  << QStringLiteral("كلمة المرور غير صحيحة") << 1;
        QTest::newRow("locked") << QStringLiteral("مقفل") << QStringLiteral("سر-مقفل")
                                << QStringLiteral("الحساب مقفل..راجع مدير النظام") << 0;
        QTest::newRow("empty typed password") << QStringLiteral("سالم") << QString() << QStringLiteral("كلمة المرور غير صحيحة") << 1;
        // A stored empty password does not accept an empty typed password.
        QTest::newRow("empty stored and typed") << QStringLiteral("فارغ") << QString() << QStringLiteral("كلمة المرور غير صحيحة") << 1;
    }

    void refusals()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, message);
        QFETCH(int, badLoginsAdded);
        const int before = badLogins(user);

        // A refused CheckLogin must leave no user name and no open connection.
        QVERIFY(!m_app->User.CheckLogin(user, password));

        QVERIFY(m_app->UserName.isEmpty());
        QVERIFY(!db().Connected());
        // Shown as an error box, logged and written to the error file.
        QCOMPARE(m_dialogs->messageTexts(), QStringList{message});
        QCOMPARE(m_dialogs->shown.constLast().caption, QStringLiteral("خطأ"));
        QCOMPARE(m_app->Log->Entries.size(), 1);
        QCOMPARE(m_app->Log->Entries.constFirst().LogTyp, 0);
        QCOMPARE(m_app->Log->Entries.constFirst().Msg, message);
        QFile file(m_app->Log->ErrorFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(file.readAll()).contains(message));

        // CheckLogin left the database disconnected, so the test reconnects before reading the
        // counter.
        QVERIFY(db().Connect(QString(), QString(), m_db->service()));
        if (before >= 0)
            QCOMPARE(badLogins(user), before + badLoginsAdded);
    }

    void rightPasswordLogsIn()
    {
        QVERIFY(m_app->User.CheckLogin(QStringLiteral("سالم"), QStringLiteral("سر-سالم")));
        QCOMPARE(m_app->UserName, QStringLiteral("سالم"));
        QVERIFY(db().Connected());
        QVERIFY(m_dialogs->shown.isEmpty());
        QVERIFY(m_app->Log->Entries.isEmpty());
    }

    // The empty key and a key that exists nowhere are included to show the administrator's check
    // passes whatever is asked.
    void administratorHoldsEveryKey_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("group") << QStringLiteral("البحث");
        QTest::newRow("screen") << QStringLiteral("TFSearchDocs");
        QTest::newRow("command (empty key)") << QString();
        QTest::newRow("unknown") << QStringLiteral("لا يوجد مفتاح بهذا الاسم");
    }

    void administratorHoldsEveryKey()
    {
        QFETCH(QString, key);
        // The administrator is given a password first so that CheckLogin can succeed for it.
        QVERIFY(db().SetPassword(QStringLiteral("المدير"), QStringLiteral("سر المدير")));
        QVERIFY(m_app->User.CheckLogin(QStringLiteral("المدير"), QStringLiteral("سر المدير")));
        db().AfterLogin(m_app->UserName);
        QVERIFY(m_app->User.HasPrivilege(key));
    }

    void userHoldsExactlyTheLoadedKeys_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("held");
        QTest::newRow("granted group") << QStringLiteral("مجموعة الاختبار") << true;
        QTest::newRow("granted screen") << QStringLiteral("TTestScreenF") << true;
        // Keys match exactly. Only the two granted strings pass, and another letter case, a
        // trailing blank or the empty key are all refused.
        QTest::newRow("other letter case") << QStringLiteral("ttestscreenf") << false;
        QTest::newRow("extra blank") << QStringLiteral("مجموعة الاختبار ") << false;
        QTest::newRow("not granted") << QStringLiteral("TOtherScreenF") << false;
        QTest::newRow("command (empty key)") << QString() << false;
    }

    void userHoldsExactlyTheLoadedKeys()
    {
        QFETCH(QString, key);
        QFETCH(bool, held);
        grant(QStringLiteral("سالم"), {QStringLiteral("مجموعة الاختبار"), QStringLiteral("TTestScreenF")});
        QVERIFY(m_app->User.CheckLogin(QStringLiteral("سالم"), QStringLiteral("سر-سالم")));
        db().AfterLogin(m_app->UserName);
        QCOMPARE(m_app->User.HasPrivilege(key), held);
    }

    void validateLoginRemembersUserAndService()
    {
        // Disconnected first, so ValidateLogin below has to make the connection itself.
        db().Disconnect();
        QString user, serviceText;
        QStringList services;
        m_app->PrepareLoginDialog(user, &services, serviceText);
        // With nothing remembered yet, the dialog offers the administrator and lists "local" as
        // the first service.
        QCOMPARE(user, QStringLiteral("المدير"));
        QCOMPARE(services.value(0), QStringLiteral("local"));

        QVERIFY(!m_app->ValidateLogin(QStringLiteral("سالم"), QStringLiteral("خطأ"), m_db->service()));
        // A failed ValidateLogin stores nothing, so the remembered user stays empty.
        QVERIFY(m_app->ReadSetting(QStringLiteral("VYUSERNAME")).isEmpty());
        QVERIFY(m_app->ValidateLogin(QStringLiteral("سالم"), QStringLiteral("سر-سالم"), m_db->service()));

        // After a successful ValidateLogin, the dialog is filled with that user and the service
        // text that was used.
        m_app->PrepareLoginDialog(user, &services, serviceText);
        QCOMPARE(user, QStringLiteral("سالم"));
        QCOMPARE(serviceText, m_db->service());
    }

    void serviceIsRememberedWithoutItsPassword()
    {
        if (TKelTestDatabase::backendUnderTest() != TKelBackend::PostgreSQL)
            QSKIP("only a server's URI carries a password");
        db().Disconnect();
        // The throwaway server trusts its users: any password logs in.
        const QString typed = m_db->service() + QStringLiteral("&password=s3cr%27et");
        QVERIFY(m_app->ValidateLogin(QStringLiteral("سالم"), QStringLiteral("سر-سالم"), typed));
        const QString remembered = m_app->ReadSetting(QStringLiteral("ORADB"));
        QVERIFY2(!remembered.contains(QStringLiteral("s3cr")), qPrintable(remembered));
        QVERIFY2(!db().ConnectText().contains(QStringLiteral("s3cr")), qPrintable(db().ConnectText()));
        db().Disconnect();
        // The remembered text, stripped of its password, must still connect.
        QVERIFY(m_app->ValidateLogin(QStringLiteral("سالم"), QStringLiteral("سر-سالم"), remembered));
    }

    void firstRunSetsTheAdministratorPassword()
    {
        db().Disconnect();
        const bool embedded = TKelTestDatabase::backendUnderTest() == TKelBackend::SQLite;
        // Only the embedded SQLite backend needs a first run. Other backends stop after this
        // check.
        QCOMPARE(m_app->NeedsFirstRun(m_db->service()), embedded);
        if (!embedded)
            return;
        // The test expects the set-up to leave the database disconnected and no longer needing a
        // first run, with the administrator able to log in with the new password.
        m_app->CompleteFirstRun(QStringLiteral("كلمة أولى"), false);
        QVERIFY(!db().Connected());
        QVERIFY(!m_app->NeedsFirstRun(m_db->service()));
        QVERIFY(m_app->ValidateLogin(QStringLiteral("المدير"), QStringLiteral("كلمة أولى"), m_db->service()));
    }
};

// Builds the test program's main function for this class.
KEL_TEST_MAIN(TestLogin)
#include "tst_db_login.moc"

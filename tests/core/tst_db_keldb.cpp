// The database session: connecting, sequences, the login statements with
// hashed passwords, privileges, services, and a server that goes away.
#include "KelTestMainU.h"
#include "KelTestDbU.h"

#include "core/KelAppU.h"
#include "core/KelPasswordU.h"
#include "core/kelDbU.h"
#include "db/KelErrorsU.h"
#include "db/KelSequencesU.h"

#include <QProcess>
#include <functional>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>

// init gives every test a fresh database and application session, and cleanup tears both down
// again, so users, sequences and privileges written by one test never reach the next.
class TestKelDB : public QObject {
    Q_OBJECT

    std::unique_ptr<TKelTestDatabase> m_db;
    std::unique_ptr<TKelApp> m_app;

    // DB is reached through m_app, so this is only usable between init and cleanup.
    TKelDB& db() { return *m_app->DB; }

    // The column name is pasted into the statement text, so only fixed column names belong there.
    // The user name is bound as a parameter.
    QVariant userColumn(const QString& column, const QString& user)
    {
        return KelScalar(db().Connection, QStringLiteral("SELECT %1 FROM {manager}.KEL_USER WHERE USRNAME = ?").arg(column), {user});
    }

    void addUser(const QString& name, const QString& password)
    {
        // The password is stored exactly as given, unhashed, and the account is given an explicit
        // LOCKD value. plainPasswordIsRehashedOnce depends on finding that plain text first.
        db().Execute(QStringLiteral("INSERT INTO {manager}.KEL_USER (USRNAME, PWD, LOCKD) VALUES (?, ?, 'لا')"), {name, password});
    }

private Q_SLOTS:
    void init()
    {
        m_db = std::make_unique<TKelTestDatabase>();
        KEL_REQUIRE_DATABASE(*m_db);
        {
            // A server database is prepared by its administrator first.
            TKelConnection admin(QStringLiteral("admin"));
            // The administrator's connection lives only inside this block, so it is closed before
            // the application opens its own session.
            m_db->open(admin);
        }
        m_app = std::make_unique<TKelApp>();
        // The manager account name is set before Connect so the session starts with it in place.
        m_app->AppData.setDbmgruser(QStringLiteral("vymanager_21"));
        // Empty user and password leave the account to the test service itself.
        QVERIFY(db().Connect(QString(), QString(), m_db->service()));
    }

    void cleanup()
    {
        // The session goes first so its connection closes while the test database still exists.
        m_app.reset();
        m_db.reset();
    }

    void secondConnectChangesNothing()
    {
        const QString user = db().ConnUser;
        // Connecting again while connected is refused, and the current user, service and
        // connection all stay as they were.
        QVERIFY(!db().Connect(QStringLiteral("other"), QStringLiteral("secret"), QStringLiteral("elsewhere")));
        QCOMPARE(db().ConnUser, user);
        QCOMPARE(db().ConnService, m_db->service());
        QVERIFY(db().Connected());
    }

    void theServicesOwnAccountIsUsedAsGiven_data()
    {
        QTest::addColumn<bool>("throughServiceFile");
        QTest::newRow("URI naming its user") << false;
        QTest::newRow("service file section naming its user") << true;
    }

    void theServicesOwnAccountIsUsedAsGiven()
    {
        QFETCH(bool, throughServiceFile);
        if (db().Connection.dialect().backend() == TKelBackend::SQLite)
            QSKIP("an SQLite file has no accounts");
        const TKelServiceAddress address = m_db->address();
        // Looks a key up in the parsed service parameters and gives an empty string when the key
        // is absent.
        const auto parameter = [&address](const char* key) {
            for (const auto& [name, value] : address.pgParameters)
                if (name == QLatin1String(key))
                    return value;
            return QString();
        };
        QString service = m_db->service();
        QTemporaryDir dir;
        if (throughServiceFile) {
            QFile file(dir.filePath(QStringLiteral("pg_service.conf")));
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Text));
            // A decoy [other] section with user=nobody comes first, so reading the wrong section
            // would show up as the wrong user. The archive_test section copies the real host,
            // port, database and user.
            file.write(QStringLiteral("[other]\nuser=nobody\n[archive_test]\nhost=%1\nport=%2\ndbname=%3\nuser=%4\n")
                           .arg(parameter("host"), parameter("port"), parameter("dbname"), parameter("user"))
                           .toUtf8());
            file.close();
            // PGSERVICEFILE is the environment variable libpq reads to find a service file.
            qputenv("PGSERVICEFILE", file.fileName().toLocal8Bit());
            service = QStringLiteral("archive_test");
        }
        db().Disconnect();
        // The account named here does not exist. Connect must use the user the service names
        // rather than the one passed in.
        const bool connected = db().Connect(QStringLiteral("no_such_account"), QStringLiteral("x"), service);
        // The variable is cleared before the checks, because a failing QVERIFY returns at once and
        // would leave it set for later tests.
        qunsetenv("PGSERVICEFILE");
        QVERIFY(connected);
        QCOMPARE(db().ConnUser, parameter("user"));
    }

    void aRefusedConnectionSpeaksArabicThenTheServer()
    {
        if (db().Connection.dialect().backend() == TKelBackend::SQLite)
            QSKIP("an SQLite file has no accounts");
        QString service = m_db->service();
        // Any user= parameter is stripped from the URI so the account passed to Connect is the one
        // the server is asked about.
        service.remove(QRegularExpression(QStringLiteral("[?&]user=[^&]*")));
        db().Disconnect();
        try {
            db().Connect(QStringLiteral("ghost_account"), QString(), service);
            QFAIL("an account the server does not know connected");
        } catch (const EKelDBError& error) {
            // The message must open with the application's own failure text for this backend and
            // account. The server's wording comes after it, checked on the next line.
            QVERIFY2(error.message().startsWith(TKelDB::ConnectFailure(TKelBackend::PostgreSQL, QStringLiteral("ghost_account"))),
                     qPrintable(error.message()));
            QVERIFY(error.message().contains(QStringLiteral("\"ghost_account\""))); // the server's own words follow
        }
    }

    void connectTextNeverCarriesThePassword()
    {
        db().ConnUser = QStringLiteral("vydms");
        db().ConnPassword = QStringLiteral("s3cret");
        QCOMPARE(db().ConnectText(), QStringLiteral("vydms@") + m_db->service());
        QVERIFY(!db().ConnectText().contains(QStringLiteral("s3cret")));
    }

    void sequencesAdvance()
    {
        TKelConnection& connection = db().Connection;
        // The first two checks show that each draw from the main or the manager sequence goes up
        // by exactly one.
        const qlonglong first = KelNextKey(connection);
        QCOMPARE(KelNextKey(connection), first + 1);
        const qlonglong manager = KelNextManagerKey(connection);
        QCOMPARE(KelNextManagerKey(connection), manager + 1);
        const bool sqlite = connection.dialect().backend() == TKelBackend::SQLite;
        // SQLite keeps its counter under the row name SEQ, while PostgreSQL has a real sequence,
        // vydms.seq. That is the sequence KelNextKey has been drawing from, hence first + 2.
        const QString name = sqlite ? QStringLiteral("SEQ") : QStringLiteral("vydms.seq");
        QCOMPARE(KelNextSequenceValue(connection, name), first + 2);
        // A name carrying a quote and a comment marker must raise EKelDBError instead of being run
        // as SQL.
        QVERIFY_THROWS_EXCEPTION(EKelDBError, KelNextSequenceValue(connection, QStringLiteral("no_such_seq'; --")));
        // The session hands out the same keys, as texts.
        QCOMPARE(db().NextId(), QString::number(first + 3));
        QCOMPARE(db().NextValue(name), QString::number(first + 4));
        // The manager sequence has been drawn twice, so the session's next manager id is manager +
        // 2.
        QCOMPARE(db().NextManagerId(), QString::number(manager + 2));
    }

    // A sequence that is gone gives no key at all, never a key of 0.
    void drawingFromAMissingSequenceIsRefused_data()
    {
        QTest::addColumn<QString>("counter");  // SQLite's counter row
        QTest::addColumn<QString>("sequence"); // PostgreSQL's sequence
        QTest::addColumn<int>("draw");
        // draw picks the call to make: 0 for KelNextKey, 1 for KelReserveKeys and 2 for
        // KelNextManagerKey.
        QTest::newRow("next key") << "SEQ" << "{archive}.seq" << 0;
        QTest::newRow("reserved keys") << "SEQ" << "{archive}.seq" << 1;
        QTest::newRow("manager key") << "MANAGER.SEQ" << "{manager}.seq" << 2;
    }
    void drawingFromAMissingSequenceIsRefused()
    {
        QFETCH(QString, counter);
        QFETCH(QString, sequence);
        QFETCH(int, draw);
        TKelConnection& connection = db().Connection;
        const bool sqlite = connection.dialect().backend() == TKelBackend::SQLite;
        // On SQLite the counter is a row in KEL_SEQUENCES and deleting the row removes it. On
        // PostgreSQL the sequence itself is dropped.
        if (sqlite)
            db().Execute(QStringLiteral("DELETE FROM KEL_SEQUENCES WHERE NAME = ?"), {counter});
        else
            db().Execute(QStringLiteral("DROP SEQUENCE ") + sequence);
        const std::function<void()> draws[] = {[&] { KelNextKey(connection); }, [&] { KelReserveKeys(connection, 3); },
                                               [&] { KelNextManagerKey(connection); }};
        try {
            draws[draw]();
            QFAIL("a key was drawn from a missing sequence");
        } catch (const EKelDBError& error) {
            // Only the SQLite message is fixed by this code, and it must start with a set Arabic
            // word. A server's message is checked only for being thrown.
            if (sqlite) // a server names the missing sequence in its own words
                QVERIFY2(error.message().startsWith(QStringLiteral("التسلسل")), qPrintable(error.message()));
        }
    }

    void serverDateIsNow()
    {
        const QDateTime server = db().ServerDate();
        QVERIFY(server.isValid());
        // Both clocks must agree within two minutes, in either direction.
        QVERIFY(qAbs(server.secsTo(QDateTime::currentDateTime())) < 120);
    }

    void plainPasswordIsRehashedOnce()
    {
        // The quote inside the password checks that it is bound as a parameter and not pasted into
        // SQL.
        addUser(QStringLiteral("ali"), QStringLiteral("pa'ss"));
        QVERIFY(db().LoadUser(QStringLiteral("ali")));
        QVERIFY(!db().CheckPassword(QStringLiteral("ali"), QStringLiteral("wrong")));
        // A failed check must leave the stored plain password untouched.
        QCOMPARE(userColumn(QStringLiteral("PWD"), QStringLiteral("ali")).toString(), QStringLiteral("pa'ss"));
        QVERIFY(db().CheckPassword(QStringLiteral("ali"), QStringLiteral("pa'ss")));
        // The first correct check replaces the plain text with a hash.
        const QString stored = userColumn(QStringLiteral("PWD"), QStringLiteral("ali")).toString();
        QVERIFY(KelPassword::isHash(stored));
        QVERIFY(db().LoadUser(QStringLiteral("ali")));
        // After reloading the user, the same password still matches, now against the hash, and an
        // empty password is still refused.
        QVERIFY(db().CheckPassword(QStringLiteral("ali"), QStringLiteral("pa'ss")));
        QVERIFY(!db().CheckPassword(QStringLiteral("ali"), QString()));
    }

    void emptyPasswordNeverLogsIn()
    {
        // The administrator is seeded without a password.
        QVERIFY(db().LoadUser(QStringLiteral("المدير")));
        // An account with no stored password accepts no empty password. ChangePassword also
        // answers BAD_OPASS when the old password is empty.
        QVERIFY(!db().CheckPassword(QStringLiteral("المدير"), QString()));
        QCOMPARE(db().ChangePassword(QStringLiteral("المدير"), QStringLiteral("new"), QString()), QStringLiteral("BAD_OPASS"));
    }

    void loadUserReadsTheRow_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("found");
        QTest::newRow("existing") << QStringLiteral("ali") << true;
        QTest::newRow("missing") << QStringLiteral("nobody") << false;
        // Because the name is bound, the injection text is just a name that matches no row.
        QTest::newRow("injection") << QStringLiteral("x' OR '1'='1") << false;
    }
    void loadUserReadsTheRow()
    {
        QFETCH(QString, name);
        QFETCH(bool, found);
        addUser(QStringLiteral("ali"), QStringLiteral("p"));
        // Both flags are set on the row so LoadUser has to carry them into User.Locked and
        // User.Expired.
        db().Execute(QStringLiteral("UPDATE {manager}.KEL_USER SET LOCKD = 'نعم', Is_EXPIRED = 'نعم' WHERE USRNAME = ?"),
                     {QStringLiteral("ali")});
        QCOMPARE(db().LoadUser(name), found);
        if (found) {
            QVERIFY(m_app->User.Locked);
            QVERIFY(m_app->User.Expired);
            QCOMPARE(m_app->User.StoredPassword, QStringLiteral("p"));
        }
    }

    void changePasswordStoresAHash()
    {
        addUser(QStringLiteral("سارة"), QStringLiteral("old"));
        // The old password is compared exactly: "OLD" does not match "old".
        QCOMPARE(db().ChangePassword(QStringLiteral("سارة"), QStringLiteral("n3w'"), QStringLiteral("OLD")), QStringLiteral("BAD_OPASS"));
        QCOMPARE(db().ChangePassword(QStringLiteral("سارة"), QStringLiteral("n3w'"), QStringLiteral("old")), QStringLiteral("OK"));
        const QString stored = userColumn(QStringLiteral("PWD"), QStringLiteral("سارة")).toString();
        QVERIFY(KelPassword::isHash(stored));
        QVERIFY(KelPassword::matches(stored, QStringLiteral("n3w'")));
        QVERIFY(!userColumn(QStringLiteral("LAST_PWD_CHANGE"), QStringLiteral("سارة")).isNull());
        // The new hash must work as the old password for a further change.
        QCOMPARE(db().ChangePassword(QStringLiteral("سارة"), QStringLiteral("x"), QStringLiteral("n3w'")), QStringLiteral("OK"));
        // An unknown user gets the same BAD_OPASS answer as a wrong password.
        QCOMPARE(db().ChangePassword(QStringLiteral("nobody"), QStringLiteral("x"), QStringLiteral("x")), QStringLiteral("BAD_OPASS"));
    }

    void badLoginsCountFromNull()
    {
        addUser(QStringLiteral("ali"), QStringLiteral("p"));
        // addUser leaves BAD_LOGIN_CO unset, so the first increment has to start from null and two
        // calls must give 2.
        db().IncBadLogins(QStringLiteral("ali"));
        db().IncBadLogins(QStringLiteral("ali"));
        QCOMPARE(userColumn(QStringLiteral("BAD_LOGIN_CO"), QStringLiteral("ali")).toInt(), 2);
    }

    void privilegesThroughRoles()
    {
        addUser(QStringLiteral("ali"), QStringLiteral("p"));
        const QString insertPriv = QStringLiteral("INSERT INTO {manager}.KEL_PRIVS (ID, NAME, TYP, PROGID) VALUES (?, ?, 'PAGE', ?)");
        db().Execute(insertPriv, {QStringLiteral("TTestArchiveScreen"), QStringLiteral("المشروع"), QStringLiteral("vydms")});
        db().Execute(insertPriv, {QStringLiteral("TOtherScreen"), QStringLiteral("أخرى"), QStringLiteral("otherprog")});
        db().Execute(insertPriv, {QStringLiteral("TNotGranted"), QStringLiteral("لا"), QStringLiteral("vydms")});
        // Both roles grant TTestArchiveScreen. Only role 2 also grants TOtherScreen, and
        // TNotGranted is never linked to any role.
        for (int role : {1, 2}) {
            db().Execute(QStringLiteral("INSERT INTO {manager}.KEL_ROLE (ID, NAME) VALUES (?, ?)"), {role, QStringLiteral("r")});
            db().Execute(QStringLiteral("INSERT INTO {manager}.KEL_USER_ROLE (ID, USRNAME, ROLEID) VALUES (?, 'ali', ?)"),
                         {KelNextKey(db().Connection), role});
            db().Execute(QStringLiteral("INSERT INTO {manager}.KEL_ROLE_PRIV (ID, ROLEID, PRIVID) VALUES (?, ?, 'TTestArchiveScreen')"),
                         {KelNextKey(db().Connection), role});
        }
        db().Execute(QStringLiteral("INSERT INTO {manager}.KEL_ROLE_PRIV (ID, ROLEID, PRIVID) VALUES (?, 2, 'TOtherScreen')"),
                     {KelNextKey(db().Connection)});
        db().AfterLogin(QStringLiteral("ali"));
        // Three rows: TTestArchiveScreen twice, once per role, plus TOtherScreen. TOtherScreen
        // belongs to another program yet is still loaded and granted.
        QCOMPARE(db().Privileges->RecordCount(), 3); // granted twice through two roles
        QVERIFY(db().HasPrivilege(QStringLiteral("TTestArchiveScreen")));
        QVERIFY(db().HasPrivilege(QStringLiteral("TOtherScreen")));
        QVERIFY(!db().HasPrivilege(QStringLiteral("TNotGranted")));
        QVERIFY(!db().HasPrivilege(QStringLiteral("x' OR '1'='1")));
        // AfterLogin also stamps the user's last login time.
        QVERIFY(!userColumn(QStringLiteral("LastLogin"), QStringLiteral("ali")).isNull());
    }

    void servicesComeFromTheServiceFile()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("pg_service.conf"));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        // The file mixes a comment, a blank line and a section name padded with spaces. Only the
        // two section names, trimmed, should be listed.
        out.write("# archive servers\n[archive_main]\nhost=db1\n\n[  archive_test ]\ndbname=t\n");
        out.close();
        qputenv("PGSERVICEFILE", file.toLocal8Bit());
        // PGSYSCONFDIR points at a directory that does not exist, so no system-wide service file
        // can add entries.
        qputenv("PGSYSCONFDIR", dir.filePath(QStringLiteral("missing")).toLocal8Bit());
        QStringList services{QStringLiteral("kept")};
        db().ListServices(services);
        // Existing entries are kept, "local" is appended next, and then the file's sections follow
        // in file order.
        QCOMPARE(services, (QStringList{QStringLiteral("kept"), QStringLiteral("local"), QStringLiteral("archive_main"),
                                        QStringLiteral("archive_test")}));
        // ServiceFiles records the file that was read.
        QCOMPARE(db().ServiceFiles, QStringList{file});
        qunsetenv("PGSERVICEFILE");
        qunsetenv("PGSYSCONFDIR");
    }

    void statementFailsWhileServerIsDownThenRecovers()
    {
        if (db().Connection.dialect().backend() != TKelBackend::PostgreSQL)
            QSKIP("only a server can go away");
        // A private server, so that stopping it disturbs no other test.
        QTemporaryDir dir(QStringLiteral("/tmp/kelpg-restart-XXXXXX"));
        const QString script = QStringLiteral(KEL_SOURCE_DIR "/scripts/pg-throwaway.sh");
        // The port falls between 56000 and 56999 according to the process id.
        const QString port = QString::number(56000 + QCoreApplication::applicationPid() % 1000);
        // Runs the throwaway-server script with bash and waits up to 60 seconds. The call counts
        // as successful only if the script exits with 0, and the script's trimmed standard output
        // goes to `output` when asked for.
        auto server = [&](const QStringList& arguments, QString* output = nullptr) {
            QProcess process;
            process.start(QStringLiteral("bash"), QStringList{script} + arguments);
            const bool ok = process.waitForFinished(60000) && process.exitCode() == 0;
            if (output)
                *output = QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
            return ok;
        };
        QString uri;
        // Starting the server prints the URI the connection then opens. User and password are left
        // empty, so the account comes from the URI.
        QVERIFY(server({QStringLiteral("start"), dir.path(), port}, &uri));
        TKelConnection connection(QStringLiteral("restart"));
        connection.open(TKelServiceAddress::parse(uri), QString(), QString());
        QCOMPARE(connection.exec(QStringLiteral("SELECT 1")).next(), true);
        QVERIFY(server({QStringLiteral("stop"), dir.path()}));
        // With the server stopped, a statement must throw EKelDBError carrying a message instead
        // of returning an empty result.
        try {
            connection.exec(QStringLiteral("SELECT 1"));
            QFAIL("a statement ran on a stopped server");
        } catch (const EKelDBError& error) {
            QVERIFY(!error.message().isEmpty());
        }
        QVERIFY(server({QStringLiteral("start"), dir.path(), port}));
        // The server comes back on the same port and directory, and the same connection object
        // must run a statement again without being reopened.
        QSqlQuery again = connection.exec(QStringLiteral("SELECT 2"));
        QVERIFY(again.next());
        QCOMPARE(again.value(0).toInt(), 2);
        // The private server is stopped again so it does not outlive the test.
        QVERIFY(server({QStringLiteral("stop"), dir.path()}));
    }
};

KEL_TEST_GUILESS_MAIN(TestKelDB)
#include "tst_db_keldb.moc"

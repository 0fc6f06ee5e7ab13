// The administrator commands of the command line on the backend under test.
#include "KelTestMainU.h"
#include "KelTestDbU.h"

#include "app/VyAppMainU.h"
#include "app/VyCommandsU.h"
#include "core/KelPasswordU.h"
#include "core/kelDbU.h"
#include "db/KelErrorsU.h"
#include "db/KelSchemaU.h"
#include "db/KelSearchTextU.h"
#include "imaging/formats/GraphicFormatsU.h"
#include "tests/ocr/OcrTestPagesU.h"

#include <QBuffer>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QCryptographicHash>

// Runs the command-line entry point VyRunCommand in the test process against the backend under
// test and checks the exit status, the printed text and the database left behind. run builds and
// initialises a new TVyMyApp for each call and passes string-backed streams for input, output and
// errors, with the program name placed before the arguments. The tests expect status 0 for
// success, 1 for a refused or failed command, 2 for an unknown option and -1 when no command is
// given. They cover schema creation and upgrades, the program's account, backup and restore,
// templates, role grants, reindexing, text recognition, passwords and refusal to alter another
// program's SQLite file.
class TestCommands : public QObject {
    Q_OBJECT

    struct Outcome {
        // The command's return value, with the meanings listed for the class.
        int status;
        QString out;
        QString err;
    };

    static Outcome run(const QStringList& arguments, const QString& stdinText = QString())
    {
        TVyMyApp app;
        app.Init();
        // stdinText is what the command reads as typed input, such as a password followed by a
        // newline.
        QString in = stdinText, out, err;
        QTextStream input(&in), output(&out), errors(&err);
        // The program name goes first, so the arguments sit where a real command line puts them.
        const int status = VyRunCommand(app, QStringList{QStringLiteral("vydms")} + arguments, input, output, errors);
        return {status, out, err};
    }

    // Receives the user-scope settings files for every test in this class.
    QTemporaryDir m_settings;

    // Another program's SQLite database, in the rollback journal mode, or a
    // file that is no database at all.
    static void writeForeignFile(const QString& path, bool database)
    {
        // The non-database case: 4096 'x' bytes that no SQLite header can match.
        if (!database) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(4096, 'x'));
            return;
        }
        TKelConnection other(QStringLiteral("other_program"));
        other.open(TKelServiceAddress::parse(path), QString(), QString());
        // The rollback journal mode removes its journal after each write, so the folder holds just
        // the one file when the test lists it.
        other.exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
        other.exec(QStringLiteral("CREATE TABLE their_notes (id INTEGER PRIMARY KEY, note TEXT)"));
        other.exec(QStringLiteral("INSERT INTO their_notes (note) VALUES (?)"), {QStringLiteral("ملاحظة")});
    }

    static QByteArray checksum(const QString& path)
    {
        // SHA-256 of the whole file, or empty when it cannot be opened; equal sums show the file
        // unchanged byte for byte.
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
                                              : QByteArray();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Both settings formats of the user scope point into the temporary folder, so no test
        // touches the real settings.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settings.path());
    }

    void foreignSqliteFileIsLeftUnchanged_data()
    {
        QTest::addColumn<QStringList>("arguments"); // "FILE" names the foreign file; empty: the login
        QTest::addColumn<bool>("database");
        // A real template file, so install-template fails only because of the target file.
        const QString letter = QStringLiteral(KEL_TEST_DATA "/templates/letter.json");
        // An empty argument list stands for the login check rather than a command.
        const QList<QPair<const char*, QStringList>> commands = {
            {"init-db", {"--init-db", "FILE"}},         {"set-password", {"--set-password", "المدير", "FILE"}},
            {"sample-data", {"--sample-data", "FILE"}}, {"install-template", {"--install-template", letter, "FILE"}},
            {"reindex", {"--reindex", "FILE"}},         {"ocr", {"--ocr", "FILE"}},
            {"login", {}}};
        // Each of the 7 entries yields two rows, one per kind of foreign file: 14 rows in all.
        for (const auto& [name, arguments] : commands) {
            QTest::addRow("%s, foreign database", name) << arguments << true;
            QTest::addRow("%s, not a database", name) << arguments << false;
        }
    }

    void foreignSqliteFileIsLeftUnchanged()
    {
        if (TKelTestDatabase::backendUnderTest() != TKelBackend::SQLite)
            QSKIP("a server's foreign schemas are checked by the schema tests");
        QFETCH(QStringList, arguments);
        QFETCH(bool, database);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("their.db"));
        writeForeignFile(path, database);
        const QByteArray before = checksum(path);
        const QStringList filesBefore = QDir(dir.path()).entryList(QDir::Files);
        // The login path must throw a schema error for the foreign file rather than open or change
        // it.
        if (arguments.isEmpty()) {
            TVyMyApp app;
            app.Init();
            QVERIFY_THROWS_EXCEPTION(EKelSchemaError, app.ValidateLogin(QStringLiteral("المدير"), QStringLiteral("x"), path));
        } else {
            // The placeholder becomes the file's path; the input answers a password prompt where a
            // command asks for one.
            arguments.replaceInStrings(QStringLiteral("FILE"), path);
            const Outcome outcome = run(arguments, QStringLiteral("كلمة\n"));
            // Status 1 with the message that nothing in the file was changed.
            QCOMPARE(outcome.status, 1);
            QVERIFY2(outcome.err.contains(QStringLiteral("ولم يُغيَّر فيها شيء")), qPrintable(outcome.err));
        }
        QCOMPARE(checksum(path), before);
        // Along with the unchanged bytes, no journal or other new file may appear beside the
        // foreign file.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), filesBefore);
    }

    void noCommandStartsTheProgram()
    {
        // No arguments returns -1; an unknown option returns 2.
        QCOMPARE(run({}).status, -1);
        QCOMPARE(run({QStringLiteral("--no-such-option")}).status, 2);
    }

    void initDbCreatesThenKeeps()
    {
        KEL_TEST_DATABASE(db);
        // The first init builds the schema; the second must report 0 applied steps, leaving the
        // schema current.
        const Outcome first = run({QStringLiteral("--init-db"), db.service()});
        QVERIFY2(first.status == 0, qPrintable(first.err));
        TKelConnection connection(QStringLiteral("check"));
        db.open(connection, false);
        QCOMPARE(TKelSchema::inspect(connection), TKelSchema::State::Current);
        const Outcome again = run({QStringLiteral("--init-db"), db.service()});
        QCOMPARE(again.status, 0);
        QVERIFY(again.out.contains(QStringLiteral("عدد الخطوات المطبقة: 0")));
        // A new archive gets the general template at the top, once.
        QVERIFY(first.out.contains(QStringLiteral("مستند عام")));
        // The general template is announced only by the run that created the archive, and exactly
        // one PROJID 0 row exists afterwards.
        QVERIFY(!again.out.contains(QStringLiteral("مستند عام")));
        TKelConnection archive(QStringLiteral("archive"));
        db.open(archive, false);
        QCOMPARE(KelScalar(archive, QStringLiteral("SELECT count(*) FROM {archive}.T_METADATA WHERE PROJID = 0")).toInt(), 1);
    }

    void initDbNamesCreatesAndGrantsTheProgramsAccount()
    {
        const QString account = QStringLiteral("vydms_account_test");
        {
            KEL_TEST_DATABASE(db);
            if (TKelTestDatabase::backendUnderTest() == TKelBackend::SQLite)
                QSKIP("an SQLite file has no accounts");
            // The role is dropped first, so the run starts without it.
            TKelTestDatabase::adminExec(QStringLiteral("DROP ROLE IF EXISTS ") + account);
            // The program's account name comes from the settings the command reads.
            QSettings(QStringLiteral("KelSoft"), QStringLiteral("vydms")).setValue(QStringLiteral("DbUserName"), account);
            // The service names no account: the administrator's comes from libpq's environment.
            QString service = db.service();
            const QString administrator = TKelServiceAddress::parse(service).namedUser();
            service.remove(QRegularExpression(QStringLiteral("[?&]user=[^&]*")));
            qputenv("PGUSER", administrator.toUtf8());
            // Without --create-account the command only prints the account's name and the option;
            // the second run creates the role and grants it access.
            const Outcome told = run({QStringLiteral("--init-db"), service});
            const Outcome created = run({QStringLiteral("--init-db"), service, QStringLiteral("--create-account")});
            // PGUSER is cleared before the checks, so a failed check does not leave it set for
            // later tests.
            qunsetenv("PGUSER");
            QVERIFY2(told.status == 0 && created.status == 0, qPrintable(told.err + created.err));
            QVERIFY(told.out.contains(QStringLiteral("«%1»").arg(account)));
            QVERIFY(told.out.contains(QStringLiteral("--create-account")));
            QVERIFY(created.out.contains(QStringLiteral("أنشئ الحساب «%1»").arg(account)));
            // The program's account now reads the archive, the general template's table included.
            TKelConnection program(QStringLiteral("program"));
            // Connecting as the program's account with an empty password, it can read an empty
            // template table and a non-empty user table.
            program.open(TKelServiceAddress::parse(service), account, QString());
            QCOMPARE(KelScalar(program, QStringLiteral("SELECT count(*) FROM {archive}.TPL_GENERAL")).toInt(), 0);
            QVERIFY(KelScalar(program, QStringLiteral("SELECT count(*) FROM {manager}.KEL_USER")).toInt() > 0);
            // The setting is removed so later tests read the default account name again.
            QSettings(QStringLiteral("KelSoft"), QStringLiteral("vydms")).remove(QStringLiteral("DbUserName"));
        }
        // The block has ended, so the test database declared in it is out of scope when the role
        // is dropped.
        TKelTestDatabase::adminExec(QStringLiteral("DROP ROLE IF EXISTS ") + account);
    }

    void backupThenRestoreIntoANewDatabase()
    {
        KEL_TEST_DATABASE(db);
        QVERIFY(run({QStringLiteral("--init-db"), db.service()}).status == 0);
        // The administrator's password comes from the input line, so the restored database can be
        // checked by logging in with it.
        QVERIFY(run({QStringLiteral("--set-password"), QStringLiteral("المدير"), db.service()},
                    QStringLiteral("سر المدير\n"))
                    .status
                == 0);
        QTemporaryDir dir;
        const QString dump = dir.filePath(QStringLiteral("nightly.dump"));
        // The command-line backup keeps the given name, and the log row below is found by FILENAME
        // 'nightly.dump'.
        const Outcome backedUp = run({QStringLiteral("--backup"), db.service(), dump});
        QVERIFY2(backedUp.status == 0, qPrintable(backedUp.err + backedUp.out));
        QVERIFY(backedUp.out.contains(QStringLiteral("انتهى تنفيذ برنامج التصدير.")));
        TKelConnection source(QStringLiteral("source"));
        db.open(source, false);
        QCOMPARE(KelScalar(source,
                           QStringLiteral("SELECT BACK_RES FROM {manager}.KEL_BACKUP WHERE FILENAME = 'nightly.dump'"))
                     .toString(),
                 QStringLiteral("تم النسخ الاحتياطي بنجاح"));

        KEL_TEST_DATABASE(target);
        {
            TKelConnection empty(QStringLiteral("make_empty"));
            target.open(empty, false);
        }
        // Restores into a second database opened empty by the throwaway connection above.
        const Outcome restored = run({QStringLiteral("--restore"), dump, target.service()});
        QVERIFY2(restored.status == 0, qPrintable(restored.err + restored.out));
        QVERIFY(restored.out.contains(QStringLiteral("تمت الاستعادة")));
        {
            TVyMyApp app;
            app.Init();
            // Logging in with the password set before the backup proves the users and their hashes
            // came across.
            QVERIFY(app.ValidateLogin(QStringLiteral("المدير"), QStringLiteral("سر المدير"), target.service()));
        }
        // A database that holds an archive is not overwritten unless asked to.
        const Outcome again = run({QStringLiteral("--restore"), dump, target.service()});
        QCOMPARE(again.status, 1);
        QVERIFY(again.err.contains(QStringLiteral("--replace")));
        const Outcome replaced =
            run({QStringLiteral("--restore"), dump, target.service(), QStringLiteral("--replace")});
        QVERIFY2(replaced.status == 0, qPrintable(replaced.err));

        // A truncated dump is refused before anything is written.
        QFile file(dump);
        // Cutting the last 100 bytes is enough for the restore into a third database to refuse
        // with status 1 and the incomplete-dump message.
        QVERIFY(file.resize(file.size() - 100));
        KEL_TEST_DATABASE(other);
        const Outcome refused = run({QStringLiteral("--restore"), dump, other.service()});
        QCOMPARE(refused.status, 1);
        QVERIFY(refused.err.contains(QStringLiteral("ناقصة")));
    }

    // The program takes the image decoder's limits from its settings file.
    void imagingLimitsComeFromTheSettingsFile()
    {
        QSettings settings(QStringLiteral("KelSoft"), QStringLiteral("vydms"));
        settings.setValue(QStringLiteral("Imaging/MaxPageWidth"), 640);
        // sync writes the value to the settings file before the app is constructed.
        settings.sync();
        const TVyMyApp limited;
        // The app sets the limits on the shared TGraphicFormats instance when it is constructed.
        QCOMPARE(TGraphicFormats::Instance().Limits.MaxWidth, 640);
        settings.remove(QStringLiteral("Imaging"));
        settings.sync();
        // A second app, built after the setting is removed, puts the default width back on the
        // shared instance for later tests.
        const TVyMyApp unlimited;
        QCOMPARE(TGraphicFormats::Instance().Limits.MaxWidth, TImageLimits().MaxWidth);
    }

    void initDbRefusesANewerDatabaseUntouched()
    {
        KEL_TEST_DATABASE(db);
        TKelConnection connection(QStringLiteral("check"));
        db.open(connection);
        // Marking the database 5 versions ahead of the program makes init refuse it as newer.
        const int future = TKelSchema::programVersion(connection.dialect().backend()) + 5;
        connection.exec(QStringLiteral("UPDATE {manager}.KEL_SCHEMA_VERSION SET VERSION = ?"), {future});
        const Outcome outcome = run({QStringLiteral("--init-db"), db.service()});
        QCOMPARE(outcome.status, 1);
        QVERIFY(outcome.err.contains(QStringLiteral("أحدث")));
        // The refused init left the stored version as it was.
        QCOMPARE(TKelSchema::databaseVersion(connection), future);
    }

    void installTemplateCommand()
    {
        KEL_TEST_DATABASE(db);
        const QString good = QStringLiteral(KEL_TEST_DATA "/templates/letter.json");
        const Outcome installed = run({QStringLiteral("--install-template"), good, db.service()});
        QVERIFY2(installed.status == 0, qPrintable(installed.err));
        TKelConnection connection(QStringLiteral("check"));
        db.open(connection);
        QSqlQuery row = connection.exec(QStringLiteral("SELECT TABLE_NAME FROM {archive}.T_METADATA"));
        QVERIFY(row.next());
        // Compared in upper case, so the letter case the backend stores does not matter.
        QCOMPARE(row.value(0).toString().toUpper(), QStringLiteral("TPL_LETTER"));
        // A missing template file ends with status 1 and some error text.
        const Outcome missing = run({QStringLiteral("--install-template"), good + QStringLiteral(".missing"), db.service()});
        QCOMPARE(missing.status, 1);
        QVERIFY(!missing.err.isEmpty());
    }

    void grantRoleMakesTheUserAndARoleThatOpensTheScreens()
    {
        KEL_TEST_DATABASE(db);
        const QString reader = QStringLiteral("سالم");
        // Two grants to the same user plus one to another: afterwards one role, two users and two
        // memberships must exist.
        for (const QString& user : {reader, reader, QStringLiteral("ليلى")}) { // a second grant adds nothing
            const Outcome granted = run({QStringLiteral("--grant-role"), user, QStringLiteral("القراء"), db.service()});
            QVERIFY2(granted.status == 0, qPrintable(granted.err));
        }
        TKelConnection connection(QStringLiteral("check"));
        db.open(connection, false);
        const auto count = [&](const QString& text) { return KelScalar(connection, text).toInt(); };
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM {manager}.KEL_ROLE WHERE NAME = 'القراء'")), 1);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM {manager}.KEL_USER WHERE USRNAME IN ('سالم', 'ليلى')")), 2);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM {manager}.KEL_USER_ROLE u JOIN {manager}.KEL_ROLE r "
                                      "ON r.ID = u.ROLEID WHERE r.NAME = 'القراء'")),
                 2);
        // The role gets one privilege row per screen the program registers under 'vydms'.
        const int screens = count(QStringLiteral("SELECT count(*) FROM {manager}.KEL_PRIVS WHERE PROGID = 'vydms'"));
        QVERIFY(screens > 0);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM {manager}.KEL_ROLE_PRIV p JOIN {manager}.KEL_ROLE r "
                                      "ON r.ID = p.ROLEID WHERE r.NAME = 'القراء'")),
                 screens);
    }

    void reindexWritesTheSearchTexts()
    {
        KEL_TEST_DATABASE(db);
        TKelConnection connection(QStringLiteral("check"));
        db.open(connection);
        // The document row gets a name and notes, but no search text until the command writes it.
        connection.exec(QStringLiteral(
            "INSERT INTO {archive}.VYPROJ_DOCS (ID, PROJID, NAME, NOTES) VALUES (5, 1, 'أرشيف', 'قديم')"));
        const Outcome done = run({QStringLiteral("--reindex"), db.service()});
        QVERIFY2(done.status == 0, qPrintable(done.err));
        // One document found and one indexed.
        QVERIFY2(done.out.contains(QStringLiteral("فهرسة نصوص البحث: 1 من 1")), qPrintable(done.out));
        // The search text is the name and the notes joined by a space.
        QCOMPARE(KelScalar(connection, QStringLiteral("SELECT MTEXT FROM {archive}.FULLSEARCH_MASTER WHERE ID = 5"))
                     .toString(),
                 QStringLiteral("أرشيف قديم"));
    }

    void ocrDrainsTheQueue()
    {
        KEL_TEST_DATABASE(db);
        TKelConnection connection(QStringLiteral("check"));
        db.open(connection);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        KelOcrRenderLines({QStringLiteral("تقرير الإجازات السنوية لموظفي الأرشيف الوطني")}, 2200).save(&buffer, "PNG");
        // The rendered page is stored in the database as file 7 of document 5, which queues it for
        // recognition.
        connection.exec(QStringLiteral("INSERT INTO {archive}.VYPROJ_DOCS_FOLDERS (ID, PROJID, DOCID, NAME, FILE_MIME, "
                                       "FILE_EXT, BIN_ON_DB) VALUES (7, 1, 5, 'letter.png', 'image/png', 'png', ?)"),
                        {png});
        const Outcome done = run({QStringLiteral("--ocr"), db.service()});
        QVERIFY2(done.status == 0, qPrintable(done.err));
        // The run reports no pages left in the queue.
        QVERIFY2(done.out.contains(QStringLiteral("التعرف على النصوص: 0 صفحة متبقية")), qPrintable(done.out));
        const QString text = KelScalar(connection, QStringLiteral("SELECT MTEXT FROM {archive}.FULLSEARCH_MASTER "
                                                                  "WHERE FILEID = 7 AND PAGE_NO = 1"))
                                 .toString();
        // Both sides go through KelSearchText before the containment check, so small differences
        // in the recognised letters do not fail it.
        QVERIFY2(KelSearchText(text).contains(KelSearchText(QStringLiteral("الأرشيف"))), qPrintable(text));
        // --all reads every picture again: the page's row is written anew.
        const QString pageRow = QStringLiteral("SELECT ID FROM {archive}.FULLSEARCH_MASTER WHERE FILEID = 7 AND PAGE_NO = 1");
        const qlonglong before = KelScalar(connection, pageRow).toLongLong();
        const Outcome again = run({QStringLiteral("--ocr"), db.service(), QStringLiteral("--all")});
        QVERIFY2(again.status == 0, qPrintable(again.err));
        // With --all the page's row is written again and gets a higher ID than before.
        QVERIFY(KelScalar(connection, pageRow).toLongLong() > before);
    }

    void setPasswordStoresAHash_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("status");
        // A password with a quote and a semicolon must be stored like any other; an empty password
        // and an unknown user are refused with status 1.
        QTest::newRow("administrator") << QStringLiteral("المدير") << QStringLiteral("s'ecret;--") << 0;
        QTest::newRow("empty password") << QStringLiteral("المدير") << QString() << 1;
        QTest::newRow("unknown user") << QStringLiteral("nobody") << QStringLiteral("x") << 1;
    }
    void setPasswordStoresAHash()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(int, status);
        KEL_TEST_DATABASE(db);
        {
            TKelConnection prepare(QStringLiteral("prepare"));
            // The database is opened once before the command runs; the connection closes at the
            // block's end.
            db.open(prepare);
        }
        // The password is given as one input line.
        QCOMPARE(run({QStringLiteral("--set-password"), user, db.service()}, password + QLatin1Char('\n')).status, status);
        TKelConnection connection(QStringLiteral("check"));
        db.open(connection, false);
        // The administrator's row is loaded in every case, including the unknown user, whose
        // failed command must leave it as it was.
        QSqlQuery row = connection.run(QStringLiteral("login.load_user"), {{QStringLiteral("name"), QStringLiteral("المدير")}});
        QVERIFY(row.next());
        const QString stored = row.value(QStringLiteral("PWD")).toString();
        // The stored value matches the given password only when the command succeeded for the
        // administrator: in the "nobody" case the administrator's hash must not match "x".
        QCOMPARE(KelPassword::matches(stored, password), status == 0 && user == QStringLiteral("المدير"));
        // The password column is either empty or a hash, never the plain password.
        QVERIFY(stored.isEmpty() || KelPassword::isHash(stored));
    }
};

KEL_TEST_MAIN(TestCommands)
#include "tst_db_commands.moc"

// The administrator commands of the command line on the backend under test.
#include "KelTestDbU.h"

#include "app/VyAppMainU.h"
#include "app/VyCommandsU.h"
#include "core/KelPasswordU.h"
#include "core/kelDbU.h"
#include "db/KelSchemaU.h"

class TestCommands : public QObject {
    Q_OBJECT

    struct Outcome {
        int status;
        QString out;
        QString err;
    };

    static Outcome run(const QStringList& arguments, const QString& stdinText = QString())
    {
        TVyMyApp app;
        app.Init();
        QString in = stdinText, out, err;
        QTextStream input(&in), output(&out), errors(&err);
        const int status = VyRunCommand(app, QStringList{QStringLiteral("vydms")} + arguments, input, output, errors);
        return {status, out, err};
    }

private Q_SLOTS:
    void noCommandStartsTheProgram()
    {
        QCOMPARE(run({}).status, -1);
        QCOMPARE(run({QStringLiteral("--no-such-option")}).status, 2);
    }

    void initDbCreatesThenKeeps()
    {
        KEL_TEST_DATABASE(db);
        const Outcome first = run({QStringLiteral("--init-db"), db.service()});
        QVERIFY2(first.status == 0, qPrintable(first.err));
        TKelConnection connection(QStringLiteral("check"));
        db.open(connection, false);
        QCOMPARE(TKelSchema::inspect(connection), TKelSchema::State::Current);
        const Outcome again = run({QStringLiteral("--init-db"), db.service()});
        QCOMPARE(again.status, 0);
        QVERIFY(again.out.contains(QStringLiteral("عدد الخطوات المطبقة: 0")));
    }

    void initDbRefusesANewerDatabaseUntouched()
    {
        KEL_TEST_DATABASE(db);
        TKelConnection connection(QStringLiteral("check"));
        db.open(connection);
        const int future = TKelSchema::programVersion(connection.dialect().backend()) + 5;
        connection.exec(connection.render(QStringLiteral("UPDATE {manager}.KEL_SCHEMA_VERSION SET VERSION = ?")), {future});
        const Outcome outcome = run({QStringLiteral("--init-db"), db.service()});
        QCOMPARE(outcome.status, 1);
        QVERIFY(outcome.err.contains(QStringLiteral("أحدث")));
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
        QSqlQuery row = connection.exec(connection.render(QStringLiteral("SELECT TABLE_NAME FROM {archive}.T_METADATA")));
        QVERIFY(row.next());
        QCOMPARE(row.value(0).toString().toUpper(), QStringLiteral("TPL_LETTER"));
        const Outcome missing = run({QStringLiteral("--install-template"), good + QStringLiteral(".missing"), db.service()});
        QCOMPARE(missing.status, 1);
        QVERIFY(!missing.err.isEmpty());
    }

    void setPasswordStoresAHash_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("status");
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
            db.open(prepare);
        }
        QCOMPARE(run({QStringLiteral("--set-password"), user, db.service()}, password + QLatin1Char('\n')).status, status);
        TKelConnection connection(QStringLiteral("check"));
        db.open(connection, false);
        QSqlQuery row = connection.run(QStringLiteral("login.load_user"), {{QStringLiteral("name"), QStringLiteral("المدير")}});
        QVERIFY(row.next());
        const QString stored = row.value(QStringLiteral("PWD")).toString();
        QCOMPARE(KelPassword::matches(stored, password), status == 0 && user == QStringLiteral("المدير"));
        QVERIFY(stored.isEmpty() || KelPassword::isHash(stored));
    }
};

QTEST_MAIN(TestCommands)
#include "tst_db_commands.moc"

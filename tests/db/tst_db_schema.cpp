// Schema steps, version row, refusal of foreign or newer databases, and the
// statement catalogue resolving and preparing on the backend under test.
#include "KelTestMainU.h"
#include "KelTestDbU.h"

#include "db/KelErrorsU.h"
#include "db/KelSchemaU.h"
#include "db/KelSqlScriptU.h"

#include <QSqlError>

class TestDbSchema : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void freshDatabaseGetsEveryStep()
    {
        KEL_TEST_DATABASE(db);
        TKelConnection connection(QStringLiteral("schema"));
        db.open(connection, false);
        QCOMPARE(TKelSchema::inspect(connection), TKelSchema::State::Empty);
        const int applied = TKelSchema::upgrade(connection);
        QCOMPARE(applied, TKelSchema::steps(connection.dialect().backend()).size());
        QCOMPARE(TKelSchema::inspect(connection), TKelSchema::State::Current);
        QCOMPARE(TKelSchema::upgrade(connection), 0);
        // The administrator exists without a usable password.
        QSqlQuery user = connection.run(QStringLiteral("login.load_user"), {{QStringLiteral("name"), QStringLiteral("المدير")}});
        QVERIFY(user.next());
        QVERIFY(user.value(QStringLiteral("PWD")).toString().isEmpty());
    }

    void newerDatabaseIsRefusedUntouched()
    {
        KEL_TEST_DATABASE(db);
        TKelConnection connection(QStringLiteral("schema"));
        db.open(connection);
        const int future = TKelSchema::programVersion(connection.dialect().backend()) + 1;
        connection.exec(QStringLiteral("UPDATE {manager}.KEL_SCHEMA_VERSION SET VERSION = ?"), {future});
        QCOMPARE(TKelSchema::inspect(connection), TKelSchema::State::Newer);
        QVERIFY_THROWS_EXCEPTION(EKelSchemaError, TKelSchema::upgrade(connection));
        QCOMPARE(TKelSchema::databaseVersion(connection), future);
    }

    void foreignDatabaseIsRefusedUntouched()
    {
        KEL_TEST_DATABASE(db);
        TKelConnection connection(QStringLiteral("schema"));
        db.open(connection, false);
        const bool sqlite = connection.dialect().backend() == TKelBackend::SQLite;
        connection.exec(sqlite ? QStringLiteral("CREATE TABLE stranger (x INTEGER)")
                               : QStringLiteral("CREATE SCHEMA {manager}"));
        QCOMPARE(TKelSchema::inspect(connection), TKelSchema::State::Foreign);
        QVERIFY_THROWS_EXCEPTION(EKelSchemaError, TKelSchema::upgrade(connection));
        QCOMPARE(TKelSchema::databaseVersion(connection), 0);
    }

    void bothBackendsCarryTheSameSteps()
    {
        QList<int> sqlite, postgres;
        for (const auto& step : TKelSchema::steps(TKelBackend::SQLite))
            sqlite << step.number;
        for (const auto& step : TKelSchema::steps(TKelBackend::PostgreSQL))
            postgres << step.number;
        QVERIFY(!sqlite.isEmpty());
        QCOMPARE(sqlite, postgres);
    }

    void everyCatalogueKeyResolvesAndPrepares()
    {
        KEL_TEST_DATABASE(db);
        TKelConnection connection(QStringLiteral("schema"));
        db.open(connection);
        for (const QString& key : TKelStatementCatalogue::allKeys()) {
            QVERIFY2(connection.catalogue().contains(key), qPrintable(key));
            QSqlQuery query(connection.database());
            QVERIFY2(query.prepare(connection.statement(key)), qPrintable(key + QLatin1String(": ") + query.lastError().text()));
        }
    }

    void scriptSplitting_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("count");
        QTest::newRow("plain") << "select 1; select 2;" << 2;
        QTest::newRow("quoted semicolon") << "insert into t values ('a;b'); select 1" << 2;
        QTest::newRow("comment") << "-- a; b\nselect 1;" << 1;
        QTest::newRow("dollar body") << "create function f() returns int as $$ begin return 1; end; $$ language plpgsql; select 1;" << 2;
        QTest::newRow("trigger") << "create trigger t after insert on x begin update y set a = 1; update y set b = 2; end; select 1;" << 2;
    }
    void scriptSplitting()
    {
        QFETCH(QString, script);
        QFETCH(int, count);
        QCOMPARE(KelSqlScript::split(script).size(), count);
    }
};

KEL_TEST_GUILESS_MAIN(TestDbSchema)
#include "tst_db_schema.moc"

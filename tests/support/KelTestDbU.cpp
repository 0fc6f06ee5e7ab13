/*
 * Makes and drops a throwaway database for each test. On SQLite it is a file in the object's
 * temporary folder; on PostgreSQL it is a new database created through a short-lived
 * administrative connection to the server named by KEL_TEST_PG_URI. A setup failure is kept as a
 * reason rather than thrown, and KelDatabaseAvailable turns that reason into a skip or, under CI,
 * a failure. KelScalar and KelRefuseRows then work on connections opened on that database.
 */
#include "KelTestDbU.h"

#include "db/KelErrorsU.h"
#include "db/KelSchemaU.h"

#include <QCoreApplication>
#include <QUrl>
#include <QUrlQuery>

namespace {
QString adminUri()
{
    return qEnvironmentVariable("KEL_TEST_PG_URI");
}

QString withDatabase(const QString& uri, const QString& database)
{
    QUrl url(uri);
    url.setPath(QLatin1Char('/') + database);
    return url.toString();
}
} // namespace

TKelBackend TKelTestDatabase::backendUnderTest()
{
    return qEnvironmentVariable("KEL_TEST_BACKEND") == QLatin1String("postgres") ? TKelBackend::PostgreSQL
                                                                                   : TKelBackend::SQLite;
}

void TKelTestDatabase::adminExec(const QString& statement)
{
    // Each call opens a connection under a new name, so calls never share one.
    static int counter = 0;
    TKelConnection admin(QStringLiteral("kel_test_admin_%1").arg(++counter));
    admin.open(TKelServiceAddress::parse(adminUri()), QString(), QString());
    admin.exec(statement);
}

TKelTestDatabase::TKelTestDatabase()
{
    if (backendUnderTest() == TKelBackend::SQLite) {
        m_service = m_dir.filePath(QStringLiteral("test.sqlite"));
        return;
    }
    if (adminUri().isEmpty()) {
        m_reason = QStringLiteral("KEL_TEST_PG_URI is not set: no PostgreSQL server to test against");
        return;
    }
    static int counter = 0;
    // The process id and a per-process counter keep parallel test processes, and several databases
    // in one process, apart; pid 4120 making its third database gives "kelt_4120_3".
    m_pgName = QStringLiteral("kelt_%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
    try {
        adminExec(QStringLiteral("CREATE DATABASE ") + m_pgName);
    } catch (const EKelError& error) {
        // m_service stays empty here, so only the reason describes this object.
        m_reason = QStringLiteral("PostgreSQL is not reachable: ") + error.message();
        return;
    }
    m_service = withDatabase(adminUri(), m_pgName);
}

TKelTestDatabase::~TKelTestDatabase()
{
    // Only a PostgreSQL database this object created is dropped; an SQLite file goes away with
    // m_dir. FORCE ends sessions still connected to it.
    if (m_pgName.isEmpty() || !m_reason.isEmpty())
        return;
    try {
        adminExec(QStringLiteral("DROP DATABASE IF EXISTS ") + m_pgName + QStringLiteral(" WITH (FORCE)"));
    } catch (const EKelError&) {
        // A server stopped by the test itself leaves nothing to drop.
    }
}

void TKelTestDatabase::open(TKelConnection& connection, bool withSchema) const
{
    connection.open(address(), QString(), QString());
    if (withSchema)
        TKelSchema::upgrade(connection);
}

bool KelDatabaseAvailable(const TKelTestDatabase& db)
{
    if (db.unavailableReason().isEmpty())
        return true;
    const QByteArray reason = db.unavailableReason().toLocal8Bit();
    // Under CI the missing database is a failure, so a run cannot pass without having tested
    // anything.
    if (qEnvironmentVariableIsSet("CI"))
        QTest::qFail(reason.constData(), __FILE__, __LINE__);
    else
        QTest::qSkip(reason.constData(), __FILE__, __LINE__);
    return false;
}

QVariant KelScalar(TKelConnection& connection, const QString& text, const QVariantList& values)
{
    QSqlQuery query = connection.exec(text, values);
    // No row gives an invalid QVariant, which toInt and toLongLong turn into 0.
    return query.next() ? query.value(0) : QVariant();
}

void KelRefuseRows(TKelConnection& connection, const QString& table, const QString& event, const QString& condition,
                   const QString& message)
{
    // The name depends on the event only, so a database takes one refusal per event.
    const QString name = QStringLiteral("kel_refuse_") + event;
    if (connection.dialect().backend() == TKelBackend::SQLite) {
        connection.exec(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 WHEN %4 BEGIN SELECT RAISE(ABORT, '%5'); END")
                            .arg(name, event, table, condition, message));
        return;
    }
    // PostgreSQL needs a plpgsql function. A BEFORE trigger returning NULL silently skips the row,
    // and NEW is NULL on DELETE, so the function returns OLD there and NEW otherwise.
    connection.exec(
        QStringLiteral("CREATE FUNCTION {archive}.%1() RETURNS trigger AS $$ BEGIN IF %2 THEN RAISE EXCEPTION '%3'; END IF; "
                       "IF TG_OP = 'DELETE' THEN RETURN OLD; END IF; RETURN NEW; END $$ LANGUAGE plpgsql")
            .arg(name, condition, message));
    connection.exec(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON {archive}.%3 FOR EACH ROW EXECUTE FUNCTION {archive}.%1()")
                        .arg(name, event, table));
}

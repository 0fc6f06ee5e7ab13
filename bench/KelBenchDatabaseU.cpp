/*
 * Gives each benchmark run a database of its own: an SQLite file in a temporary directory, or a
 * PostgreSQL database created on a given server and dropped on destruction. Creating and dropping
 * go through a short-lived connection to the server's own database. KelOnEachBenchConnection ties
 * the backends, a fresh database and an optional schema together.
 */
#include "bench/KelBenchDatabaseU.h"

#include "db/KelConnectionU.h"
#include "db/KelErrorsU.h"
#include "db/KelSchemaU.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QUrl>
#include <QUrlQuery>

#include <cstdio>

TKelBenchDatabase::TKelBenchDatabase(const QString& server)
{
    if (server.isEmpty()) {
        // Nothing to drop: m_name stays empty, and the temporary directory removes the file along
        // with itself.
        m_service = m_dir.filePath(QStringLiteral("bench.sqlite"));
        return;
    }
    m_server = TKelServiceAddress::parse(server);
    const QString name = QStringLiteral("kel_bench_%1_%2")
                             .arg(QCoreApplication::applicationPid())
                             .arg(QDateTime::currentMSecsSinceEpoch());
    onServer(QStringLiteral("CREATE DATABASE ") + name);
    // Set only once CREATE succeeded, so the destructor drops only a database this object made.
    m_name = name;
    // The server's own parameters with the database named anew, as a URI.
    QUrlQuery query;
    for (const auto& [key, value] : m_server.pgParameters)
        if (key != QLatin1String("dbname"))
            query.addQueryItem(key, QString::fromLatin1(QUrl::toPercentEncoding(value)));
    query.addQueryItem(QStringLiteral("dbname"), m_name);
    m_service = QStringLiteral("postgresql:///?") + query.toString(QUrl::FullyEncoded);
}

TKelBenchDatabase::~TKelBenchDatabase()
{
    if (m_name.isEmpty())
        return;
    // Errors are printed, not thrown, since an exception leaving a destructor ends the program.
    try {
        onServer(QStringLiteral("DROP DATABASE IF EXISTS ") + m_name);
    } catch (const EKelError& error) {
        std::fprintf(stderr, "database %s left behind: %s\n", qPrintable(m_name), qPrintable(error.message()));
    }
}

void TKelBenchDatabase::onServer(const QString& statement) const
{
    // A new connection each time, to the server's own database, because PostgreSQL cannot drop the
    // database a session is on.
    TKelConnection server(QStringLiteral("kel_bench_server"));
    server.open(m_server, QString(), QString());
    server.exec(statement);
}

void KelOnEachBackend(const std::function<void(const QString& server, const QString& backend)>& measure)
{
    measure(QString(), QStringLiteral("sqlite"));
    const QString server = qEnvironmentVariable("KEL_TEST_PG_URI");
    if (server.isEmpty())
        std::printf("postgres: skipped (KEL_TEST_PG_URI not set)\n");
    else
        measure(server, QStringLiteral("postgres"));
}

void KelOnEachBenchConnection(TKelBenchSchema schema,
                              const std::function<void(TKelConnection& db, const QString& backend)>& measure)
{
    KelOnEachBackend([&](const QString& server, const QString& backend) {
        // Declared before db, so the connection closes before the database is dropped; PostgreSQL
        // refuses to drop a database with open sessions.
        const TKelBenchDatabase database(server);
        TKelConnection db(QStringLiteral("bench_") + backend);
        db.open(TKelServiceAddress::parse(database.service()), QString(), QString());
        if (schema == TKelBenchSchema::Archive)
            TKelSchema::upgrade(db);
        measure(db, backend);
    });
}

int KelRunBench(const std::function<void()>& work)
{
    try {
        work();
    } catch (const EKelError& error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.message()));
        return 1;
    }
    return 0;
}

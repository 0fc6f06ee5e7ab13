#pragma once
// A fresh database on the backend under test (KEL_TEST_BACKEND: "sqlite" or
// "postgres"): an SQLite file in a temporary folder, or a new database on the
// throwaway PostgreSQL server named by KEL_TEST_PG_URI.  Dropped afterwards.
#include "db/KelConnectionU.h"

#include <QTemporaryDir>
#include <QTest>

class TKelTestDatabase {
public:
    TKelTestDatabase();
    ~TKelTestDatabase();
    TKelTestDatabase(const TKelTestDatabase&) = delete;
    TKelTestDatabase& operator=(const TKelTestDatabase&) = delete;

    static TKelBackend backendUnderTest();
    // Empty when the database could be made; otherwise why not.
    const QString& unavailableReason() const { return m_reason; }
    // The service text that names this database (a file path or a URI).
    const QString& service() const { return m_service; }
    TKelServiceAddress address() const { return TKelServiceAddress::parse(m_service); }

    // Opens `connection` on this database; with `withSchema`, applies every schema step.
    void open(TKelConnection& connection, bool withSchema = true) const;

    // Runs a statement on a separate administrative connection to the server
    // (PostgreSQL only), e.g. to end the test's sessions.
    static void adminExec(const QString& statement);

private:
    QTemporaryDir m_dir;
    QString m_service;
    QString m_pgName;
    QString m_reason;
};

// The first value of the first row of a statement (tokens rendered, values
// bound); invalid when there is no row.
QVariant KelScalar(TKelConnection& connection, const QString& text, const QVariantList& values = {});

// Makes the database refuse `event` ("INSERT" or "DELETE") of rows of an
// archive table for which `condition` (on NEW or OLD) holds, with `message`
// as the database's error text.  The program's own names and texts only.
void KelRefuseRows(TKelConnection& connection, const QString& table, const QString& event, const QString& condition,
                   const QString& message);

// Whether `db` could be made; when not, the running test is skipped (outside
// CI) or failed (in CI), and the caller returns.
bool KelDatabaseAvailable(const TKelTestDatabase& db);

#define KEL_REQUIRE_DATABASE(db)                                                            \
    if (!KelDatabaseAvailable(db))                                                          \
    return

// Creates `db` for the running test, or skips / fails as above.
#define KEL_TEST_DATABASE(db)                                                               \
    TKelTestDatabase db;                                                                    \
    KEL_REQUIRE_DATABASE(db)

#pragma once
// A database made for one benchmark run alone and removed afterwards, also
// when the run fails: a new SQLite file, or on a PostgreSQL server a database
// named after the process and the time, so that runs never share one.
#include "db/KelConnectionU.h"
#include "db/KelServiceU.h"

#include <QTemporaryDir>

#include <functional>

class TKelBenchDatabase {
public:
    // `server` empty: an SQLite file; otherwise a PostgreSQL service text of any
    // form (URI, service name), whose own database is used only to make and drop ours.
    explicit TKelBenchDatabase(const QString& server);
    ~TKelBenchDatabase();
    TKelBenchDatabase(const TKelBenchDatabase&) = delete;
    TKelBenchDatabase& operator=(const TKelBenchDatabase&) = delete;

    // The service text naming the new database.
    const QString& service() const { return m_service; }

private:
    void onServer(const QString& statement) const;

    QTemporaryDir m_dir;
    TKelServiceAddress m_server;
    QString m_name;
    QString m_service;
};

// Runs `measure` with SQLite (server empty, backend "sqlite"), then with the PostgreSQL server that
// KEL_TEST_PG_URI names (backend "postgres"), or says that run is skipped.
void KelOnEachBackend(const std::function<void(const QString& server, const QString& backend)>& measure);

// Whether a benchmark's fresh database gets the archive's tables first.
enum class TKelBenchSchema { Empty, Archive };

// Runs `measure` on a connection to a fresh database of each backend, as KelOnEachBackend does.
void KelOnEachBenchConnection(TKelBenchSchema schema,
                              const std::function<void(TKelConnection& db, const QString& backend)>& measure);

// A benchmark program's work: an EKelError ends it with its message on standard error and status 1.
int KelRunBench(const std::function<void()>& work);

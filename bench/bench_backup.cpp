// Backup and restore of the large archive against the bare tools doing the
// same work in the same run: the backup (log row, pg_dump or SQLite's online
// backup, manifest with row counts and checksum) against a bare
// `pg_dump -Fc` / `sqlite3 .backup`; the restore (checksum, tool, row
// counts) against a bare `pg_restore` / file copy (synced to the disk, as the
// restore's copy is).
// Usage: bench_backup [documents] [pairs]
//   documents: default 2000 (CI); 100000 by hand gives 1,000,000 file rows.
//   PostgreSQL figures when KEL_TEST_PG_URI names a server.
#include "admin/KelRestoreU.h"
#include "archive/sample/LargeArchiveU.h"
#include "bench/KelBenchDatabaseU.h"
#include "bench/KelBenchProgramU.h"
#include "bench/KelBenchU.h"
#include "db/KelErrorsU.h"
#include "db/KelSchemaU.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

#include <unistd.h>

namespace {
TKelBackupSource sourceOf(const QString& service)
{
    return {TKelServiceAddress::parse(service), TKelSchemaNames(), QString(), QString()};
}

// The bare tool, as the backup would run it but without anything around it.
void runBare(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitCode() != 0)
        throw EKelError(program + QStringLiteral(" failed"));
}

double backUp(TKelConnection& connection, const TKelBackupSource& source, const QString& dump)
{
    QFile::remove(dump);
    TKelBackupRun run(connection, source, QStringLiteral("bench"));
    QEventLoop loop;
    QObject::connect(&run, &TKelBackupRun::Done, &loop, &QEventLoop::quit);
    const double seconds = KelSeconds([&] {
        run.Start(dump, QStringLiteral("bench"));
        if (run.Running())
            loop.exec();
    });
    if (!run.Ok)
        throw EKelError(run.Result);
    return seconds;
}

double bareBackUp(const TKelBackupSource& source, const QString& dump)
{
    QFile::remove(dump);
    return KelSeconds([&] {
        if (source.Address.backend == TKelBackend::PostgreSQL)
            runBare(QStringLiteral("pg_dump"),
                    {QStringLiteral("-Fc"), QStringLiteral("-f"), dump, QStringLiteral("-n"), source.Names.manager,
                     QStringLiteral("-n"), source.Names.archive},
                    KelLibpqEnvironment(source));
        else
            runBare(QStringLiteral("sqlite3"), {source.Address.sqliteFile, QStringLiteral(".backup ") + dump},
                    QProcessEnvironment::systemEnvironment());
    });
}

// A fresh empty database for each restore, made outside the timing.
double restore(const QString& server, const QString& dump)
{
    const TKelBenchDatabase target(server);
    TKelConnection connection(QStringLiteral("bench_restore"));
    TKelRestore restorer(connection, sourceOf(target.service()), [](const QString&) {});
    return KelSeconds([&] { restorer.Run(dump, false); });
}

double bareRestore(const QString& server, const QString& dump)
{
    const TKelBenchDatabase target(server);
    const TKelBackupSource source = sourceOf(target.service());
    // The restore syncs its copy before it takes the target's place, so the bare copy is synced too.
    if (source.Address.backend == TKelBackend::SQLite)
        return KelSeconds([&] {
            QFile copy(source.Address.sqliteFile);
            if (!QFile::copy(dump, copy.fileName()) || !copy.open(QIODevice::ReadWrite)
                || ::fdatasync(copy.handle()) != 0)
                throw EKelError(QStringLiteral("copy failed"));
        });
    QString database;
    for (const auto& [keyword, value] : source.Address.pgParameters)
        if (keyword == QLatin1String("dbname"))
            database = value;
    return KelSeconds([&] {
        runBare(QStringLiteral("pg_restore"),
                {QStringLiteral("--single-transaction"), QStringLiteral("--exit-on-error"), QStringLiteral("--no-owner"),
                 QStringLiteral("--no-privileges"), QStringLiteral("-d"), database, dump},
                KelLibpqEnvironment(source));
    });
}

void measureBackup(const QString& server, int documents, int pairs)
{
    const TKelBenchDatabase database(server);
    TKelConnection connection(QStringLiteral("bench_source"));
    connection.open(TKelServiceAddress::parse(database.service()), QString(), QString());
    TKelSchema::upgrade(connection);
    TKelLargeArchiveShape shape;
    shape.documents = documents;
    const TKelLargeArchiveCounts counts = KelGenerateLargeArchive(connection, shape);
    const QString backend = connection.dialect().name();
    const TKelBackupSource source = sourceOf(database.service());
    QTemporaryDir dir;
    const QString ours = dir.filePath(QStringLiteral("ours.Dmp"));
    const QString bare = dir.filePath(QStringLiteral("bare.Dmp"));

    std::printf("%s: %lld documents, %lld file rows\n", qPrintable(backend), counts.documents, counts.files);
    const TKelPairs backups = KelRunPairs(pairs, [&] { return bareBackUp(source, bare); },
                                          [&] { return backUp(connection, source, ours); });
    KelPrintFigure(backend + QStringLiteral("_backup_bare"), backups.medianBaseline(), "s");
    KelPrintFigure(backend + QStringLiteral("_backup"), backups.medianCandidate(), "s");
    KelPrintFigure(backend + QStringLiteral("_dump_size"), double(QFile(ours).size()) / (1 << 20), "MB", 1);
    KelPrintRatio(backend + QStringLiteral("_backup_ratio"), backups.timeRatio());

    const TKelPairs restores = KelRunPairs(pairs, [&] { return bareRestore(server, ours); },
                                           [&] { return restore(server, ours); });
    KelPrintFigure(backend + QStringLiteral("_restore_bare"), restores.medianBaseline(), "s");
    KelPrintFigure(backend + QStringLiteral("_restore"), restores.medianCandidate(), "s");
    KelPrintRatio(backend + QStringLiteral("_restore_ratio"), restores.timeRatio());
}
} // namespace

KEL_BENCH_MAIN(argc, argv)
{
    QCoreApplication app(argc, argv);
    const TKelBenchLoad load;
    const QStringList args = app.arguments();
    const int documents = args.size() > 1 ? args.at(1).toInt() : 2000;
    const int pairs = args.size() > 2 ? args.at(2).toInt() : KelMinimumPairs;
    return KelRunBench([&] {
        KelOnEachBackend([&](const QString& server, const QString&) { measureBackup(server, documents, pairs); });
    });
}

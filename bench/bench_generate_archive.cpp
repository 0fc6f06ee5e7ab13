// Generates a large archive (projects, documents, file rows with small
// contents) that other benchmarks open, and reports how fast it was made.
// Usage: bench_generate_archive [documents] [service]
//   documents: default 2000 (CI); 100000 by hand gives 1,000,000 file rows.
//   service:   an SQLite file, a PostgreSQL URI or a service name; default a
//              new SQLite file in a temporary folder.  The schema is applied.
#include "archive/LargeArchiveU.h"
#include "db/KelSchemaU.h"
#include "db/KelErrorsU.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    TKelLargeArchiveShape shape;
    shape.documents = args.size() > 1 ? args.at(1).toInt() : 2000;
    QTemporaryDir dir;
    const QString service = args.size() > 2 ? args.at(2) : dir.filePath(QStringLiteral("large.sqlite"));
    try {
        TKelConnection connection(QStringLiteral("generate"));
        connection.open(TKelServiceAddress::parse(service), QString(), QString());
        TKelSchema::upgrade(connection);
        connection.setApplicationUser(QStringLiteral("المولّد"));
        QElapsedTimer timer;
        timer.start();
        const TKelLargeArchiveCounts counts = KelGenerateLargeArchive(connection, shape);
        const double seconds = timer.nsecsElapsed() / 1e9;
        std::printf("backend: %s\n", qPrintable(connection.dialect().name()));
        std::printf("generate_projects: %lld rows\n", counts.projects);
        std::printf("generate_documents: %lld rows\n", counts.documents);
        std::printf("generate_files: %lld rows\n", counts.files);
        std::printf("generate_time: %.2f s\n", seconds);
        std::printf("generate_file_rate: %.0f rows/s\n", counts.files / seconds);
        std::printf("generate_1m_files_estimate: %.1f min\n", 1e6 / (counts.files / seconds) / 60.0);
    } catch (const EKelError& error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.message()));
        return 1;
    }
    return 0;
}

// Generates a large archive (projects, documents, file rows with small
// contents) that other benchmarks open, and reports how fast it was made and
// how fast `vydms --reindex` rewrites its searchable texts (reindex_rows_per_second).
// Usage: bench_generate_archive [documents] [service] [documents per project]
//   documents:   default 2000 (CI); 100000 by hand gives 1,000,000 file rows.
//   service:     an SQLite file, a PostgreSQL URI or a service name; default a
//                new SQLite file in a temporary folder.  The schema is applied.
//   per project: default 100; 10000 or 100000 makes projects of that size.
#include "archive/sample/LargeArchiveU.h"
#include "archive/search/DocumentSearchTextU.h"
#include "bench/KelBenchProgramU.h"
#include "bench/KelBenchU.h"
#include "db/KelErrorsU.h"
#include "db/KelSchemaU.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdio>

KEL_BENCH_MAIN(argc, argv)
{
    QCoreApplication app(argc, argv);
    const TKelBenchLoad load;
    const QStringList args = app.arguments();
    TKelLargeArchiveShape shape;
    shape.documents = args.size() > 1 ? args.at(1).toInt() : 2000;
    QTemporaryDir dir;
    const QString service = args.size() > 2 ? args.at(2) : dir.filePath(QStringLiteral("large.sqlite"));
    if (args.size() > 3)
        shape.documentsPerProject = std::max(1, args.at(3).toInt());
    try {
        TKelConnection connection(QStringLiteral("generate"));
        connection.open(TKelServiceAddress::parse(service), QString(), QString());
        TKelSchema::upgrade(connection);
        connection.setApplicationUser(QStringLiteral("المولّد"));
        TKelLargeArchiveCounts counts;
        const double seconds = KelSeconds([&] { counts = KelGenerateLargeArchive(connection, shape); });
        std::printf("backend: %s\n", qPrintable(connection.dialect().name()));
        KelPrintFigure(QStringLiteral("generate_projects"), double(counts.projects), "rows", 0);
        KelPrintFigure(QStringLiteral("generate_documents"), double(counts.documents), "rows", 0);
        KelPrintFigure(QStringLiteral("generate_documents_per_project"), double(shape.documentsPerProject), "rows", 0);
        KelPrintFigure(QStringLiteral("generate_files"), double(counts.files), "rows", 0);
        KelPrintFigure(QStringLiteral("generate_time"), seconds, "s", 2);
        KelPrintFigure(QStringLiteral("generate_file_rate"), counts.files / seconds, "rows/s", 0);
        KelPrintFigure(QStringLiteral("generate_1m_files_estimate"), 1e6 / (counts.files / seconds) / 60.0, "min", 1);
        const double reindexSeconds = KelSeconds([&] { KelReindexSearchTexts(connection); });
        KelPrintFigure(QStringLiteral("reindex_rows_per_second"), counts.documents / reindexSeconds, "rows/s", 0);
    } catch (const EKelError& error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.message()));
        return 1;
    }
    return 0;
}

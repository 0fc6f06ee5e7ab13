// Importing a folder tree against importing the same files as a flat list, paired in one run:
//   folder_import_share   the folder import's throughput as a share of the multi-file import's,
//                         F files of K KB in S sub-folders (each side's rows removed, untimed,
//                         before the next side runs)
// On SQLite, and on PostgreSQL when KEL_TEST_PG_URI names a server, each in a database of its own.
// Usage: bench_archive_folder_import [files=2000] [file KB=200] [sub-folders=20] [pairs=7]
#include "archive/FileIntakeU.h"
#include "archive/FolderImportU.h"
#include "bench/KelBenchDatabaseU.h"
#include "bench/KelBenchProgramU.h"
#include "bench/KelBenchU.h"
#include "db/KelConnectionU.h"
#include "db/KelSchemaU.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {
// The files on disk once, spread over the sub-folders; not pictures, which are decoded before
// they are stored: the figure measures storing.
struct TFolderTree {
    QTemporaryDir dir;
    QString root;
    QStringList paths;
    double megabytes = 0;

    TFolderTree(int files, int kilobytes, int folders)
    {
        root = dir.filePath(QStringLiteral("tree"));
        QByteArray bytes(kilobytes * 1024, '\0');
        for (int i = 0; i < bytes.size(); ++i)
            bytes[i] = char((i * 31) ^ (i >> 7));
        for (int i = 0; i < files; ++i) {
            const QString folder = QDir(root).filePath(QStringLiteral("folder%1").arg(i % folders));
            QDir().mkpath(folder);
            QFile file(QDir(folder).filePath(QStringLiteral("page%1.bin").arg(i)));
            file.open(QIODevice::WriteOnly);
            bytes[0] = char(i);
            file.write(bytes);
            paths << file.fileName();
        }
        megabytes = double(files) * bytes.size() / (1024.0 * 1024.0);
    }
};

void measureFolderImport(const QString& server, const QString& backend, int files, int kilobytes, int folders, int pairs)
{
    const TKelBenchDatabase database(server);
    TKelConnection db(QStringLiteral("bench_folder_import"));
    db.open(TKelServiceAddress::parse(database.service()), QString(), QString());
    TKelSchema::upgrade(db);
    db.exec(QStringLiteral("INSERT INTO {archive}.VYPROJECTS (ID, PRNT, NAME) VALUES (7, 0, 'مشروع الإدخال')"));
    db.exec(QStringLiteral("INSERT INTO {archive}.VYPROJ_DOCS (ID, PROJID, NAME) VALUES (8, 7, 'مستند الإدخال')"));
    const TFolderTree tree(files, kilobytes, folders);
    const auto timed = [&](const std::function<void()>& import) {
        const double seconds = KelSeconds(import);
        db.exec(QStringLiteral("DELETE FROM {archive}.VYPROJ_DOCS_FOLDERS WHERE DOCID = 8"));
        return seconds;
    };
    const TKelPairs timing = KelRunPairs(
        pairs, [&] { return timed([&] {
                         KelImportFiles(db, tree.paths, {7, 8, QVariant()});
                     }); },
        [&] { return timed([&] {
                  KelImportFolder(db, tree.root, {7, 8, QVariant()});
              }); });
    KelPrintFigure(backend + QStringLiteral("_files_import"), tree.megabytes / timing.medianBaseline(), "MB/s");
    KelPrintFigure(backend + QStringLiteral("_folder_import"), tree.megabytes / timing.medianCandidate(), "MB/s");
    KelPrintRatio(backend + QStringLiteral("_folder_import_share"), timing.speedRatio());
}
} // namespace

KEL_BENCH_MAIN(argc, argv)
{
    QCoreApplication application(argc, argv);
    const TKelBenchLoad load;
    const int files = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;
    const int kilobytes = argc > 2 ? std::max(1, std::atoi(argv[2])) : 200;
    const int folders = argc > 3 ? std::max(1, std::atoi(argv[3])) : 20;
    const int pairs = argc > 4 ? std::atoi(argv[4]) : KelMinimumPairs;
    return KelRunBench([&] {
        KelOnEachBackend([&](const QString& server, const QString& backend) {
            measureFolderImport(server, backend, files, kilobytes, folders, pairs);
        });
    });
}

// The file search over the large-archive generator's file rows by part of a
// file name, against a bare scan of the file table for the same text, paired
// in one run:
//   file_search_ratio      the search's first screenful (50 rows in project path, document, name
//                          order with the count of all matches) against reading every file row whose
//                          name holds the text, unordered (the least a search without an index reads)
//   first_screen_ms        the median of the search's first screenful (_min, _max: its fastest and slowest)
//   scan_ms                the median of the bare scan
//   more_ms                the median of the page after the first ("المزيد", read after the first page's last row)
//   file_insert_cost_ratio 1,000 file rows added to a document with the file search's order kept
//                          against the same rows without it (its triggers dropped in the transaction, which
//                          is rolled back like the other)
//   document_rename_ms     renaming a document of ten files; project_rename_ms renaming a project of
//                          1,000 files (each rolled back)
// Usage: bench_archive_file_search [documents=100000] [pairs=7]; ten files a document, so the default
// makes 1,000,000 file rows; each backend in a database of its own; PostgreSQL on the server
// KEL_TEST_PG_URI names, when it is set.
#include "archive/sample/LargeArchiveU.h"
#include "archive/search/SearchQueryU.h"
#include "bench/KelBareReadU.h"
#include "bench/KelBenchDatabaseU.h"
#include "bench/KelBenchProgramU.h"
#include "bench/KelBenchU.h"
#include "db/KelConnectionU.h"
#include "db/KelErrorsU.h"

#include <QCoreApplication>
#include <QSqlQuery>

#include <algorithm>

namespace {
// The tenth page of every document: one file row in ten.
const QString PartOfName = QStringLiteral("صفحة 10");

QVariant fileSearchFirstValue(TKelConnection& db, const QString& text)
{
    QSqlQuery query = db.exec(text);
    return query.next() ? query.value(0) : QVariant();
}

// Runs `work` in a transaction that is then rolled back, and returns its seconds.
double fileSearchSecondsUndone(TKelConnection& db, const std::function<void()>& work)
{
    db.begin();
    const double seconds = KelSeconds(work);
    db.rollback();
    return seconds;
}

// What keeping the order costs the writes it follows.
void measureFileSearchWrites(TKelConnection& db, const QString& backend, int pairs)
{
    const QVariant project = fileSearchFirstValue(db, QStringLiteral("SELECT min(PROJID) FROM {archive}.VYPROJ_DOCS"));
    const QVariant document = fileSearchFirstValue(
        db, QStringLiteral("SELECT min(ID) FROM {archive}.VYPROJ_DOCS WHERE PROJID = %1").arg(project.toLongLong()));
    const QVariant firstKey = fileSearchFirstValue(db, QStringLiteral("SELECT max(ID) + 1 FROM {archive}.VYPROJ_DOCS_FOLDERS"));
    const QString insert = QStringLiteral("INSERT INTO {archive}.VYPROJ_DOCS_FOLDERS (ID, PROJID, DOCID, ISFOLDER, "
                                          "NAME, FILE_OR_LOB) VALUES (?, ?, ?, 0, ?, 1)");
    const auto addFiles = [&] {
        for (int n = 0; n < 1000; ++n)
            db.exec(insert, {firstKey.toLongLong() + n, project, document, QStringLiteral("ورقة %1.jpg").arg(n)});
    };
    const QStringList dropOrder = db.dialect().backend() == TKelBackend::SQLite
        ? QStringList {QStringLiteral("DROP TRIGGER VYPROJ_DOCS_FOLDERS_ORDER_INSERT")}
        : QStringList {QStringLiteral("DROP TRIGGER VYPROJ_DOCS_FOLDERS_ORDER ON {archive}.VYPROJ_DOCS_FOLDERS")};
    const TKelPairs inserts = KelRunPairs(
        pairs,
        [&] {
            return fileSearchSecondsUndone(db, [&] {
                for (const QString& drop : dropOrder)
                    db.exec(drop);
                addFiles();
            });
        },
        [&] { return fileSearchSecondsUndone(db, addFiles); });
    KelPrintRatio(backend + QStringLiteral("_file_insert_cost_ratio"), inserts.timeRatio());
    KelPrintFigure(backend + QStringLiteral("_file_insert_1000_ms"), inserts.medianCandidate() * 1000, "ms", 1);
    const auto renameTime = [&](const QString& text, const QVariant& key) {
        std::vector<double> times;
        for (int n = 0; n < pairs; ++n)
            times.push_back(fileSearchSecondsUndone(db, [&] { db.exec(text, {QStringLiteral("اسم جديد"), key}); }));
        std::sort(times.begin(), times.end());
        return times[times.size() / 2] * 1000;
    };
    KelPrintFigure(backend + QStringLiteral("_document_rename_ms"),
                   renameTime(QStringLiteral("UPDATE {archive}.VYPROJ_DOCS SET NAME = ? WHERE ID = ?"), document), "ms",
                   2);
    KelPrintFigure(backend + QStringLiteral("_project_rename_ms"),
                   renameTime(QStringLiteral("UPDATE {archive}.VYPROJECTS SET NAME = ? WHERE ID = ?"), project), "ms",
                   2);
}

void measureFileSearch(TKelConnection& db, const QString& backend, int documents, int pairs)
{
    TKelLargeArchiveShape shape;
    shape.documents = documents;
    shape.contentBytes = 16;
    const TKelLargeArchiveCounts counts = KelGenerateLargeArchive(db, shape);
    KelPrintFigure(backend + QStringLiteral("_file_rows"), double(counts.files), "rows", 0);

    TFileSearch criteria;
    criteria.fileName = PartOfName;
    const TSearchStatement search = KelFileSearchStatement(db, criteria, 50);
    const QString scan = db.render(
        QStringLiteral("SELECT ID, NAME FROM {archive}.VYPROJ_DOCS_FOLDERS WHERE NAME LIKE :p ESCAPE '\\'"));
    const QVariantMap scanParams {{QStringLiteral("p"), KelSubstringPattern(PartOfName)}};
    qsizetype shown = 0;
    qsizetype scanned = 0;
    const TKelPairs timed = KelRunPairs(
        pairs, [&] { return KelSeconds([&] { scanned = KelBareRead(db, scan, scanParams).rows; }); },
        [&] { return KelSeconds([&] { shown = KelBareRead(db, search.text, search.params).rows; }); });
    if (shown != 50 || scanned != counts.documents)
        throw EKelError(QStringLiteral("the search showed %1 rows, the scan found %2").arg(shown).arg(scanned));
    KelPrintRatio(backend + QStringLiteral("_file_search_ratio"), timed.timeRatio());
    KelPrintFigure(backend + QStringLiteral("_first_screen_ms"), timed.medianCandidate() * 1000, "ms", 1);
    const auto [fastest, slowest] = std::minmax_element(timed.candidate.begin(), timed.candidate.end());
    KelPrintFigure(backend + QStringLiteral("_first_screen_ms_min"), *fastest * 1000, "ms", 1);
    KelPrintFigure(backend + QStringLiteral("_first_screen_ms_max"), *slowest * 1000, "ms", 1);
    KelPrintFigure(backend + QStringLiteral("_scan_ms"), timed.medianBaseline() * 1000, "ms", 1);

    // "المزيد": the page after the first, as the screen asks for it.
    TFileSearchKey after;
    QSqlQuery first = db.run(QStringLiteral("search.files"), search.params);
    while (first.next())
        after = {first.value(QStringLiteral("MPARENTS")).toString(),
                 first.value(QStringLiteral("ORDER_DOC_NAME")).toString(),
                 first.value(QStringLiteral("ORDER_NAME")).toString(), first.value(QStringLiteral("ID")).toLongLong()};
    const TSearchStatement more = KelFileSearchStatement(db, criteria, 50, after);
    const TKelPairs moreTimed = KelRunPairs(
        pairs, [&] { return KelSeconds([&] { KelBareRead(db, search.text, search.params); }); },
        [&] { return KelSeconds([&] { KelBareRead(db, more.text, more.params); }); });
    KelPrintFigure(backend + QStringLiteral("_more_ms"), moreTimed.medianCandidate() * 1000, "ms", 1);
    measureFileSearchWrites(db, backend, pairs);
}
} // namespace

KEL_BENCH_MAIN(argc, argv)
{
    QCoreApplication app(argc, argv);
    const int documents = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int pairs = argc > 2 ? std::atoi(argv[2]) : KelMinimumPairs;
    const TKelBenchLoad load;
    return KelRunBench([&] {
        KelOnEachBenchConnection(TKelBenchSchema::Archive, [&](TKelConnection& db, const QString& backend) {
            measureFileSearch(db, backend, documents, pairs);
        });
    });
}

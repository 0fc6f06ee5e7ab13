// The file search over the large-archive generator's file rows by part of a
// file name, against a bare scan of the file table for the same text, paired
// in one run:
//   file_search_ratio      the search's first screenful (50 rows in project path, document, name
//                          order with the count of all matches) against reading every file row whose
//                          name holds the text, unordered (the least a search without an index reads)
//   first_screen_ms        the median of the search's first screenful (_min, _max: its fastest and slowest)
//   scan_ms                the median of the bare scan
// Usage: bench_archive_file_search [documents=100000] [pairs=7]; ten files a document, so the default
// makes 1,000,000 file rows; each backend in a database of its own; PostgreSQL on the server
// KEL_TEST_PG_URI names, when it is set.
#include "archive/sample/LargeArchiveU.h"
#include "archive/search/SearchQueryU.h"
#include "bench/KelBareReadU.h"
#include "bench/KelBenchDatabaseU.h"
#include "bench/KelBenchU.h"
#include "db/KelConnectionU.h"
#include "db/KelErrorsU.h"

#include <QCoreApplication>

#include <algorithm>

namespace {
// The tenth page of every document: one file row in ten.
const QString PartOfName = QStringLiteral("صفحة 10");

void measure(TKelConnection& db, const QString& backend, int documents, int pairs)
{
    TKelLargeArchiveShape shape;
    shape.documents = documents;
    shape.contentBytes = 16;
    const TKelLargeArchiveCounts counts = KelGenerateLargeArchive(db, shape);
    KelPrintFigure(backend + QStringLiteral("_file_rows"), double(counts.files), "rows", 0);

    TFileSearch criteria;
    criteria.fileName = PartOfName;
    const TSearchStatement search = KelFileSearchStatement(db, criteria, 50, 0);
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
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int documents = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int pairs = argc > 2 ? std::atoi(argv[2]) : KelMinimumPairs;
    const TKelBenchLoad load;
    return KelRunBench([&] {
        KelOnEachBenchConnection(TKelBenchSchema::Archive, [&](TKelConnection& db, const QString& backend) {
            measure(db, backend, documents, pairs);
        });
    });
}

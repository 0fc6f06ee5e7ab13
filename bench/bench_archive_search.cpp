// The general search over its text index against reading the whole table, paired in one run:
//   index_rows_per_second   text rows written with their search form and index entry (one
//                           transaction, batch inserts; the triggers do the indexing)
//   search_ratio            the general search's statement (every hit, as the screen opens it)
//                           for a 5-letter word typed without hamza, against a sequential LIKE
//                           scan of the same table for the word as stored
//   search_ms, scan_ms      the medians of both sides
//   first_screen_ms         the first 50 hits of the same search
// Usage: bench_archive_search [rows=1000000] [pairs=7]; each backend in a database of its own;
// PostgreSQL on the server KEL_TEST_PG_URI names, when it is set.
#include "archive/BatchInsertU.h"
#include "archive/search/SearchQueryU.h"
#include "bench/KelBareReadU.h"
#include "bench/KelBenchDatabaseU.h"
#include "bench/KelBenchProgramU.h"
#include "bench/KelBenchU.h"
#include "db/KelConnectionU.h"
#include "db/KelErrorsU.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>

namespace {
const QStringList Words =
    QString::fromUtf8("كتاب مدرسة أحمد إدارة مؤتمر رئيس مستشفى وزارة قرار تعيين موظف إجازة صرف مستحقات تدقيق حسابات "
                      "اعتماد موازنة شركة مؤسسة صيانة توريد عقد طرف مدة شهر سنة تاريخ رقم صادر وارد ديوان مديرية هيئة "
                      "رقابة موارد بشرية نسخة مصدقة أصل وثيقة خزانة توقيع مدير أمانة عامة لجنة اجتماع محضر جلسة تقرير "
                      "سنوي مالية الإنشاءات الطرق الجسور الكهرباء المياه الصحة التعليم الزراعة النقل الاتصالات")
        .split(QLatin1Char(' '));
// The word looked for: stored with hamza and ta marbuta in one row of a thousand, typed without.
const QString Stored = QStringLiteral("أرشفة");
const QString Typed = QStringLiteral("ارشفه");

QString rowText(quint64& seed, bool marked)
{
    const auto next = [&seed] {
        return (seed = seed * 6364136223846793005ULL + 1442695040888963407ULL) >> 33;
    };
    const int length = 100 + int(next() % 301);
    QString text;
    while (text.size() < length)
        text += Words.at(int(next() % Words.size())) + QLatin1Char(' ');
    // The marked row begins with the word, so cutting the row to its length keeps it.
    return ((marked ? Stored + QLatin1Char(' ') : QString()) + text).left(length);
}

void measureSearch(TKelConnection& db, const QString& backend, int rows, int pairs)
{
    quint64 seed = 42;
    const double seconds = KelSeconds([&] {
        TKelTransaction transaction(db);
        TKelBatchInsert texts(
            db, QStringLiteral("FULLSEARCH_MASTER"),
            {QStringLiteral("ID"), QStringLiteral("MTNAME"), QStringLiteral("MTEXT"), QStringLiteral("MASTERID")});
        for (int i = 1; i <= rows; ++i)
            texts.add({i, QString(), rowText(seed, i % 1000 == 0), QVariant()});
        texts.flush();
        transaction.commit();
    });
    KelPrintFigure(backend + QStringLiteral("_index_rows_per_second"), rows / seconds, "rows/s", 0);

    const TSearchStatement search = KelFullSearchStatement(db, Typed);
    const QString scan =
        db.render(QStringLiteral("SELECT ID, MTEXT FROM {archive}.FULLSEARCH_MASTER WHERE MTEXT LIKE :p"));
    const QVariantMap scanParams {{QStringLiteral("p"), KelSubstringPattern(Stored)}};
    qsizetype found = 0;
    qsizetype scanned = 0;
    const TKelPairs timed = KelRunPairs(
        pairs, [&] { return KelSeconds([&] { scanned = KelBareRead(db, scan, scanParams).rows; }); },
        [&] { return KelSeconds([&] { found = KelBareRead(db, search.text, search.params).rows; }); });
    if (found != scanned || found != rows / 1000)
        throw EKelError(QStringLiteral("the search found %1 rows, the scan %2").arg(found).arg(scanned));
    KelPrintRatio(backend + QStringLiteral("_search_ratio"), timed.timeRatio());
    KelPrintFigure(backend + QStringLiteral("_search_ms"), timed.medianCandidate() * 1000, "ms", 1);
    KelPrintFigure(backend + QStringLiteral("_scan_ms"), timed.medianBaseline() * 1000, "ms", 1);
    const QString firstScreen = QStringLiteral("SELECT * FROM (%1) X LIMIT 50").arg(search.text);
    std::vector<double> firsts;
    for (int i = 0; i < std::max(pairs, KelMinimumPairs); ++i)
        firsts.push_back(KelSeconds([&] { KelBareRead(db, firstScreen, search.params); }));
    std::sort(firsts.begin(), firsts.end());
    KelPrintFigure(backend + QStringLiteral("_first_screen_ms"), firsts.at(firsts.size() / 2) * 1000, "ms", 1);
}
} // namespace

KEL_BENCH_MAIN(argc, argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const int pairs = argc > 2 ? std::atoi(argv[2]) : KelMinimumPairs;
    const TKelBenchLoad load;
    return KelRunBench([&] {
        KelOnEachBenchConnection(TKelBenchSchema::Archive, [&](TKelConnection& db, const QString& backend) {
            measureSearch(db, backend, rows, pairs);
        });
    });
}

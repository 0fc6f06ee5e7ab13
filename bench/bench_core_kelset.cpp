// The framework dataset against the limits of the same work, paired in one run:
//   kelset_open_ratio     opening a dataset on N rows x 10 text columns against a loop
//                         over sqlite3's C API (libpq in single-row mode) keeping the values
//   kelset_memory_ratio   the dataset's heap growth against the values' raw size (UTF-8 bytes)
//   kelset_post_ratio     posting single-field edits against a prepared UPDATE loop on the
//                         same connection (the path every generated write takes)
// Usage: bench_core_kelset [rows=100000] [edits=10000] [pairs=7]; each backend in a database
// of its own made for the run; PostgreSQL on the server KEL_TEST_PG_URI names, when it is set.
#include "bench/KelBareReadU.h"
#include "bench/KelBenchDatabaseU.h"
#include "bench/KelBenchProgramU.h"
#include "bench/KelBenchU.h"
#include "core/KelSetU.h"
#include "db/KelConnectionU.h"
#include "db/KelErrorsU.h"

#include <QCoreApplication>
#include <QSqlQuery>

#include <malloc.h>

#include <algorithm>
#include <cstdio>

namespace {
// Ten text columns per row; fillKelset, rawSize and the INSERT's placeholder count all loop over
// this one value, so they stay in step.
constexpr int TextColumns = 10;

// Gives the same text for a cell every time, so rawSize can recompute the stored bytes without
// reading the table; row 12, column 3 gives "value 12 of column 3", 20 UTF-8 bytes.
QString cellText(int row, int column)
{
    return QStringLiteral("value %1 of column %2").arg(row).arg(column);
}

// Creates BENCH, then inserts IDs 0 to rows-1 inside one transaction, reusing a single prepared
// statement for every row.
void fillKelset(TKelConnection& db, int rows)
{
    QStringList columns;
    for (int c = 1; c <= TextColumns; ++c)
        columns << QStringLiteral("C%1 VARCHAR(100)").arg(c);
    db.exec(QStringLiteral("CREATE TABLE BENCH (ID INTEGER PRIMARY KEY, %1)").arg(columns.join(QLatin1String(", "))));
    TKelTransaction transaction(db);
    // "?" plus ", ?" repeated ten times gives 11 placeholders: bind index 0 is ID, and indexes 1
    // to 10 are C1 to C10.
    QSqlQuery insert = db.prepare(QStringLiteral("INSERT INTO BENCH VALUES (?%1)").arg(QStringLiteral(", ?").repeated(TextColumns)));
    for (int r = 0; r < rows; ++r) {
        insert.bindValue(0, r);
        for (int c = 1; c <= TextColumns; ++c)
            insert.bindValue(c, cellText(r, c));
        db.execPrepared(insert);
    }
    transaction.commit();
}

// The reference size for the memory ratio is 8 bytes of ID per row plus the UTF-8 length of each
// cell; row 12 adds 8 + 9×20 + 21 = 209, because column 10 has two digits.
qint64 rawSize(int rows)
{
    qint64 bytes = 0;
    for (int r = 0; r < rows; ++r) {
        bytes += sizeof(qint64);
        for (int c = 1; c <= TextColumns; ++c)
            bytes += cellText(r, c).toUtf8().size();
    }
    return bytes;
}

// Returns the bytes malloc currently has allocated (glibc's uordblks); the memory figure is the
// difference between two readings.
qint64 heapInUse()
{
    return qint64(mallinfo2().uordblks);
}

void printKelset(const QString& backend, const char* name, double value, const char* unit)
{
    KelPrintFigure(backend + QLatin1Char('_') + QLatin1String(name), value, unit);
}

// Fills the table once, then times opening, then reads the heap growth of one open set, then times
// edits, printing each backend's figures under its own prefix.
void measureKelset(TKelConnection& db, const QString& backend, int rows, int edits, int pairs)
{
    fillKelset(db, rows);
    const QString select = QStringLiteral("SELECT * FROM BENCH ORDER BY ID");
    // The first lambda is the baseline bare read and the second opens a full dataset; the medians
    // and ratio below come from these pairs.
    const TKelPairs open = KelRunPairs(
        pairs, [&] { return KelSeconds([&] { KelBareRead(db, select); }); },
        [&] {
            return KelSeconds([&] {
                TKelSet set;
                set.setKelServerDB(&db);
                set.setCommandText(select);
                set.Open();
            });
        });
    printKelset(backend, "bare_open", open.medianBaseline() * 1e3, "ms");
    printKelset(backend, "kelset_open", open.medianCandidate() * 1e3, "ms");
    KelPrintRatio(backend + QStringLiteral("_kelset_open_ratio"), open.timeRatio());

    malloc_trim(0);
    const qint64 before = heapInUse();
    {
        TKelSet set;
        set.setKelServerDB(&db);
        set.setCommandText(select);
        set.Open();
        // Read inside the block while the set is still open, before its destructor frees the rows.
        const qint64 grown = heapInUse() - before;
        printKelset(backend, "kelset_memory_ratio", double(grown) / double(rawSize(rows)), "x");
    }

    // Caps the edits at the row count so every edited ID exists; with rows=5000 and edits=10000,
    // IDs 0 to 4999 are edited.
    const int editRows = std::min(edits, rows);
    TKelSet set;
    set.setKelServerDB(&db);
    set.setKelExcludFlds({QString()});
    set.setKelTblName(QStringLiteral("BENCH"));
    // Opens only IDs below editRows in ID order, so record number r+1 is the row with ID r.
    set.setCommandText(QStringLiteral("SELECT * FROM BENCH WHERE ID < %1 ORDER BY ID").arg(editRows));
    set.Open();
    const int c1 = set.FieldIndex(QStringLiteral("C1"));
    // Shared by both lambdas: the bare side advances it, so each pass writes text that differs
    // from the previous pass.
    int round = 0;
    const TKelPairs posts = KelRunPairs(
        pairs,
        [&] {
            return KelSeconds([&] {
                ++round;
                // Prepared once per timed pass, inside the timing, then rebound and executed for
                // each row.
                QSqlQuery update = db.prepare(QStringLiteral("UPDATE BENCH SET C1 = ? WHERE ID = ?"));
                for (int r = 0; r < editRows; ++r) {
                    update.bindValue(0, QStringLiteral("bare %1 %2").arg(round).arg(r));
                    update.bindValue(1, r);
                    db.execPrepared(update);
                }
            });
        },
        [&] {
            return KelSeconds([&] {
                for (int r = 0; r < editRows; ++r) {
                    set.SetRecNo(r + 1);
                    set.SetValue(c1, QStringLiteral("posted %1 %2").arg(round).arg(r));
                    set.Post();
                }
            });
        });
    // If any change is still pending after every pass, the posts count as refused, and the run
    // throws instead of printing post figures.
    if (set.ChangeCount() != 0)
        throw EKelError(QStringLiteral("edits were refused"));
    printKelset(backend, "bare_updates", posts.medianBaseline() * 1e3, "ms");
    printKelset(backend, "kelset_posts", posts.medianCandidate() * 1e3, "ms");
    KelPrintRatio(backend + QStringLiteral("_kelset_post_ratio"), posts.timeRatio());
}
} // namespace

KEL_BENCH_MAIN(argc, argv)
{
    QCoreApplication application(argc, argv);
    // atoi returns 0 for text that is not a number, so a bad argument gives an empty run rather
    // than the default.
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int edits = argc > 2 ? std::atoi(argv[2]) : 10000;
    const int pairs = argc > 3 ? std::atoi(argv[3]) : KelMinimumPairs;
    const TKelBenchLoad load;
    return KelRunBench([&] {
        // Runs the whole measurement once per connection this helper supplies, each on an empty
        // schema with its own backend label.
        KelOnEachBenchConnection(TKelBenchSchema::Empty, [&](TKelConnection& db, const QString& backend) {
            measureKelset(db, backend, rows, edits, pairs);
        });
    });
}

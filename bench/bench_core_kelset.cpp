// The framework dataset against bare Qt SQL loops, side by side in one run:
//   kelset_open_ratio     opening a dataset on N rows x 10 text columns
//                         against a forward-only QSqlQuery loop copying the values
//   kelset_memory_ratio   the dataset's heap growth against the values' raw size (UTF-8 bytes)
//   kelset_post_ratio     posting single-field edits against a prepared UPDATE loop
// Usage: bench_core_kelset [rows=100000] [edits=10000]; PostgreSQL is measured
// when KEL_TEST_PG_URI names a server.
#include "core/KelSetU.h"
#include "db/KelConnectionU.h"
#include "db/KelErrorsU.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
constexpr int TextColumns = 10;

QString cellText(int row, int column)
{
    return QStringLiteral("value %1 of column %2").arg(row).arg(column);
}

void fill(TKelConnection& db, int rows)
{
    db.exec(QStringLiteral("DROP TABLE IF EXISTS BENCH"));
    QStringList columns;
    for (int c = 1; c <= TextColumns; ++c)
        columns << QStringLiteral("C%1 VARCHAR(100)").arg(c);
    db.exec(QStringLiteral("CREATE TABLE BENCH (ID INTEGER PRIMARY KEY, %1)").arg(columns.join(QLatin1String(", "))));
    TKelTransaction transaction(db);
    QSqlQuery insert = db.prepare(QStringLiteral("INSERT INTO BENCH VALUES (?%1)").arg(QStringLiteral(", ?").repeated(TextColumns)));
    for (int r = 0; r < rows; ++r) {
        insert.bindValue(0, r);
        for (int c = 1; c <= TextColumns; ++c)
            insert.bindValue(c, cellText(r, c));
        db.execPrepared(insert);
    }
    transaction.commit();
}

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

qint64 heapInUse()
{
    return qint64(mallinfo2().uordblks);
}

template <typename F> double elapsedMs(F&& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e6;
}

// Runs the two sides in turn and keeps each side's best time, so that load
// from elsewhere on the machine weighs on both alike.
template <typename A, typename B> std::pair<double, double> bestOfPairs(int runs, A&& a, B&& b)
{
    double bestA = 1e300, bestB = 1e300;
    for (int i = 0; i < runs; ++i) {
        bestA = std::min(bestA, elapsedMs(a));
        bestB = std::min(bestB, elapsedMs(b));
    }
    return {bestA, bestB};
}

void print(const QString& backend, const char* name, double value, const char* unit)
{
    std::printf("%s_%s: %.3f%s\n", qPrintable(backend), name, value, unit);
}

void measure(TKelConnection& db, const QString& backend, int rows, int edits)
{
    fill(db, rows);
    const QString select = QStringLiteral("SELECT * FROM BENCH ORDER BY ID");
    const auto [bare, dataset] = bestOfPairs(
        5,
        [&] {
            std::vector<QVariant> values;
            values.reserve(size_t(rows) * (TextColumns + 1));
            QSqlQuery query = db.exec(select);
            while (query.next())
                for (int c = 0; c <= TextColumns; ++c)
                    values.push_back(query.value(c));
        },
        [&] {
            TKelSet set;
            set.setKelServerDB(&db);
            set.setCommandText(select);
            set.Open();
        });
    print(backend, "bare_open", bare, " ms");
    print(backend, "kelset_open", dataset, " ms");
    print(backend, "kelset_open_ratio", dataset / bare, "x");

    malloc_trim(0);
    const qint64 before = heapInUse();
    {
        TKelSet set;
        set.setKelServerDB(&db);
        set.setCommandText(select);
        set.Open();
        const qint64 grown = heapInUse() - before;
        print(backend, "kelset_memory_ratio", double(grown) / double(rawSize(rows)), "x");
    }

    const int editRows = std::min(edits, rows);
    TKelSet set;
    set.setKelServerDB(&db);
    set.setKelExcludFlds({QString()});
    set.setKelTblName(QStringLiteral("BENCH"));
    set.setCommandText(QStringLiteral("SELECT * FROM BENCH WHERE ID < %1 ORDER BY ID").arg(editRows));
    set.Open();
    const int c1 = set.FieldIndex(QStringLiteral("C1"));
    int round = 0;
    const auto [bareUpdate, posted] = bestOfPairs(
        3,
        [&] {
            ++round;
            QSqlQuery update = db.prepare(QStringLiteral("UPDATE BENCH SET C1 = ? WHERE ID = ?"));
            for (int r = 0; r < editRows; ++r) {
                update.bindValue(0, QStringLiteral("bare %1 %2").arg(round).arg(r));
                update.bindValue(1, r);
                db.execPrepared(update);
            }
        },
        [&] {
            for (int r = 0; r < editRows; ++r) {
                set.SetRecNo(r + 1);
                set.SetValue(c1, QStringLiteral("posted %1 %2").arg(round).arg(r));
                set.Post();
            }
        });
    if (set.ChangeCount() != 0)
        throw EKelError(QStringLiteral("edits were refused"));
    print(backend, "bare_updates", bareUpdate, " ms");
    print(backend, "kelset_posts", posted, " ms");
    print(backend, "kelset_post_ratio", posted / bareUpdate, "x");
}
} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int edits = argc > 2 ? std::atoi(argv[2]) : 10000;
    try {
        QTemporaryDir dir;
        TKelConnection sqlite(QStringLiteral("bench_sqlite"));
        sqlite.open(TKelServiceAddress::parse(dir.filePath(QStringLiteral("bench.sqlite"))), QString(), QString());
        measure(sqlite, QStringLiteral("sqlite"), rows, edits);
        sqlite.close();
        const QString pg = qEnvironmentVariable("KEL_TEST_PG_URI");
        if (pg.isEmpty()) {
            std::printf("postgres: skipped (KEL_TEST_PG_URI not set)\n");
            return 0;
        }
        TKelConnection postgres(QStringLiteral("bench_pg"));
        postgres.open(TKelServiceAddress::parse(pg), QString(), QString());
        measure(postgres, QStringLiteral("postgres"), rows, edits);
        postgres.exec(QStringLiteral("DROP TABLE BENCH"));
    } catch (const EKelError& error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.message()));
        return 1;
    }
    return 0;
}

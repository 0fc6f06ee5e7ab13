// The annotation rows of a page against the limit of the same work, paired in one run (SQLite):
//   annotations_ratio      saving N new marks of a page (every kind, Arabic texts) and loading them
//                          again through TAnnotationStore, against the sqlite3 C API inserting the same
//                          N rows with the same statement and reading them back with KelBareRead
//   annotations_bare_ms,   the medians of both sides
//   annotations_store_ms
//   reopen_save_ms         loading the page's N marks and saving them again (every row updated): the
//                          database part of opening an annotated page and saving it
// Usage: bench_archive_annotations [marks=200] [pairs=7]
#include "archive/AnnotationStoreU.h"
#include "bench/KelBareReadU.h"
#include "bench/KelBenchDatabaseU.h"
#include "bench/KelBenchProgramU.h"
#include "bench/KelBenchU.h"
#include "db/KelErrorsU.h"
#include "db/KelSchemaU.h"
#include "db/KelSequencesU.h"

#include <QCoreApplication>
#include <QSqlDriver>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>

namespace {
// Times saving and reloading a page's annotation marks through TAnnotationStore against the same
// rows written by one prepared sqlite3 statement and read back with KelBareRead. pageOfMarks
// builds the page, and bareSaveAndLoad reaches the Qt connection's own sqlite3 handle to insert
// inside one transaction. measureAnnotations prepares the schema and the folder row keyed File
// that all marks belong to. It runs the pairs, emptying the annotation table untimed after each
// side, then times loading and resaving marks already stored. An EKelError prints its message and
// ends the run with 1.
const qlonglong File = 9;

TAnnotationMarks pageOfMarks(int count)
{
    // Mark i comes from makers[i % 6] at (7i, 11i); mark 7, for example, is a black box at (49,
    // 77).
    const QList<TAnnotationMark (*)(QPoint)> makers {KelNewNoteMark, KelNewBlackBoxMark, KelNewHighlightMark,
                                                     KelNewLineMark, KelNewTextMark,     KelNewImageMark};
    TAnnotationMarks marks;
    for (int i = 0; i < count; ++i) {
        TAnnotationMark mark = makers.at(i % makers.size())(QPoint(7 * i, 11 * i));
        // Only marks whose maker gave them a text get the numbered Arabic text; the rest keep an
        // empty text.
        mark.Text = mark.Text.isEmpty() ? QString() : QStringLiteral("ملاحظة رقم %1 على الصفحة").arg(i);
        marks << mark;
    }
    return marks;
}

// Owns one prepared statement on a connection it borrows, and finalizes it on destruction. Any
// preparation or step error throws EKelDBError carrying sqlite's message.
class TBareStatement {
public:
    TBareStatement(sqlite3* lite, const QString& text) : m_lite(lite)
    {
        const QByteArray sql = text.toUtf8();
        if (sqlite3_prepare_v2(m_lite, sql.constData(), int(sql.size()), &m_statement, nullptr) != SQLITE_OK)
            fail();
    }
    ~TBareStatement() { sqlite3_finalize(m_statement); }

    void bind(const char* name, qint64 value) { sqlite3_bind_int64(m_statement, index(name), value); }
    void bind(const char* name, const QByteArray& text)
    {
        // SQLITE_TRANSIENT makes sqlite copy the bytes, so a temporary such as mark.Text.toUtf8()
        // may die as soon as bind returns.
        sqlite3_bind_text(m_statement, index(name), text.constData(), int(text.size()), SQLITE_TRANSIENT);
    }
    void run()
    {
        // An insert must finish in one step. Resetting and clearing the bindings lets the next
        // mark reuse the statement with nothing left from the last one.
        if (sqlite3_step(m_statement) != SQLITE_DONE)
            fail();
        sqlite3_reset(m_statement);
        sqlite3_clear_bindings(m_statement);
    }

private:
    int index(const char* name) const { return sqlite3_bind_parameter_index(m_statement, name); }
    [[noreturn]] void fail() const { throw EKelDBError(QString::fromUtf8(sqlite3_errmsg(m_lite))); }

    sqlite3* m_lite;
    sqlite3_stmt* m_statement = nullptr;
};

// The same rows through the C API: keys reserved at once, every value of a mark bound by name.
void bareSaveAndLoad(TKelConnection& db, const TAnnotationMarks& marks)
{
    // The driver's handle is a QVariant holding the sqlite3 pointer, so the cast reads that
    // pointer from its data.
    sqlite3* lite = *static_cast<sqlite3* const*>(db.database().driver()->handle().constData());
    // All inserts run in one transaction that ends at the COMMIT below; a failed COMMIT throws.
    sqlite3_exec(lite, "BEGIN", nullptr, nullptr, nullptr);
    const QList<qlonglong> keys = KelReserveKeys(db, int(marks.size()));
    {
        TBareStatement insert(lite, db.statement(QStringLiteral("annotation.insert")));
        for (const TAnnotationMark& mark : marks) {
            // The pointer difference gives the mark's index in marks, which picks the key reserved
            // for it in the same order.
            insert.bind(":id", keys.at(&mark - marks.data()));
            insert.bind(":file", File);
            insert.bind(":kind", int(mark.Kind));
            insert.bind(":page", mark.Page);
            insert.bind(":leftx", mark.Rect.left());
            insert.bind(":topx", mark.Rect.top());
            // Right and bottom are left plus width, not QRect::right(): a rect at x 7 with width
            // 100 stores 107.
            insert.bind(":rightx", mark.Rect.left() + mark.Rect.width());
            insert.bind(":bottomx", mark.Rect.top() + mark.Rect.height());
            insert.bind(":visible", mark.Visible);
            insert.bind(":color", KelColorToStored(mark.Color));
            insert.bind(":text", mark.Text.toUtf8());
            insert.bind(":text_length", mark.Text.size());
            insert.bind(":font_name", mark.Font.Name.toUtf8());
            insert.bind(":font_size", mark.Font.Size);
            insert.bind(":font_color", KelColorToStored(mark.Font.Color));
            insert.bind(":bold", mark.Font.Bold);
            insert.bind(":highlight", mark.Highlight);
            insert.bind(":filled", mark.Filled);
            insert.bind(":pen_width", mark.PenWidth);
            insert.bind(":line_size", mark.LineSize);
            // Orientation is stored one higher than its enum value, so 0 is stored as 1.
            insert.bind(":line_orientation", int(mark.Orientation) + 1);
            insert.run();
        }
    }
    if (sqlite3_exec(lite, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        throw EKelDBError(QString::fromUtf8(sqlite3_errmsg(lite)));
    KelBareRead(db, db.statement(QStringLiteral("annotation.file_marks")), {{QStringLiteral("file"), File}});
}

// Sorts its own copy and takes the upper middle: of 8 values, index 4, the fifth smallest.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

void measureAnnotations(int count, int pairs)
{
    const TKelBenchDatabase database {QString()};
    TKelConnection db(QStringLiteral("bench_annotations"));
    db.open(TKelServiceAddress::parse(database.service()), QString(), QString());
    TKelSchema::upgrade(db);
    // The folder row keyed File gives every mark a file to belong to.
    db.exec(
        db.render(QStringLiteral("INSERT INTO {archive}.VYPROJ_DOCS_FOLDERS (ID, ISFOLDER, NAME) VALUES (?, 0, ?)")),
        {File, QStringLiteral("صفحة عليها تعليقات")});
    TAnnotationStore store(db);
    const TAnnotationMarks page = pageOfMarks(count);
    // Each side starts from a page without rows: the rows of the side before are removed, untimed.
    const auto fromEmpty = [&](const std::function<void()>& work) {
        const double seconds = KelSeconds(work);
        db.exec(db.render(QStringLiteral("DELETE FROM {archive}.VYPROJ_DOCS_FILES_ANNOTATION")));
        return seconds;
    };
    const TKelPairs timing = KelRunPairs(
        pairs, [&] { return fromEmpty([&] { bareSaveAndLoad(db, page); }); },
        [&] {
            return fromEmpty([&] {
                // Save gets a fresh copy each time, so page stays as built for every later pair.
                TAnnotationMarks marks = page;
                store.Save(File, marks);
                store.Load(File);
            });
        });
    KelPrintRatio(QStringLiteral("annotations_ratio"), timing.timeRatio());
    KelPrintFigure(QStringLiteral("annotations_bare_ms"), 1000 * timing.medianBaseline(), "ms");
    KelPrintFigure(QStringLiteral("annotations_store_ms"), 1000 * timing.medianCandidate(), "ms");

    // Storing the page once first means each reopen loads rows that exist and saves them back as
    // updates.
    TAnnotationMarks saved = page;
    store.Save(File, saved);
    std::vector<double> reopen;
    // The loop runs at least KelMinimumPairs times, even when fewer pairs are asked for.
    for (int i = 0; i < std::max(pairs, KelMinimumPairs); ++i)
        reopen.push_back(KelSeconds([&] {
            TAnnotationMarks marks = store.Load(File);
            store.Save(File, marks);
        }));
    KelPrintFigure(QStringLiteral("reopen_save_ms"), 1000 * median(reopen), "ms");
}
} // namespace

KEL_BENCH_MAIN(argc, argv)
{
    QCoreApplication application(argc, argv);
    const TKelBenchLoad load;
    // The mark count is at least 1; the pair count is passed on as given.
    const int marks = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    const int pairs = argc > 2 ? std::atoi(argv[2]) : KelMinimumPairs;
    try {
        measureAnnotations(marks, pairs);
    } catch (const EKelError& error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.message()));
        return 1;
    }
    return 0;
}

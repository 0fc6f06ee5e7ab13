// The multi-page scan's work per page and the replacement of a file's content, against the bare cost
// of their parts in the same run:
//   scan_page_ratio        one 1-bit A4 page at 200 dpi through the scan's page handler (statistics,
//                          blank test, Group 4 append to the output file, JPEG file row), pages from
//                          memory (SQLite), against the same parts called bare one after the other
//   scan_pages_per_second  pages the handler takes per second (median)
//   replace_ratio_<db>     a 20 MB file's content replaced (the old one kept as a version) against a
//                          bare copy into the versions table plus a bare blob update of the same bytes;
//                          two contents take turns, so that every replacement changes every page
// Usage: bench_archive_scan [pages=10] [megabytes=20] [pairs=7]   (PostgreSQL with KEL_TEST_PG_URI)

#include "archive/MultiScanU.h"
#include "archive/StoredFileU.h"
#include "archive/editor/ImageSaveFormatU.h"
#include "bench/KelBenchDatabaseU.h"
#include "bench/KelBenchPagesU.h"
#include "bench/KelBenchProgramU.h"
#include "bench/KelBenchU.h"
#include "db/KelErrorsU.h"
#include "db/KelSchemaU.h"
#include "db/KelSequencesU.h"
#include "imaging/formats/GraphicFormatsU.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

// The benchmarks' typed A4 page, scanned at 200 dpi in black and white.
TDibGraphic A4Page()
{
    TDibGraphic page;
    page.AssignImage(KelBenchA4Page().scaled(1654, 2339).convertToFormat(QImage::Format_Mono, Qt::ThresholdDither));
    page.SetResolution(200, 200);
    return page;
}

TKelConnection& openDatabase(const TKelBenchDatabase& database, TKelConnection& db)
{
    db.open(TKelServiceAddress::parse(database.service()), QString(), QString());
    TKelSchema::upgrade(db);
    db.exec(QStringLiteral("INSERT INTO {archive}.VYPROJECTS (ID, PRNT, NAME) VALUES (1, 0, 'bench')"));
    db.exec(QStringLiteral("INSERT INTO {archive}.VYPROJ_DOCS (ID, PROJID, NAME) VALUES (2, 1, 'bench')"));
    return db;
}

void openOutput(TScanInfo& info, const QString& path)
{
    info = TScanInfo {};
    info.OutputGraphic = std::make_unique<TTiffGraphic>();
    info.OutputStream = std::make_unique<QFile>(path);
    info.OutputStream->open(QIODevice::ReadWrite | QIODevice::Truncate);
}

void measureScan(int pages, int pairs)
{
    const TKelBenchDatabase database {QString()};
    TKelConnection db(QStringLiteral("bench_scan"));
    openDatabase(database, db);
    const QTemporaryDir dir;
    const TDibGraphic page = A4Page();
    KelPrintFigure(QStringLiteral("scan_page_bits_per_pixel"), page.BitsPerPixel(), "bits", 0);
    TMultiPageScan scan(db, 1, 2);
    TScanInfo handled, bare;
    const TKelPairs timing = KelRunPairs(
        pairs,
        [&] {
            openOutput(bare, dir.filePath(QStringLiteral("bare.tif")));
            return KelSeconds([&] {
                for (int i = 0; i < pages; ++i) {
                    KelBenchSink = KelBenchSink + IsBlankPage(ComputePageStatistics(page));
                    TTiffGraphic writer;
                    writer.Assign(page);
                    writer.Compression = TTiffCompression::CcittGroup4;
                    if (i == 0)
                        writer.SaveToStream(*bare.OutputStream);
                    else
                        writer.AppendToStream(*bare.OutputStream);
                    const QByteArray jpeg = KelEncodePage(page, QStringLiteral("jpg"));
                    TKelTransaction transaction(db); // one commit per page, as the handler's
                    db.exec(QStringLiteral("INSERT INTO {archive}.VYPROJ_DOCS_FOLDERS (ID, PROJID, DOCID, ISFOLDER, "
                                           "BIN_ON_DB) VALUES (?, 1, 2, 0, ?)"),
                            {KelNextKey(db), jpeg});
                    transaction.commit();
                }
            });
        },
        [&] {
            openOutput(handled, dir.filePath(QStringLiteral("scan.tif")));
            return KelSeconds([&] {
                for (int i = 0; i < pages; ++i)
                    scan.HandlePage(std::make_unique<TDibGraphic>(page), 200, 200, handled);
            });
        });
    // Where a page's time goes, each part alone over the same pages.
    std::unique_ptr<TDibGraphic> copy;
    QByteArray jpeg;
    const QList<std::pair<QString, std::function<void()>>> parts {
        {QStringLiteral("statistics"),
         [&] {
             KelBenchSink = KelBenchSink + IsBlankPage(ComputePageStatistics(page));
         }},
        {QStringLiteral("page_copy"),
         [&] {
             copy = std::make_unique<TDibGraphic>(page);
         }},
        {QStringLiteral("jpeg"),
         [&] {
             jpeg = KelEncodePage(page, QStringLiteral("jpg"));
         }},
        {QStringLiteral("row"), [&] {
             db.exec(
                 QStringLiteral("INSERT INTO {archive}.VYPROJ_DOCS_FOLDERS (ID, PROJID, DOCID, ISFOLDER, BIN_ON_DB) "
                                "VALUES (?, 1, 2, 0, ?)"),
                 {KelNextKey(db), jpeg});
         }}};
    for (const auto& [part, work] : parts)
        KelPrintFigure(QStringLiteral("scan_part_%1_ms").arg(part),
                       KelSeconds([&] {
                           for (int i = 0; i < pages; ++i)
                               work();
                       }) * 1e3
                           / pages,
                       "ms", 2);
    KelPrintFigure(QStringLiteral("scan_page_jpeg_kb"), jpeg.size() / 1024.0, "KB", 0);
    KelPrintFigure(QStringLiteral("scan_page_bare_ms"), timing.medianBaseline() * 1e3 / pages, "ms", 1);
    KelPrintFigure(QStringLiteral("scan_page_ms"), timing.medianCandidate() * 1e3 / pages, "ms", 1);
    KelPrintFigure(QStringLiteral("scan_pages_per_second"), pages / timing.medianCandidate(), "pages/s", 1);
    KelPrintRatio(QStringLiteral("scan_page_ratio"), timing.timeRatio());
}

// A file of `megabytes` of noise, and a second one of the same size that differs from it on every page.
std::pair<QByteArray, QByteArray> replacementContents(int megabytes)
{
    QByteArray first(qsizetype(megabytes) * 1024 * 1024, Qt::Uninitialized);
    QRandomGenerator(5).fillRange(reinterpret_cast<quint32*>(first.data()), first.size() / 4);
    QByteArray second = first;
    for (qsizetype i = 0; i < second.size(); i += 512)
        second[i] = char(~second[i]);
    return {first, second};
}

QString writtenFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    QFile file(dir.filePath(name));
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return file.fileName();
}

void measureReplace(const QString& server, const QString& label, int megabytes, int pairs)
{
    const TKelBenchDatabase database {server};
    TKelConnection db(QStringLiteral("bench_replace_") + label);
    openDatabase(database, db);
    const QTemporaryDir dir;
    const auto [first, second] = replacementContents(megabytes);
    const QString firstPath = writtenFile(dir, QStringLiteral("first.bin"), first);
    const QString secondPath = writtenFile(dir, QStringLiteral("second.bin"), second);
    const qlonglong row = KelNextKey(db);
    db.exec(QStringLiteral("INSERT INTO {archive}.VYPROJ_DOCS_FOLDERS (ID, PROJID, DOCID, ISFOLDER, NAME, FILE_OR_LOB, "
                           "BIN_ON_DB) VALUES (?, 1, 2, 0, 'content.bin', 1, ?)"),
            {row, first});
    // Every replacement, on either side, writes the content the row does not hold: an update to the bytes
    // already there would let SQLite leave every page as it is.
    bool holdsFirst = true;
    const auto nextIsFirst = [&] {
        holdsFirst = !holdsFirst;
        return holdsFirst;
    };
    const auto dropVersions = [&] {
        db.exec(QStringLiteral("DELETE FROM {archive}.VYPROJ_DOCS_FILES_VERSION WHERE FILEID = ?"), {row});
    };
    const TKelPairs timing = KelRunPairs(
        pairs,
        [&] {
            dropVersions();
            const QByteArray& bytes = nextIsFirst() ? first : second;
            return KelSeconds([&] {
                TKelTransaction transaction(db);
                // The version stamped as it is made, so that no trigger writes it twice.
                db.exec(
                    QStringLiteral("INSERT INTO {archive}.VYPROJ_DOCS_FILES_VERSION (ID, FILEID, FDATA, VYCRT_DAT) "
                                   "SELECT ?, ID, BIN_ON_DB, {now} FROM {archive}.VYPROJ_DOCS_FOLDERS WHERE ID = ?"),
                    {KelNextKey(db), row});
                db.exec(QStringLiteral("UPDATE {archive}.VYPROJ_DOCS_FOLDERS SET BIN_ON_DB = ? WHERE ID = ?"),
                        {bytes, row});
                transaction.commit();
            });
        },
        [&] {
            dropVersions();
            const QString& path = nextIsFirst() ? firstPath : secondPath;
            return KelSeconds([&] { KelStoredFile::ReplaceContent(db, row, path); });
        });
    KelPrintFigure(QStringLiteral("replace_bare_ms_") + label, timing.medianBaseline() * 1e3, "ms", 1);
    KelPrintFigure(QStringLiteral("replace_ms_") + label, timing.medianCandidate() * 1e3, "ms", 1);
    KelPrintRatio(QStringLiteral("replace_ratio_") + label, timing.timeRatio());
}
} // namespace

KEL_BENCH_MAIN(argc, argv)
{
    KelOffscreenUnlessSet();
    QApplication application(argc, argv);
    const TKelBenchLoad load;
    const int pages = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    const int megabytes = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20;
    const int pairs = argc > 3 ? std::atoi(argv[3]) : KelMinimumPairs;
    return KelRunBench([&] {
        measureScan(pages, pairs);
        KelOnEachBackend([&](const QString& server, const QString& backend) {
            measureReplace(server, backend, megabytes, pairs);
        });
    });
}

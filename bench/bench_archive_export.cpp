// The redacted export against writing the same pages to PDF without it, paired in one run:
//   redacted_export_ratio  a document of N black-and-white A4 pages at 200 dpi (one Group 4 TIFF
//                          file each, a black box on every page) exported to one PDF, against the
//                          same pages read from the archive, decoded and written to a PDF as they are
// SQLite, in a database of its own.
// Usage: bench_archive_export [pages=50] [pairs=7]
#include "archive/AnnotationStoreU.h"
#include "archive/FileIntakeU.h"
#include "archive/editor/EditImageSaveU.h"
#include "archive/editor/ImageSaveFormatU.h"
#include "archive/export/RedactedExportU.h"
#include "bench/KelBenchDatabaseU.h"
#include "bench/KelBenchProgramU.h"
#include "bench/KelBenchU.h"
#include "db/KelSchemaU.h"
#include "imaging/formats/PdfGraphicU.h"

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

namespace {
constexpr int Dpi = 200;

// A typed-looking page: lines of dark strokes on white, each page a little different.
QByteArray pageFile(int number)
{
    QImage page(1654, 2339, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    for (int line = 0; line < 50; ++line)
        for (int word = 0; word < 12; ++word)
            painter.fillRect(150 + word * 115, 150 + line * 40, 60 + (word * number + line) % 45, 18, Qt::black);
    painter.end();
    TTiffGraphic tiff;
    tiff.AssignImage(page.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither));
    tiff.SetResolution(Dpi, Dpi);
    return KelEncodePage(tiff, QStringLiteral("tif"));
}

// The limit: each page read from the archive, decoded and written to the PDF as it is.
void plainPdf(TKelConnection& db, const QList<QVariant>& files, const QString& path)
{
    QFile output(path);
    output.open(QIODevice::WriteOnly);
    TPdfGraphic pdf;
    bool first = true;
    for (const QVariant& key : files) {
        TEditedImage file;
        KelEditorStore::readArchiveFile(db, key, file);
        const std::unique_ptr<TDibGraphic> page = TGraphicFormats::Instance().Load(file.Original, file.Source());
        pdf.Assign(*page);
        if (std::exchange(first, false))
            pdf.SaveToStream(output);
        else
            pdf.AppendToStream(output);
    }
    pdf.FinishDocument();
}

void measureExport(int pages, int pairs)
{
    const TKelBenchDatabase database {QString()};
    TKelConnection db(QStringLiteral("bench_export"));
    db.open(TKelServiceAddress::parse(database.service()), QString(), QString());
    TKelSchema::upgrade(db);
    db.exec(QStringLiteral("INSERT INTO {archive}.VYPROJECTS (ID, PRNT, NAME) VALUES (7, 0, 'مشروع')"));
    db.exec(QStringLiteral("INSERT INTO {archive}.VYPROJ_DOCS (ID, PROJID, NAME) VALUES (8, 7, 'مستند')"));
    QTemporaryDir dir;
    QStringList paths;
    for (int i = 0; i < pages; ++i) {
        QFile file(dir.filePath(QStringLiteral("page%1.tif").arg(i, 3, 10, QLatin1Char('0'))));
        file.open(QIODevice::WriteOnly);
        file.write(pageFile(i + 1));
        paths << file.fileName();
    }
    QList<QVariant> files;
    TAnnotationStore store(db);
    for (qlonglong key : KelImportFiles(db, paths, {7, 8, QVariant()})) {
        TAnnotationMark box = KelNewBlackBoxMark(QPoint(300, 400));
        box.Rect.setSize(QSize(700, 160));
        store.Insert(key, box);
        files << key;
    }
    const QString target = dir.filePath(QStringLiteral("out.pdf"));
    const TKelPairs timing = KelRunPairs(
        pairs, [&] { return KelSeconds([&] { plainPdf(db, files, target); }); },
        [&] { return KelSeconds([&] { TRedactedExport(db, false).ToPdf(files, target); }); });
    KelPrintFigure(QStringLiteral("plain_pdf_ms"), 1000 * timing.medianBaseline(), "ms");
    KelPrintFigure(QStringLiteral("redacted_export_ms"), 1000 * timing.medianCandidate(), "ms");
    KelPrintRatio(QStringLiteral("redacted_export_ratio"), timing.timeRatio());
}
} // namespace

KEL_BENCH_MAIN(argc, argv)
{
    KelOffscreenUnlessSet();
    QApplication application(argc, argv);
    const TKelBenchLoad load;
    const int pages = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
    const int pairs = argc > 2 ? std::atoi(argv[2]) : KelMinimumPairs;
    return KelRunBench([&] { measureExport(pages, pairs); });
}

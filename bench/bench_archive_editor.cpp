// Opening an archived page in the image editor, against the limit of the same work, in one run (SQLite):
//   editor_open_ratio      an archive row holding an A4 300 dpi JPEG (about 1 MB) opened in the editor
//                          until its page is painted (the row read, the page decoded in the decoder
//                          process, the viewer painted) against FreeImage's decode of the same bytes
//   editor_open_ms,        the medians of both sides
//   freeimage_decode_ms
//   editor_open_row_read_ms, editor_open_decode_ms, editor_open_show_and_paint_ms (with a page copy,
//   editor_open_page_copy_ms, the copy alone): where the opening's time goes
// Usage: bench_archive_editor [pairs]   (default 9; at least 7)

#include "archive/editor/EditImageFormU.h"
#include "bench/KelBenchDatabaseU.h"
#include "bench/KelBenchPagesU.h"
#include "bench/KelBenchProgramU.h"
#include "bench/KelBenchU.h"
#include "db/KelSchemaU.h"
#include "db/KelSequencesU.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

namespace {
} // namespace

KEL_BENCH_MAIN(argc, argv)
{
    KelOffscreenUnlessSet();
    QApplication application(argc, argv);
    const TKelBenchLoad load;
    const int pairs = argc > 1 ? std::atoi(argv[1]) : 9;

    const QByteArray bytes = KelBenchA4Jpeg();
    KelPrintFigure(QStringLiteral("jpeg_kb"), bytes.size() / 1024.0, "KB", 0);

    const TKelBenchDatabase database {QString()};
    TKelConnection db(QStringLiteral("bench"));
    db.open(TKelServiceAddress::parse(database.service()), QString(), QString());
    TKelSchema::upgrade(db);
    const qlonglong file = KelNextKey(db);
    db.exec(QStringLiteral("INSERT INTO {archive}.VYPROJ_DOCS_FOLDERS (ID, PROJID, DOCID, ISFOLDER, NAME, FILE_OR_LOB, "
                           "FILE_MIME, FILE_EXT, BIN_ON_DB) VALUES (?, 1, 1, 0, 'page', 1, 'image/jpeg', 'jpg', ?)"),
            {file, bytes});

    TEditImageForm editor(nullptr, &db);
    editor.show();
    const TKelPairs timing = KelRunPairs(
        pairs, [&] { return KelSeconds([&] { KelBenchSink = KelBenchSink + KelFreeImageDecodeJpeg(bytes); }); },
        [&] {
            return KelSeconds([&] {
                editor.OpenArchiveImage(file, 1);
                editor.ImageScrollBox->viewport()->repaint();
                KelBenchSink = KelBenchSink + quint64(editor.ImageScrollBox->Graphic().Width());
            });
        });
    KelPrintFigure(QStringLiteral("freeimage_decode_ms"), timing.medianBaseline() * 1e3, "ms", 1);
    KelPrintFigure(QStringLiteral("editor_open_ms"), timing.medianCandidate() * 1e3, "ms", 1);
    KelPrintRatio(QStringLiteral("editor_open_ratio"), timing.timeRatio());

    // Where the time goes: the row read, the page decoded in the decoder process, the page shown.
    TEditedImage row;
    const TKelPairs reading = KelRunPairs(
        pairs, [&] { return KelSeconds([&] { KelEditorStore::readArchiveFile(db, file, row); }); },
        [&] {
            return KelSeconds(
                [&] { KelBenchSink = KelBenchSink + quint64(TGraphicFormats::Instance().Load(row.Original, row.Source())->Width()); });
        });
    const std::unique_ptr<TDibGraphic> page = TGraphicFormats::Instance().Load(row.Original, row.Source());
    const TKelPairs showing = KelRunPairs(
        pairs, [&] { return KelSeconds([&] { KelBenchSink = KelBenchSink + quint64(page->Clone()->Width()); }); },
        [&] {
            return KelSeconds([&] {
                editor.ImageScrollBox->SetGraphic(page->Clone());
                editor.ImageScrollBox->viewport()->repaint();
            });
        });
    KelPrintFigure(QStringLiteral("editor_open_row_read_ms"), reading.medianBaseline() * 1e3, "ms", 1);
    KelPrintFigure(QStringLiteral("editor_open_decode_ms"), reading.medianCandidate() * 1e3, "ms", 1);
    KelPrintFigure(QStringLiteral("editor_open_page_copy_ms"), showing.medianBaseline() * 1e3, "ms", 1);
    KelPrintFigure(QStringLiteral("editor_open_show_and_paint_ms"), showing.medianCandidate() * 1e3, "ms", 1);
    return 0;
}

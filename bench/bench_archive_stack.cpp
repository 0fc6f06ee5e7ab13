// Splitting a multi-page file into documents, against the bare cost of its parts in the same run:
//   stack_split_ratio          a 1-bit TIFF of A4 pages at 200 dpi read as a stack (every page
//                              decoded through the decoder process, made black and white, tested
//                              and split; no review window, nothing stored) against the same pages
//                              decoded through the decoder process as the split reads them (several
//                              pages a request) plus the bare statistics loop
//   stack_split_vs_in_process  the same split against FreeImage decoding the pages in this process
//                              plus the bare statistics loop (what the decoder process costs on top)
//   stack_pages_per_second     pages the split takes per second (median, then min and max)
//   stack_trips_vs_one_by_one  the pages decoded through the decoder several to a request, the file
//                              handed over once (as the split reads them), against one request a page
// Usage: bench_archive_stack [pages=100] [pairs=7]

#include "archive/stack/PageStackU.h"
#include "archive/stack/StackFileU.h"
#include "bench/KelBenchProgramU.h"
#include "bench/KelBenchU.h"
#include "imaging/formats/GraphicFormatsU.h"
#include "imaging/scan/BlankPageU.h"

#include <QCoreApplication>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>

namespace {

// A4 at 200 dpi in black and white: lines of words, every tenth sheet blank.
std::unique_ptr<TDibGraphic> StackBenchSheet(int number)
{
    QImage page(1654, 2339, QImage::Format_Mono);
    page.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    page.fill(1);
    if (number % 10 != 0) {
        QPainter painter(&page);
        QRandomGenerator random {quint32(number)};
        for (int line = 0; line < 70; ++line)
            for (int word = 0; word < 10; ++word)
                painter.fillRect(100 + word * 145, 150 + line * 30, 30 + random.bounded(90), 14, Qt::color0);
    }
    auto sheet = std::make_unique<TDibGraphic>();
    sheet->AssignImage(page);
    sheet->SetResolution(200, 200);
    return sheet;
}

void WriteStackBenchTiff(const QString& path, int pages)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Truncate))
        std::abort();
    TTiffGraphic writer;
    for (int number = 1; number <= pages; ++number) {
        writer.Assign(*StackBenchSheet(number));
        ApplyArchiveSaveOptions(writer);
        if (number == 1)
            writer.SaveToStream(file);
        else
            writer.AppendToStream(file);
    }
}

void CountBare(const TDibGraphic& page)
{
    FIBITMAP* bitmap = page.Bitmap();
    const TPageStatistics counts =
        ComputePageStatistics(FreeImage_GetBits(bitmap), page.Width(), page.Height(), FreeImage_GetPitch(bitmap));
    KelBenchSink = KelBenchSink + counts.B1;
}

QByteArray StackBenchBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        std::abort();
    return file.readAll();
}
} // namespace

KEL_BENCH_MAIN(argc, argv)
{
    QCoreApplication app(argc, argv);
    const int pages = argc > 1 ? std::atoi(argv[1]) : 100;
    const int pairs = argc > 2 ? std::atoi(argv[2]) : KelMinimumPairs;
    TKelBenchLoad load;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("stack.tif"));
    WriteStackBenchTiff(path, pages);
    const TGraphicFormats& formats = TGraphicFormats::Instance();

    const TKelBenchSide split = [&] {
        return KelSeconds([&] {
            TPageStack stack;
            KelReadStackFile(path, stack);
            KelBenchSink = KelBenchSink + quint64(stack.Breaks().size());
        });
    };
    const TKelBenchSide throughDecoder = [&] {
        return KelSeconds([&] {
            const QByteArray bytes = StackBenchBytes(path);
            const TImageSource source {path, {}, {}};
            const int count = formats.ImageCount(bytes, source);
            for (int index = 0; index < count; ++index)
                CountBare(*formats.Load(bytes, source, index));
        });
    };
    const TKelBenchSide severalPerTrip = [&] {
        return KelSeconds([&] {
            formats.LoadPages(StackBenchBytes(path), {path, {}, {}}, [](int, int, TLoadedPage page) {
                CountBare(*page.Graphic);
                return true;
            });
        });
    };
    const TKelBenchSide inProcess = [&] {
        return KelSeconds([&] {
            const QByteArray bytes = StackBenchBytes(path);
            TFreeImageMemory memory(bytes);
            FIMULTIBITMAP* file = FreeImage_LoadMultiBitmapFromMemory(FIF_TIFF, memory.Handle());
            for (int index = 0; index < FreeImage_GetPageCount(file); ++index) {
                FIBITMAP* bitmap = FreeImage_LockPage(file, index);
                TDibGraphic page;
                page.AdoptBitmap(TBitmapPtr(FreeImage_Clone(bitmap)));
                FreeImage_UnlockPage(file, bitmap, false);
                CountBare(page);
            }
            FreeImage_CloseMultiBitmap(file, 0);
        });
    };

    const TKelPairs decoderPairs = KelRunPairs(pairs, severalPerTrip, split);
    KelPrintRatio(QStringLiteral("stack_split_ratio"), decoderPairs.timeRatio());
    const auto [fastest, slowest] = std::minmax_element(decoderPairs.candidate.begin(), decoderPairs.candidate.end());
    KelPrintFigure(QStringLiteral("stack_pages_per_second"), pages / decoderPairs.medianCandidate(), "pages/s", 1);
    KelPrintFigure(QStringLiteral("stack_pages_per_second_min"), pages / *slowest, "pages/s", 1);
    KelPrintFigure(QStringLiteral("stack_pages_per_second_max"), pages / *fastest, "pages/s", 1);
    KelPrintRatio(QStringLiteral("stack_trips_vs_one_by_one"),
                  KelRunPairs(pairs, throughDecoder, severalPerTrip).timeRatio());
    KelPrintRatio(QStringLiteral("stack_split_vs_in_process"), KelRunPairs(pairs, inProcess, split).timeRatio());
    return KelBenchSink == 0 ? 1 : 0;
}

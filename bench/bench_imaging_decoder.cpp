// Opening an archived page through the decoder process against decoding the same
// bytes in this process, in pairs whose two sides alternate within one run.
// Usage: bench_imaging_decoder [pairs] [dpi]   (default 9 pairs of an A4 page at 300 dpi)

#include "bench/KelBenchProgramU.h"
#include "bench/KelBenchU.h"
#include "imaging/formats/GraphicFormatsU.h"
#include "imaging/decoder/ImageDecoderU.h"
#include "imaging/formats/ImageReaderU.h"

#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <algorithm>
#include <cstdlib>

namespace {


// Draws an A4 page scaled from 2480×3508 at 300 dpi; at 150 dpi it is 1240×1754. The page holds
// rows of dark word blocks and one coloured block, and is encoded as a JPEG carrying the
// resolution.
QByteArray A4Jpeg(int dpi)
{
    const int width = 2480 * dpi / 300;
    const int height = 3508 * dpi / 300;
    QImage page(width, height, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    // A fixed seed, so every run encodes the same page bytes.
    QRandomGenerator random(11);
    // At 300 dpi this draws 116 lines (3508/30) of 13 words (2480/180).
    for (int line = 0; line < height / 30; ++line)
        for (int word = 0; word < width / 180; ++word)
            painter.fillRect(width / 16 + word * 155 * dpi / 300, height / 17 + line * 26 * dpi / 300,
                             (60 + random.bounded(80)) * dpi / 300, 16 * dpi / 300, QColor(20, 20, 30));
    painter.fillRect(width / 8, height / 10, width / 3, height / 7, QColor(180, 60, 40));
    // Painting must end before the image is handed to the encoder.
    painter.end();
    TJpegGraphic jpeg;
    jpeg.AssignImage(page);
    jpeg.SetResolution(dpi, dpi);
    return jpeg.SaveToBytes();
}

} // namespace

KEL_BENCH_MAIN(argc, argv)
{
    // A given count is raised to at least 7, so "3", or text that `atoi` reads as 0, becomes 7.
    const int pairs = argc > 1 ? std::max(7, std::atoi(argv[1])) : 9;
    // Any requested resolution below 50 dpi is raised to 50.
    const int dpi = argc > 2 ? std::max(50, std::atoi(argv[2])) : 300;
    const QByteArray bytes = A4Jpeg(dpi);
    const TGraphicFormats& formats = TGraphicFormats::Instance();
    const TImageSource source{QStringLiteral("page.jpg"), QStringLiteral("image/jpeg"), QStringLiteral("JPG")};
    const TImageReadJob job{formats.AdmittedFormats(source), 0, formats.Limits, source.FileName};

    // Each side adds its decoded width to `KelBenchSink`, so the result of the decode is used.
    auto inProcess = [&] { KelBenchSink = KelBenchSink + quint64(ReadImageHere(formats, bytes, job).Graphic->Width()); };
    auto throughDecoder = [&] { KelBenchSink = KelBenchSink + quint64(formats.Load(bytes, source)->Width()); };
    const TKelBenchLoad load;
    // The first side is the baseline and the second the candidate: the ratio compares opening
    // through the decoder process with decoding here.
    const TKelPairs timing = KelRunPairs(
        pairs, [&] { return KelSeconds(inProcess); }, [&] { return KelSeconds(throughDecoder); });
    KelPrintFigure(QStringLiteral("page_bytes"), bytes.size(), "bytes", 0);
    KelPrintFigure(QStringLiteral("in_process_decode"), timing.medianBaseline() * 1e3, "ms", 1);
    KelPrintFigure(QStringLiteral("decoder_process_open"), timing.medianCandidate() * 1e3, "ms", 1);
    KelPrintRatio(QStringLiteral("open_page_vs_in_process_decode"), timing.timeRatio());
    return 0;
}

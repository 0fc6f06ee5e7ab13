// Turning a scanned page, against the limit of the same work, in one run:
//   rotate_1bit_ratio      a quarter turn of an A4 300 dpi black-and-white page through TRotateTransform
//                          (a new page allocated, its palette and resolution kept, progress reported)
//                          against a bare loop transposing the same bits into a buffer made beforehand
//   rotate_1bit_bare_ms,   the medians of both sides
//   rotate_1bit_kit_ms
// Usage: bench_imaging_rotate [pairs]   (default 9; at least 7)

#include "bench/KelBenchPagesU.h"
#include "bench/KelBenchProgramU.h"
#include "bench/KelBenchU.h"
#include "imaging/formats/DibGraphicU.h"
#include "imaging/formats/RotateTransformU.h"

#include <cstdlib>
#include <vector>

namespace {


// Clockwise: source rows read bottom-up, eight rows by eight columns at a time, each block
// transposed with three masked swaps (the same work the kit's 1-bit turn does).
void BareTurn(const std::vector<quint8>& source, int width, int height, int sourcePitch, std::vector<quint8>& target,
              int targetPitch)
{
    for (int j = 0; j < (width + 7) / 8; ++j) {
        const int rows = std::min(8, width - j * 8);
        for (int i = 0; i < (height + 7) / 8; ++i) {
            quint64 x = 0;
            for (int k = 0; k < 8; ++k) {
                const int row = height - 1 - (i * 8 + k);
                x |= quint64(row >= 0 ? source[size_t(row) * sourcePitch + j] : 0) << (56 - 8 * k);
            }
            quint64 t = (x ^ (x >> 7)) & 0x00AA00AA00AA00AAULL;
            x = x ^ t ^ (t << 7);
            t = (x ^ (x >> 14)) & 0x0000CCCC0000CCCCULL;
            x = x ^ t ^ (t << 14);
            t = (x ^ (x >> 28)) & 0x00000000F0F0F0F0ULL;
            x = x ^ t ^ (t << 28);
            for (int m = 0; m < rows; ++m)
                target[size_t(j * 8 + m) * targetPitch + i] = quint8(x >> (56 - 8 * m));
        }
    }
}

} // namespace

KEL_BENCH_MAIN(argc, argv)
{
    const TKelBenchLoad load;
    const int pairs = argc > 1 ? std::atoi(argv[1]) : 9;
    TDibGraphic page;
    page.AssignImage(KelBenchA4Page().convertToFormat(QImage::Format_Mono, Qt::ThresholdDither));
    page.SetResolution(300, 300);
    const int width = page.Width(), height = page.Height();
    const int sourcePitch = (width + 7) / 8, targetPitch = (height + 7) / 8;
    std::vector<quint8> source(size_t(sourcePitch) * height);
    const QImage mono = page.ToImage();
    for (int y = 0; y < height; ++y)
        std::copy_n(mono.constScanLine(y), sourcePitch, source.begin() + ptrdiff_t(y) * sourcePitch);
    std::vector<quint8> target(size_t(targetPitch) * width);

    const TKelPairs timing = KelRunPairs(
        pairs,
        [&] {
            return KelSeconds([&] {
                BareTurn(source, width, height, sourcePitch, target, targetPitch);
                KelBenchSink = KelBenchSink + target[target.size() / 2];
            });
        },
        [&] {
            return KelSeconds([&] {
                TDibGraphic turned;
                TRotateTransform(90.0).Apply(page, turned);
                KelBenchSink = KelBenchSink + quint64(turned.Width());
            });
        });
    KelPrintFigure(QStringLiteral("rotate_1bit_bare_ms"), timing.medianBaseline() * 1e3, "ms", 2);
    KelPrintFigure(QStringLiteral("rotate_1bit_kit_ms"), timing.medianCandidate() * 1e3, "ms", 2);
    KelPrintRatio(QStringLiteral("rotate_1bit_ratio"), timing.timeRatio());
    return 0;
}

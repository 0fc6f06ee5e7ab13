// Imaging benchmarks, each against the limit doing the same work, in one run:
//   blank_page_statistics_speed    the blank-page statistics of an A4 300 dpi 1-bit page
//                                  against a bare vectorised loop counting the same counters
//                                  (AVX2 where the processor has it, SSE2 otherwise)
//   blank_page_vs_imagemagick      the same statistics against ImageMagick's mean and standard
//                                  deviation of the same page, less ImageMagick's load alone
//   jpeg_load_ratio                loading an A4 300 dpi JPEG page through the image object (so
//                                  through the decoder process) against FreeImage's own decode
// Usage: bench_imaging [pairs]   (default 9; at least 7)

#include "bench/KelBenchPagesU.h"
#include "bench/KelBenchProgramU.h"
#include "bench/KelBenchU.h"
#include "imaging/scan/BlankPageU.h"
#include "imaging/formats/GraphicFormatsU.h"

#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <immintrin.h>

#include <array>
#include <cstdio>
#include <cstdlib>

namespace {


// A4 at 300 dpi: lines of words in black on white, 1 bit per pixel, white = 1.
TDibGraphic A4MonoPage()
{
    QImage page(2480, 3508, QImage::Format_Mono);
    page.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    page.fill(1);
    QPainter painter(&page);
    QRandomGenerator random(11);
    for (int line = 0; line < 110; ++line)
        for (int word = 0; word < 14; ++word)
            painter.fillRect(150 + word * 155, 250 + line * 28, 40 + random.bounded(100), 18, Qt::color0);
    painter.end();
    TDibGraphic graphic;
    graphic.AssignImage(page);
    graphic.SetResolution(300, 300);
    return graphic;
}

struct TCounts {
    quint64 zero = 0, one = 0, bits = 0;
};

// The bare loops: whole vectors, then the vector ending with the row, masked
// to the lanes not yet counted; byte-lane counters summed at each row's end
// (a row of at most 31 vectors cannot overflow them).
// 32 bytes 0x00 then 32 bytes 0xFF: a window into it keeps a vector's last lanes.
const std::array<unsigned char, 64> Window = [] {
    std::array<unsigned char, 64> window{};
    std::fill(window.begin() + 32, window.end(), 0xFF);
    return window;
}();

#define KEL_AVX2 __attribute__((target("avx2"), always_inline)) inline

KEL_AVX2 void CountAvx2(__m256i v, __m256i keep, __m256i& zeros, __m256i& ones, __m256i& bits)
{
    const __m256i table = _mm256_setr_epi8(0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4, 0, 1, 1, 2, 1, 2, 2, 3, 1,
                                           2, 2, 3, 2, 3, 3, 4);
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    zeros = _mm256_sub_epi8(zeros, _mm256_and_si256(_mm256_cmpeq_epi8(v, _mm256_setzero_si256()), keep));
    ones = _mm256_sub_epi8(ones, _mm256_and_si256(_mm256_cmpeq_epi8(v, _mm256_set1_epi8(1)), keep));
    v = _mm256_and_si256(v, keep);
    bits = _mm256_add_epi8(bits, _mm256_add_epi8(_mm256_shuffle_epi8(table, _mm256_and_si256(v, nibble)),
                                                 _mm256_shuffle_epi8(table, _mm256_and_si256(_mm256_srli_epi16(v, 4), nibble))));
}

KEL_AVX2 quint64 TotalAvx2(__m256i v)
{
    return quint64(_mm256_extract_epi64(v, 0)) + quint64(_mm256_extract_epi64(v, 1)) +
           quint64(_mm256_extract_epi64(v, 2)) + quint64(_mm256_extract_epi64(v, 3));
}

__attribute__((target("avx2"))) TCounts BareAvx2(const uchar* rows, int bytes, int height, int stride)
{
    const __m256i zero = _mm256_setzero_si256(), all = _mm256_set1_epi8(-1);
    const __m256i keep = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(Window.data() + bytes % 32));
    __m256i zeros64 = zero, ones64 = zero, bits64 = zero;
    for (int y = 0; y < height; ++y) {
        const uchar* row = rows + y * stride;
        __m256i zeros = zero, ones = zero, bits = zero;
        int i = 0;
        for (; i + 32 <= bytes; i += 32)
            CountAvx2(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + i)), all, zeros, ones, bits);
        if (i < bytes)
            CountAvx2(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + bytes - 32)), keep, zeros, ones, bits);
        zeros64 = _mm256_add_epi64(zeros64, _mm256_sad_epu8(zeros, zero));
        ones64 = _mm256_add_epi64(ones64, _mm256_sad_epu8(ones, zero));
        bits64 = _mm256_add_epi64(bits64, _mm256_sad_epu8(bits, zero));
    }
    return {TotalAvx2(zeros64), TotalAvx2(ones64), TotalAvx2(bits64)};
}

TCounts BareSse2(const uchar* rows, int bytes, int height, int stride)
{
    const __m128i zero = _mm_setzero_si128(), one = _mm_set1_epi8(1);
    const __m128i keep = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Window.data() + 16 + bytes % 16));
    __m128i zeros64 = zero, ones64 = zero, bits64 = zero;
    for (int y = 0; y < height; ++y) {
        const uchar* row = rows + y * stride;
        __m128i zeros = zero, ones = zero, bits = zero;
        int vectors = 0;
        auto flush = [&] {
            zeros64 = _mm_add_epi64(zeros64, _mm_sad_epu8(zeros, zero));
            ones64 = _mm_add_epi64(ones64, _mm_sad_epu8(ones, zero));
            bits64 = _mm_add_epi64(bits64, _mm_sad_epu8(bits, zero));
            zeros = ones = bits = zero;
            vectors = 0;
        };
        auto count = [&](__m128i v, __m128i mask) {
            zeros = _mm_sub_epi8(zeros, _mm_and_si128(_mm_cmpeq_epi8(v, zero), mask));
            ones = _mm_sub_epi8(ones, _mm_and_si128(_mm_cmpeq_epi8(v, one), mask));
            v = _mm_and_si128(v, mask);
            v = _mm_sub_epi8(v, _mm_and_si128(_mm_srli_epi16(v, 1), _mm_set1_epi8(0x55)));
            v = _mm_add_epi8(_mm_and_si128(v, _mm_set1_epi8(0x33)), _mm_and_si128(_mm_srli_epi16(v, 2), _mm_set1_epi8(0x33)));
            bits = _mm_add_epi8(bits, _mm_and_si128(_mm_add_epi8(v, _mm_srli_epi16(v, 4)), _mm_set1_epi8(0x0F)));
            if (++vectors == 31)
                flush();
        };
        int i = 0;
        for (; i + 16 <= bytes; i += 16)
            count(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i)), _mm_set1_epi8(-1));
        if (i < bytes)
            count(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + bytes - 16)), keep);
        flush();
    }
    auto total = [](__m128i v) { return quint64(_mm_cvtsi128_si64(v)) + quint64(_mm_cvtsi128_si64(_mm_srli_si128(v, 8))); };
    return {total(zeros64), total(ones64), total(bits64)};
}

// Both loops need a row of at least one vector; an A4 row is 310 bytes.
TCounts BareLoop(const uchar* rows, int bytes, int height, int stride)
{
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2 ? BareAvx2(rows, bytes, height, stride) : BareSse2(rows, bytes, height, stride);
}

void BenchBlankPage(int pairs)
{
    const TDibGraphic page = A4MonoPage();
    FIBITMAP* bitmap = page.Bitmap();
    const uchar* rows = FreeImage_GetBits(bitmap);
    const int width = page.Width(), height = page.Height(), stride = int(FreeImage_GetPitch(bitmap));
    const int bytes = width / 8;

    // The bare loop must count what the statistics count, or the race is not fair.
    const TCounts bare = BareLoop(rows, bytes, height, stride);
    const TPageStatistics stats = ComputePageStatistics(page);
    if (stats.B0 != bare.zero || stats.A1 != bare.one || stats.B1 != bare.one + bare.bits) {
        std::fprintf(stderr, "the bare loop and the statistics disagree\n");
        std::exit(1);
    }
    std::printf("blank_page_bare_loop_instructions: %s\n", __builtin_cpu_supports("avx2") ? "avx2" : "sse2");

    // One page takes tens of microseconds: each side times a run of passes.
    const int passes = 200;
    const auto perPage = [&](const std::function<void()>& work) {
        return KelSeconds([&] {
                   for (int i = 0; i < passes; ++i)
                       work();
               }) /
               passes;
    };
    const TKelPairs timing = KelRunPairs(
        pairs, [&] { return perPage([&] { KelBenchSink = KelBenchSink + BareLoop(rows, bytes, height, stride).bits; }); },
        [&] { return perPage([&] { KelBenchSink = KelBenchSink + ComputePageStatistics(page).Peak; }); });
    const double megabytes = double(bytes) * height / 1e6;
    KelPrintFigure(QStringLiteral("blank_page_bare_loop"), megabytes / timing.medianBaseline(), "MB/s", 0);
    KelPrintFigure(QStringLiteral("blank_page_statistics"), megabytes / timing.medianCandidate(), "MB/s", 0);
    KelPrintFigure(QStringLiteral("blank_page_statistics_time"), timing.medianCandidate() * 1e6, "us", 1);
    KelPrintRatio(QStringLiteral("blank_page_statistics_speed"), timing.speedRatio());

    const QString convert = QStandardPaths::findExecutable(QStringLiteral("convert"));
    if (convert.isEmpty()) {
        std::printf("blank_page_vs_imagemagick: skipped (ImageMagick's convert is not installed)\n");
        return;
    }
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("page.png"));
    page.ToImage().save(file);
    const auto runConvert = [&](const QString& format) {
        return KelSeconds([&] {
            QProcess process;
            process.start(convert, {file, QStringLiteral("-format"), format, QStringLiteral("info:")});
            process.waitForFinished(-1);
        });
    };
    const TKelPairs magick = KelRunPairs(
        pairs,
        [&] {
            return runConvert(QStringLiteral("%[fx:mean] %[fx:standard_deviation]")) - runConvert(QStringLiteral("%w"));
        },
        [&] { return perPage([&] { KelBenchSink = KelBenchSink + ComputePageStatistics(page).Peak; }); });
    KelPrintFigure(QStringLiteral("imagemagick_mean_deviation_time"), magick.medianBaseline() * 1e3, "ms", 1);
    KelPrintRatio(QStringLiteral("blank_page_vs_imagemagick"), magick.speedRatio());
}

void BenchJpegLoad(int pairs)
{
    const QByteArray bytes = KelBenchA4Jpeg();
    const TKelPairs timing = KelRunPairs(
        pairs, [&] { return KelSeconds([&] { KelBenchSink = KelBenchSink + KelFreeImageDecodeJpeg(bytes); }); },
        [&] {
            return KelSeconds([&] {
                const auto page = TGraphicFormats::Instance().Load(bytes, {QStringLiteral("page.jpg"), {}, {}});
                KelBenchSink = KelBenchSink + quint64(page->Width());
            });
        });
    KelPrintFigure(QStringLiteral("jpeg_a4_300dpi_freeimage_decode"), timing.medianBaseline() * 1e3, "ms", 1);
    KelPrintFigure(QStringLiteral("jpeg_a4_300dpi_image_object_load"), timing.medianCandidate() * 1e3, "ms", 1);
    KelPrintRatio(QStringLiteral("jpeg_load_ratio"), timing.timeRatio());
}

} // namespace

KEL_BENCH_MAIN(argc, argv)
{
    const TKelBenchLoad load;
    const int pairs = argc > 1 ? std::atoi(argv[1]) : 9;
    BenchBlankPage(pairs);
    BenchJpegLoad(pairs);
    return 0;
}

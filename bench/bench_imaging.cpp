// Imaging benchmarks, each measured against its bare baseline in the same run:
//   blank-page statistics of a 1-bit A4 page at 200 dpi against a plain byte-counting loop;
//   loading an A4 300 dpi JPEG page through the kit (so through the decoder process) against
//   FreeImage's own decode in this process (bench_imaging_decoder pairs the two for the ratio).
// Usage: bench_imaging [repetitions]   (default 5; use 50 or more by hand)

#include "imaging/BlankPageU.h"
#include "imaging/GraphicFormatsU.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

volatile quint64 Sink = 0;

// Best times of several runs of a baseline and a candidate, taken in turns so that
// the load of a shared machine falls on both alike; in seconds.
std::pair<double, double> BestSeconds(int repetitions, const std::function<void()>& baseline,
                                      const std::function<void()>& candidate)
{
    double best[2] = {1e30, 1e30};
    for (int i = 0; i < repetitions; ++i) {
        for (int which = 0; which < 2; ++which) {
            QElapsedTimer timer;
            timer.start();
            (which == 0 ? baseline : candidate)();
            best[which] = std::min(best[which], timer.nsecsElapsed() / 1e9);
        }
    }
    return {best[0], best[1]};
}

// A4 at 200 dpi, white with scattered dark bytes, padded rows as a bitmap has them.
struct TMonoPage {
    static constexpr int Width = 1654;
    static constexpr int Height = 2339;
    static constexpr int Stride = ((Width + 31) / 32) * 4;
    QByteArray Bits = QByteArray(Stride * Height, char(0xFF));
    TMonoPage()
    {
        QRandomGenerator random(7);
        for (int i = 0; i < Bits.size() / 50; ++i)
            Bits[random.bounded(int(Bits.size()))] = char(random.bounded(256));
    }
    const uchar* Rows() const { return reinterpret_cast<const uchar*>(Bits.constData()); }
};

quint64 BareByteCount(const TMonoPage& page)
{
    quint64 zeros = 0;
    for (int y = 0; y < TMonoPage::Height; ++y) {
        const uchar* row = page.Rows() + y * TMonoPage::Stride;
        for (int i = 0; i < TMonoPage::Width / 8; ++i)
            zeros += row[i] == 0;
    }
    return zeros;
}

void BenchBlankPage(int repetitions)
{
    const TMonoPage page;
    const double examined = double(TMonoPage::Width / 8) * TMonoPage::Height;
    const int passes = 20;
    const auto [bare, stats] = BestSeconds(
        repetitions,
        [&] {
            for (int i = 0; i < passes; ++i)
                Sink = Sink + BareByteCount(page);
        },
        [&] {
            for (int i = 0; i < passes; ++i)
                Sink = Sink + ComputePageStatistics(page.Rows(), TMonoPage::Width, TMonoPage::Height, TMonoPage::Stride).Peak;
        });
    std::printf("blank_page_statistics: %.1f MB/s\n", examined * passes / stats / 1e6);
    std::printf("bare_byte_loop: %.1f MB/s\n", examined * passes / bare / 1e6);
    std::printf("blank_page_statistics_vs_bare_loop: %.2fx\n", bare / stats);
}

QByteArray A4JpegAt300Dpi()
{
    QImage page(2480, 3508, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    QRandomGenerator random(11);
    for (int line = 0; line < 120; ++line)
        for (int word = 0; word < 14; ++word)
            painter.fillRect(150 + word * 155, 200 + line * 26, 60 + random.bounded(80), 16, QColor(20, 20, 30));
    painter.fillRect(300, 300, 800, 500, QColor(180, 60, 40));
    painter.end();
    TJpegGraphic jpeg;
    jpeg.AssignImage(page);
    jpeg.SetResolution(300, 300);
    return jpeg.SaveToBytes();
}

void BenchJpegLoad(int repetitions)
{
    const QByteArray bytes = A4JpegAt300Dpi();
    const auto [bare, graphic] = BestSeconds(
        repetitions,
        [&] {
            TFreeImageMemory memory(bytes);
            TBitmapPtr bitmap(FreeImage_LoadFromMemory(FIF_JPEG, memory.Handle()));
            Sink = Sink + FreeImage_GetWidth(bitmap.get());
        },
        [&] {
            const auto page = TGraphicFormats::Instance().Load(bytes, {QStringLiteral("page.jpg"), {}, {}});
            Sink = Sink + quint64(page->Width());
        });
    std::printf("jpeg_a4_300dpi_freeimage_decode: %.1f ms\n", bare * 1e3);
    std::printf("jpeg_a4_300dpi_image_object_load: %.1f ms\n", graphic * 1e3);
    std::printf("jpeg_load_vs_freeimage_decode: %.3fx\n", graphic / bare);
}

} // namespace

int main(int argc, char** argv)
{
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    BenchBlankPage(repetitions);
    BenchJpegLoad(repetitions);
    return 0;
}

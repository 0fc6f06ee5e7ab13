// Opening an archived page through the decoder process against decoding the same
// bytes in this process, in pairs whose two sides alternate within one run.
// Usage: bench_imaging_decoder [pairs] [dpi]   (default 9 pairs of an A4 page at 300 dpi)

#include "imaging/GraphicFormatsU.h"
#include "imaging/ImageDecoderU.h"
#include "imaging/ImageReaderU.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

volatile quint64 Sink = 0;

QByteArray A4Jpeg(int dpi)
{
    const int width = 2480 * dpi / 300;
    const int height = 3508 * dpi / 300;
    QImage page(width, height, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    QRandomGenerator random(11);
    for (int line = 0; line < height / 30; ++line)
        for (int word = 0; word < width / 180; ++word)
            painter.fillRect(width / 16 + word * 155 * dpi / 300, height / 17 + line * 26 * dpi / 300,
                             (60 + random.bounded(80)) * dpi / 300, 16 * dpi / 300, QColor(20, 20, 30));
    painter.fillRect(width / 8, height / 10, width / 3, height / 7, QColor(180, 60, 40));
    painter.end();
    TJpegGraphic jpeg;
    jpeg.AssignImage(page);
    jpeg.SetResolution(dpi, dpi);
    return jpeg.SaveToBytes();
}

template <typename TWork>
double Seconds(TWork work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char** argv)
{
    const int pairs = argc > 1 ? std::max(7, std::atoi(argv[1])) : 9;
    const int dpi = argc > 2 ? std::max(50, std::atoi(argv[2])) : 300;
    const QByteArray bytes = A4Jpeg(dpi);
    const TGraphicFormats& formats = TGraphicFormats::Instance();
    const TImageSource source{QStringLiteral("page.jpg"), QStringLiteral("image/jpeg"), QStringLiteral("JPG")};
    const TImageReadJob job{formats.AdmittedFormats(source), 0, formats.Limits, source.FileName};

    auto inProcess = [&] { Sink = Sink + quint64(ReadImageHere(formats, bytes, job).Graphic->Width()); };
    auto throughDecoder = [&] { Sink = Sink + quint64(formats.Load(bytes, source)->Width()); };
    throughDecoder();  // the decoder starts once per program, not per page

    std::vector<double> ratios;
    double inProcessTotal = 0, decoderTotal = 0;
    for (int pair = 0; pair < pairs; ++pair) {
        // Alternate which side goes first, so neither always meets a warm cache.
        const bool decoderFirst = pair % 2 == 1;
        const double first = Seconds(decoderFirst ? std::function<void()>(throughDecoder) : std::function<void()>(inProcess));
        const double second = Seconds(decoderFirst ? std::function<void()>(inProcess) : std::function<void()>(throughDecoder));
        const double here = decoderFirst ? second : first;
        const double there = decoderFirst ? first : second;
        inProcessTotal += here;
        decoderTotal += there;
        ratios.push_back(there / here);
    }
    std::sort(ratios.begin(), ratios.end());
    std::printf("page_bytes: %lld bytes\n", static_cast<long long>(bytes.size()));
    std::printf("in_process_decode_mean: %.1f ms\n", inProcessTotal / pairs * 1e3);
    std::printf("decoder_process_open_mean: %.1f ms\n", decoderTotal / pairs * 1e3);
    std::printf("open_page_vs_in_process_decode_median: %.3fx\n", ratios[ratios.size() / 2]);
    std::printf("open_page_vs_in_process_decode_min: %.3fx\n", ratios.front());
    std::printf("open_page_vs_in_process_decode_max: %.3fx\n", ratios.back());
    return 0;
}

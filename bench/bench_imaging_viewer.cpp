// How quickly the viewer repaints an A4 page scanned at 300 dpi: at fit width once the
// smooth reduction is ready, right after a zoom change (before it is), and while scrolling
// at 100 % and 400 %.  Each figure is the mean of `repetitions` repaints.
// Usage: bench_imaging_viewer [repetitions]   (default 10; use 200 or more by hand)

#include "imaging/ImageScrollBoxU.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QScrollBar>
#include <QThread>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

TDibGraphic A4PageAt300Dpi()
{
    QImage page(2480, 3508, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    for (int line = 0; line < 120; ++line)
        for (int word = 0; word < 14; ++word)
            painter.fillRect(150 + word * 155, 200 + line * 26, 60 + (line * 7 + word * 13) % 80, 16, Qt::black);
    painter.end();
    TDibGraphic graphic;
    graphic.AssignImage(page.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither));
    graphic.SetResolution(300, 300);
    return graphic;
}

double MeanMilliseconds(int repetitions, const std::function<void(int)>& step)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < repetitions; ++i)
        step(i);
    return timer.nsecsElapsed() / 1e6 / repetitions;
}

void SettleSmoothReduction()
{
    for (int i = 0; i < 30; ++i) {
        QThread::msleep(10);
        QCoreApplication::processEvents();
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;

    TImageScrollBox viewer;
    viewer.resize(1000, 700);
    viewer.show();
    viewer.AssignGraphic(A4PageAt300Dpi());
    viewer.SetZoomMode(zmFitWidth);
    SettleSmoothReduction();

    const double fitWidth = MeanMilliseconds(repetitions, [&](int) { viewer.viewport()->repaint(); });
    const double afterZoom = MeanMilliseconds(repetitions, [&](int i) {
        viewer.SetZoomPercent(i % 2 ? 30 : 35);
        viewer.viewport()->repaint();
    });
    const auto scrolling = [&](double percent) {
        viewer.SetZoomPercent(percent);
        return MeanMilliseconds(repetitions, [&](int i) {
            viewer.verticalScrollBar()->setValue((i * 40) % viewer.verticalScrollBar()->maximum());
            viewer.viewport()->repaint();
        });
    };
    const double scroll100 = scrolling(100);
    const double scroll400 = scrolling(400);

    std::printf("viewer_a4_300dpi_repaint_fit_width: %.2f ms\n", fitWidth);
    std::printf("viewer_a4_300dpi_repaint_after_zoom_change: %.2f ms\n", afterZoom);
    std::printf("viewer_a4_300dpi_scroll_repaint_100_percent: %.2f ms\n", scroll100);
    std::printf("viewer_a4_300dpi_scroll_repaint_400_percent: %.2f ms\n", scroll400);
    return 0;
}

// How quickly the viewer repaints an A4 page scanned at 300 dpi: at fit width once the
// smooth reduction is ready, right after a zoom change (before it is), and while scrolling
// at 100 % and 400 %.  Each figure is the mean of `repetitions` repaints.
// Usage: bench_imaging_viewer [repetitions]   (default 10; use 200 or more by hand)

#include "bench/KelBenchProgramU.h"
#include "bench/KelBenchU.h"
#include "imaging/view/ImageScrollBoxU.h"

#include <QApplication>
#include <QPainter>
#include <QScrollBar>
#include <QThread>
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

// Times the whole loop once, then divides; 0.5 s over 10 repetitions gives 50 ms each.
double MeanMilliseconds(int repetitions, const std::function<void(int)>& step)
{
    return KelSeconds([&] {
               for (int i = 0; i < repetitions; ++i)
                   step(i);
           }) *
           1e3 / repetitions;
}

// About 300 ms of short sleeps, each followed by event processing, so work posted to the event
// loop can finish before the fit-width repaint is timed.
void SettleSmoothReduction()
{
    for (int i = 0; i < 30; ++i) {
        QThread::msleep(10);
        QCoreApplication::processEvents();
    }
}

} // namespace

KEL_BENCH_MAIN(argc, argv)
{
    // Has to come before `QApplication`, which picks its platform when it is built.
    KelOffscreenUnlessSet();
    QApplication application(argc, argv);
    const TKelBenchLoad load;
    // At least 1, so `MeanMilliseconds` never divides by zero.
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;

    TImageScrollBox viewer;
    viewer.resize(1000, 700);
    viewer.show();
    viewer.AssignGraphic(A4PageAt300Dpi());
    viewer.SetZoomMode(zmFitWidth);
    SettleSmoothReduction();

    // `repaint()` paints at once, so each timed step covers a full paint.
    const double fitWidth = MeanMilliseconds(repetitions, [&](int) { viewer.viewport()->repaint(); });
    const double afterZoom = MeanMilliseconds(repetitions, [&](int i) {
        // Alternating 30 and 35 means every step really changes the zoom, which is the state
        // before the smooth reduction is ready.
        viewer.SetZoomPercent(i % 2 ? 30 : 35);
        viewer.viewport()->repaint();
    });
    const auto scrolling = [&](double percent) {
        viewer.SetZoomPercent(percent);
        return MeanMilliseconds(repetitions, [&](int i) {
            // The view moves 40 px per repaint and wraps at the scroll maximum; with a maximum of
            // 1000 it runs 0, 40, …, 960, then 0 again.
            viewer.verticalScrollBar()->setValue((i * 40) % viewer.verticalScrollBar()->maximum());
            viewer.viewport()->repaint();
        });
    };
    const double scroll100 = scrolling(100);
    const double scroll400 = scrolling(400);

    KelPrintFigure(QStringLiteral("viewer_a4_300dpi_repaint_fit_width"), fitWidth, "ms", 2);
    KelPrintFigure(QStringLiteral("viewer_a4_300dpi_repaint_after_zoom_change"), afterZoom, "ms", 2);
    KelPrintFigure(QStringLiteral("viewer_a4_300dpi_scroll_repaint_100_percent"), scroll100, "ms", 2);
    KelPrintFigure(QStringLiteral("viewer_a4_300dpi_scroll_repaint_400_percent"), scroll400, "ms", 2);
    return 0;
}

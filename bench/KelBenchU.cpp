/*
 * Timing and reporting helpers. KelRunPairs interleaves baseline and candidate runs, and TKelPairs
 * reduces them to medians and per-pair ratios through summarise and KelMedian. The print functions
 * write one figure per line, flushed so a reading parent sees each at once.
 */
#include "bench/KelBenchU.h"

#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>

volatile quint64 KelBenchSink = 0;

namespace {
TKelRatioSummary summarise(const std::vector<double>& numerators, const std::vector<double>& denominators)
{
    // Ratio i divides element i of one list by element i of the other: {2, 3} over {1, 2} gives 2
    // and 1.5; no pairs give an all-zero summary.
    std::vector<double> ratios;
    for (size_t i = 0; i < numerators.size(); ++i)
        ratios.push_back(numerators[i] / denominators[i]);
    if (ratios.empty())
        return {};
    const auto [low, high] = std::minmax_element(ratios.begin(), ratios.end());
    return {KelMedian(ratios), *low, *high};
}

void printLoadAverage(const char* when)
{
    QFile file(QStringLiteral("/proc/loadavg"));
    // Stays "unknown" when the file cannot be read, as off Linux.
    QString load = QStringLiteral("unknown");
    if (file.open(QIODevice::ReadOnly)) {
        const QStringList fields = QString::fromLatin1(file.readAll()).split(QLatin1Char(' '));
        if (fields.size() >= 3)
            load = fields.mid(0, 3).join(QLatin1Char(' '));
    }
    std::printf("load_average_%s: %s\n", when, qPrintable(load));
    std::fflush(stdout);
}
} // namespace

double KelMedian(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    // {3, 1, 2, 4} sorts to 1 2 3 4, middle 2, giving (2 + 3) / 2 = 2.5.
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double KelSeconds(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e9;
}

TKelRatioSummary TKelPairs::timeRatio() const
{
    return summarise(candidate, baseline);
}

TKelRatioSummary TKelPairs::speedRatio() const
{
    return summarise(baseline, candidate);
}

double TKelPairs::medianBaseline() const
{
    return KelMedian(baseline);
}

double TKelPairs::medianCandidate() const
{
    return KelMedian(candidate);
}

TKelPairs KelRunPairs(int pairs, const TKelBenchSide& baseline, const TKelBenchSide& candidate)
{
    // Warm-up runs; their times are dropped.
    baseline();
    candidate();
    TKelPairs result;
    for (int i = 0; i < std::max(pairs, KelMinimumPairs); ++i) {
        // Odd pairs run the candidate first but still push the baseline first, so both lists stay
        // in pair order. With pairs 3, seven pairs run.
        if (i % 2) {
            const double c = candidate();
            result.baseline.push_back(baseline());
            result.candidate.push_back(c);
        } else {
            result.baseline.push_back(baseline());
            result.candidate.push_back(candidate());
        }
    }
    return result;
}

void KelPrintFigure(const QString& name, double value, const char* unit, int decimals)
{
    const bool ratio = qstrcmp(unit, "x") == 0;
    // "speed: 1.234x", but "time: 0.500 s".
    std::printf("%s: %.*f%s%s\n", qPrintable(name), decimals, value, ratio ? "" : " ", unit);
    std::fflush(stdout);
}

void KelPrintRatio(const QString& name, const TKelRatioSummary& ratio)
{
    KelPrintFigure(name, ratio.median, "x");
    KelPrintFigure(name + QStringLiteral("_min"), ratio.min, "x");
    KelPrintFigure(name + QStringLiteral("_max"), ratio.max, "x");
}

TKelBenchLoad::TKelBenchLoad()
{
    printLoadAverage("start");
}

TKelBenchLoad::~TKelBenchLoad()
{
    printLoadAverage("end");
}

void KelOffscreenUnlessSet()
{
    // Takes effect only before the QApplication is made, which reads the variable then.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

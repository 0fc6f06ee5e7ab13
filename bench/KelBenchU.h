#pragma once
// What every benchmark shares: the two sides of a figure timed in turns within
// one run, the summary of their per-pair ratios, the machine's load average,
// and figures printed one to a line as "name: value unit".
#include <QString>
#include <QtGlobal>

#include <functional>
#include <vector>

// One side of a comparison: runs its work once and returns the seconds the
// work took (a side may subtract a part of its own run, or divide by passes).
using TKelBenchSide = std::function<double()>;

// Where measured work leaves a value, so the compiler cannot drop the work.
extern volatile quint64 KelBenchSink;

// The middle value (of the two middle ones, their mean); 0 for none.
double KelMedian(std::vector<double> values);

// Times `work` once, in seconds.
double KelSeconds(const std::function<void()>& work);

// Benchmarks of windows run offscreen unless told another platform: no display is needed and none
// is drawn on.
void KelOffscreenUnlessSet();

struct TKelRatioSummary {
    double median = 0;
    double min = 0;
    double max = 0;
};

// The times of the pairs of one comparison, in seconds, in run order.
struct TKelPairs {
    std::vector<double> baseline;
    std::vector<double> candidate;

    // candidate / baseline per pair: below 1 the candidate is faster.
    TKelRatioSummary timeRatio() const;
    // baseline / candidate per pair: the share of the baseline's speed reached.
    TKelRatioSummary speedRatio() const;
    double medianBaseline() const;
    double medianCandidate() const;
};

// At least this many pairs make a figure.
constexpr int KelMinimumPairs = 7;

// Runs the two sides `pairs` times (never fewer than KelMinimumPairs), each
// pair with both sides back to back and the one going first taking turns, so
// that load from elsewhere on the machine falls on both alike.  One unmeasured
// run of each side comes first to warm caches.
TKelPairs KelRunPairs(int pairs, const TKelBenchSide& baseline, const TKelBenchSide& candidate);

// "name: value unit"; a unit of "x" is printed without a space ("name: 1.23x").
void KelPrintFigure(const QString& name, double value, const char* unit, int decimals = 3);
// The median as "name: 1.23x", then "name_min" and "name_max".
void KelPrintRatio(const QString& name, const TKelRatioSummary& ratio);

// The machine's load average over 1, 5 and 15 minutes (/proc/loadavg), printed
// as "load_average_start" when made and "load_average_end" when destroyed, so
// that a figure taken under load can be recognised.
class TKelBenchLoad {
public:
    TKelBenchLoad();
    ~TKelBenchLoad();
    TKelBenchLoad(const TKelBenchLoad&) = delete;
    TKelBenchLoad& operator=(const TKelBenchLoad&) = delete;
};

/*
 * Holds the harness state and the program's entry point. main reads --smoke, prepares the
 * environment and the store, has every benchmark file register its pairs through setTarget,
 * setNote and addPair, then runs Google Benchmark with a RatioReporter that only collects times.
 * Depending on the group's iteration count, addPair registers either two separate benchmarks or
 * one alternating benchmark. After the run, main takes each group's medians from the reporter,
 * checks them against the group's target and note, and prints one table line per group.
 */
#include "bench_harness.h"
#include "bench_store.h"
#include "helper/memory.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMap>
#include <QStandardPaths>

#include <algorithm>
#include <chrono>

#include <cstdio>
#include <cstring>
#include <vector>

// Each file of benchmarks registers its pairs here.
void registerCatalogueBenchmarks();
void registerCartBenchmarks();
void registerReplayBenchmarks();
void registerStartupBenchmarks();
void registerPurchaseBenchmarks();
void registerListBenchmarks();
void registerInvoiceBenchmarks();
void registerDashboardBenchmarks();
void registerReportBenchmarks();
void registerBackupBenchmarks();
void registerPosBenchmarks();
void registerProductBenchmarks();
void registerUpgradeBenchmarks();

namespace bench {
namespace {
// The Size defaults; in a smoke run main replaces them before anything reads them.
Size g_size;
// A group with no entry gets a default Target, or an empty note that counts as met.
QMap<QString, Target> g_targets;
QMap<QString, QPair<QString, bool>> g_notes;
// Groups in the order addPair was called, which is also the table's order.
QStringList g_groups;

// The names under which an alternating pair reports its two means; ReportRuns looks them up by the
// same names.
constexpr char kVantroCounter[] = "vantro_ms";
constexpr char kBaselineCounter[] = "baseline_ms";

// Collects the mean time per operation of every run; prints nothing itself.
// With repetitions each name has several runs: the table shows their median.
// Google Benchmark's own summaries (mean, median, deviation, variation) come
// as runs of the same name and are not all times: only its median is kept,
// for when it reports summaries alone (--benchmark_report_aggregates_only).
class RatioReporter : public benchmark::BenchmarkReporter
{
public:
    // Returning true lets the run go on; nothing is printed before it.
    bool ReportContext(const Context &) override { return true; }
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.error_occurred)
                continue;
            // Any run that is not an iteration run is a summary; only the median summary is kept,
            // in its own map.
            const bool summary = run.run_type != Run::RT_Iteration;
            if (summary && run.aggregate_name != "median")
                continue;
            auto &kept = summary ? m_medians : m_runs;
            const QString name = QString::fromStdString(run.run_name.function_name);
            const auto vantro = run.counters.find(kVantroCounter);
            const auto baseline = run.counters.find(kBaselineCounter);
            // An alternating pair arrives as one run named group/pair with both counters. It is
            // split back into group/vantro and group/baseline, the names the table asks for;
            // chopped(5) drops the five characters of "/pair".
            if (name.endsWith(QLatin1String("/pair")) && vantro != run.counters.end() &&
                baseline != run.counters.end()) {
                const QString group = name.chopped(5);
                kept[group + QStringLiteral("/vantro")].append(vantro->second.value);
                kept[group + QStringLiteral("/baseline")].append(baseline->second.value);
                continue;
            }
            // Other runs give real time per iteration in their own unit; dividing by the unit's
            // multiplier gives seconds, so 2.5 in milliseconds becomes 0.0025 s and is stored as
            // 2.5 ms.
            const double seconds =
                run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            kept[name].append(seconds * 1000.0);
        }
    }
    // The median of the name's runs in milliseconds, or `missing` without any.
    double millis(const QString &name, double missing) const
    {
        // Iteration runs take precedence; the medians map is used only for a name with no
        // iteration runs.
        QList<double> values = m_runs.value(name, m_medians.value(name));
        if (values.isEmpty())
            return missing;
        std::sort(values.begin(), values.end());
        const qsizetype middle = values.size() / 2;
        // An odd count takes the middle value, and an even count averages the two middle ones: {1,
        // 2, 3} gives 2 and {1, 2, 3, 4} gives 2.5.
        return values.size() % 2 ? values.at(middle)
                                 : (values.at(middle - 1) + values.at(middle)) / 2.0;
    }

private:
    QMap<QString, QList<double>> m_runs;
    QMap<QString, QList<double>> m_medians;
};
} // namespace

// A pair of slow, noisy operations (a fixed count of iterations) runs as one
// benchmark that alternates the two sides, Vantro first in one iteration and
// the baseline first in the next: a machine whose load or speed drifts during
// the run then weighs on both sides alike, instead of on whichever ran while
// it was slow. Each side is timed on its own; the means go out as counters.
void addAlternating(const QString &group, int iterations, std::function<void()> vantro,
                    std::function<void()> baseline, std::function<void()> setupVantro,
                    std::function<void()> setupBaseline)
{
    // The setup runs before the clock starts, so only fn() is timed, in milliseconds.
    const auto timed = [](const std::function<void()> &setup, const std::function<void()> &fn) {
        if (setup)
            setup();
        const auto start = std::chrono::steady_clock::now();
        fn();
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count();
    };
    auto *registered = benchmark::RegisterBenchmark(
        (group + QStringLiteral("/pair")).toStdString().c_str(), [=](benchmark::State &state) {
            double vantroMs = 0;
            double baselineMs = 0;
            int runs = 0;
            for (auto _ : state) {
                if (runs % 2 == 0) {
                    vantroMs += timed(setupVantro, vantro);
                    baselineMs += timed(setupBaseline, baseline);
                } else {
                    baselineMs += timed(setupBaseline, baseline);
                    vantroMs += timed(setupVantro, vantro);
                }
                ++runs;
            }
            // The guard keeps a zero iteration count from dividing by zero.
            if (runs > 0) {
                state.counters[kVantroCounter] = vantroMs / runs;
                state.counters[kBaselineCounter] = baselineMs / runs;
            }
        });
    // The fixed count replaces the library's own choice of iterations.
    registered->Unit(benchmark::kMillisecond)->Iterations(iterations);
}

const Size &size()
{
    return g_size;
}
void setTarget(const QString &group, Target target)
{
    g_targets.insert(group, target);
}

void setNote(const QString &group, const QString &note, bool met)
{
    g_notes.insert(group, {note, met});
}

void addPair(const QString &group, std::function<void()> vantro, std::function<void()> baseline,
             std::function<void()> setupVantro, std::function<void()> setupBaseline)
{
    g_groups.append(group);
    // A smoke run caps the count at 3, so 40 becomes 3. A group without a target, or with a zero
    // count, stays at 0 and takes the separate path below.
    const int iterations = g_size.smoke ? qMin(3, g_targets.value(group).iterations)
                                        : g_targets.value(group).iterations;
    if (iterations > 0) {
        addAlternating(group, iterations, std::move(vantro), std::move(baseline),
                       std::move(setupVantro), std::move(setupBaseline));
        return;
    }
    // Each side becomes its own benchmark, and its setup runs with the timer paused.
    auto add = [](const QString &name, std::function<void()> fn, std::function<void()> setup) {
        auto *registered = benchmark::RegisterBenchmark(name.toStdString().c_str(),
                                                        [fn, setup](benchmark::State &state) {
                                                            for (auto _ : state) {
                                                                if (setup) {
                                                                    state.PauseTiming();
                                                                    setup();
                                                                    state.ResumeTiming();
                                                                }
                                                                fn();
                                                            }
                                                        });
        registered->Unit(benchmark::kMillisecond);
    };
    add(group + QStringLiteral("/vantro"), std::move(vantro), std::move(setupVantro));
    add(group + QStringLiteral("/baseline"), std::move(baseline), std::move(setupBaseline));
}

} // namespace bench

int main(int argc, char *argv[])
{
    memory::tuneAllocator();
    bool smoke = false;
    std::vector<char *> args;
    // --smoke is taken out so that benchmark::Initialize never sees it; every other argument
    // passes through.
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--smoke") == 0)
            smoke = true;
        else
            args.push_back(argv[i]);
    }
    if (smoke) {
        // The smoke store: 300 products in 5 categories, a picture of 2048 bytes on every tenth
        // product, and 20 queued writes.
        bench::g_size = bench::Size{300, 5, 10, 2048, 20, true};
        // Static so that the pointer stored in args stays valid, and a writable array because
        // Initialize takes char pointers.
        static char minTime[] = "--benchmark_min_time=0.01";
        args.push_back(minTime);
    }
    bench::prepareEnvironment(bench::g_size);
    // QApplication gets only the program name, and qtArgc outlives app, which requires its argc to
    // stay valid.
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    bench::prepareStore(bench::g_size);

    // The order of these calls sets the order of g_groups and of the table.
    registerCatalogueBenchmarks();
    registerCartBenchmarks();
    registerReplayBenchmarks();
    registerStartupBenchmarks();
    registerPurchaseBenchmarks();
    registerListBenchmarks();
    registerInvoiceBenchmarks();
    registerDashboardBenchmarks();
    registerReportBenchmarks();
    registerBackupBenchmarks();
    registerPosBenchmarks();
    registerProductBenchmarks();
    registerUpgradeBenchmarks();

    // Initialize may lower benchArgc as it removes the flags it recognises.
    int benchArgc = static_cast<int>(args.size());
    benchmark::Initialize(&benchArgc, args.data());
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("%-34s %12s %12s %8s  %s\n", "benchmark", "Vantro (ms)", "baseline (ms)", "ratio",
                "target");
    bool allMet = true;
    for (const QString &group : std::as_const(bench::g_groups)) {
        const double mine = reporter.millis(group + QStringLiteral("/vantro"), -1);
        const double base = reporter.millis(group + QStringLiteral("/baseline"), -1);
        // A group missing a time on either side, such as one excluded by --benchmark_filter, is
        // left out of the table.
        if (mine < 0 || base < 0)
            continue;
        // A zero baseline gives a ratio of 0. For example, 3.0 ms against 2.0 ms gives 1.5, which
        // meets a maxRatio of 1.5.
        const double ratio = base > 0 ? mine / base : 0.0;
        const bench::Target target = bench::g_targets.value(group);
        const auto note = bench::g_notes.value(group, {QString(), true});
        // A limit of zero or less is not checked, and a note recorded as not met misses the group
        // whatever its times.
        const bool met = (target.maxRatio <= 0 || ratio <= target.maxRatio) &&
                         (target.maxMillis <= 0 || mine <= target.maxMillis) && note.second;
        allMet = allMet && met;
        QStringList parts;
        if (target.maxRatio > 0)
            parts.append(QStringLiteral("<= %1x").arg(target.maxRatio));
        if (target.maxMillis > 0)
            parts.append(QStringLiteral("< %1 ms").arg(target.maxMillis));
        if (!note.first.isEmpty())
            parts.append(note.first);
        std::printf("%-34s %12.3f %12.3f %8.2f  %s %s\n", qPrintable(group), mine, base, ratio,
                    qPrintable(parts.join(QStringLiteral(", "))), met ? "met" : "MISSED");
    }
    std::printf("store: %d products, %d categories, %d queued writes%s\n", bench::g_size.products,
                bench::g_size.categories, bench::g_size.queued, smoke ? " (smoke run)" : "");
    // The exit code is 0 either way; missed targets show only in the table and in this line, which
    // a smoke run leaves out.
    if (!smoke && !allMet)
        std::printf("some targets were missed\n");
    return 0;
}

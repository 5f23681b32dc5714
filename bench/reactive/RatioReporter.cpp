#include "RatioReporter.h"

#include <cstdio>

namespace {
// A local static exists from its first use, so static initialisers in other sources can add pairs
// in any order.
std::vector<RatioReporter::Pair>& Pairs() {
    static std::vector<RatioReporter::Pair> pairs;
    return pairs;
}
} // namespace

void RatioReporter::AddPair(Pair pair) {
    Pairs().push_back(std::move(pair));
}

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
    for (const auto& run : runs) {
        // With --benchmark_repetitions the median stands for the case.
        const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
        if (run.error_occurred || (run.run_type != Run::RT_Iteration && !median)) {
            continue;
        }
        const std::string name = run.run_name.str();
        if (!median && medians.count(name) != 0) {
            continue;
        }
        // Per item when the benchmark says how many items one iteration handles. Processor time:
        // these cases run on one thread, and on a shared machine wall time also counts the time
        // slices other processes take from the pinned core.
        double ns = run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e9;
        const auto items = run.counters.find("items");
        if (items != run.counters.end() && items->second.value > 0) {
            ns /= items->second.value;
        }
        timeNs[name] = ns;
        if (median) {
            medians.insert(name);
        }
    }
    ConsoleReporter::ReportRuns(runs);
}

void RatioReporter::PrintRatios() const {
    std::printf("\n%-28s %14s %14s %8s %6s\n", "case", "ns (measured)", "ns (baseline)", "ratio", "goal");
    for (const auto& pair : Pairs()) {
        // A pair with either side absent, for instance filtered out or failed, gets no row.
        const auto s = timeNs.find(pair.subject);
        const auto b = timeNs.find(pair.baseline);
        if (s == timeNs.end() || b == timeNs.end()) {
            continue;
        }
        const double ratio = s->second / b->second;
        // A goal of 0 means no limit is set and prints a dash.
        if (pair.goal > 0) {
            std::printf("%-28s %14.3f %14.3f %7.2fx %5.1fx\n", pair.label.c_str(), s->second, b->second,
                        ratio, pair.goal);
        } else {
            std::printf("%-28s %14.3f %14.3f %7.2fx %6s\n", pair.label.c_str(), s->second, b->second, ratio,
                        "-");
        }
    }
}

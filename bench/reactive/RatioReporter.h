#pragma once

#include <benchmark/benchmark.h>
#include <map>
#include <set>
#include <string>
#include <vector>

// Console output plus a closing table: each measured case as a ratio to its baseline of the same run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    struct Pair {
        std::string label;
        std::string subject;
        std::string baseline;
        double goal; // ratio the case should stay within
    };

    static void AddPair(Pair pair);

    void ReportRuns(const std::vector<Run>& runs) override;
    void PrintRatios() const;

private:
    std::map<std::string, double> timeNs;
    std::set<std::string> medians;
};

// Prints one table from Google Benchmark JSON files: each benchmark next to its baseline from the
// same run (the benchmark whose first name segment ends in "_Baseline") and their ratio. Rows whose
// unit is "KiB" (memory figures from tools/startup-bench) are shown as sizes, not times. A case
// that counts its allocations (the "allocs" counter, per iteration) shows them in a last column.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

struct Row {
    std::string program;
    std::string name;
    double value = 0; // nanoseconds, or KiB for memory rows
    bool memory = false;
    double allocs = -1; // none counted
};

double ToNanoseconds(double value, const std::string& unit) {
    if (unit == "us")
        return value * 1e3;
    if (unit == "ms")
        return value * 1e6;
    if (unit == "s")
        return value * 1e9;
    return value;
}

std::string BaselineName(const std::string& name) {
    const auto slash = name.find('/');
    if (slash == std::string::npos)
        return name + "_Baseline";
    return name.substr(0, slash) + "_Baseline" + name.substr(slash);
}

bool IsBaseline(const std::string& name) {
    const auto head = name.substr(0, name.find('/'));
    return head.size() > 9 && head.compare(head.size() - 9, 9, "_Baseline") == 0;
}

std::string Human(double ns, bool memory) {
    char text[32];
    if (memory)
        std::snprintf(text, sizeof text, "%.0f KiB", ns);
    else if (ns >= 1e9)
        std::snprintf(text, sizeof text, "%.2f s", ns / 1e9);
    else if (ns >= 1e6)
        std::snprintf(text, sizeof text, "%.2f ms", ns / 1e6);
    else if (ns >= 1e3)
        std::snprintf(text, sizeof text, "%.2f us", ns / 1e3);
    else
        std::snprintf(text, sizeof text, "%.2f ns", ns);
    return text;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<Row> rows;
    for (int i = 1; i < argc; ++i) {
        std::ifstream in(argv[i]);
        // A program whose benchmarks were all filtered out leaves an empty file.
        if (in.peek() == std::ifstream::traits_type::eof())
            continue;
        nlohmann::json doc;
        try {
            doc = nlohmann::json::parse(in);
        } catch (const std::exception& e) {
            std::cerr << argv[i] << ": not benchmark JSON (" << e.what() << ")\n";
            return 1;
        }
        std::string program = argv[i];
        program = program.substr(program.find_last_of('/') + 1);
        program = program.substr(0, program.find('.'));
        for (const auto& b : doc.value("benchmarks", nlohmann::json::array())) {
            if (b.value("run_type", "iteration") == "aggregate" && b.value("aggregate_name", "") != "median")
                continue;
            const std::string unit = b.value("time_unit", "ns");
            const double value = b.value("real_time", 0.0);
            const bool memory = unit == "KiB";
            rows.push_back({program, b.value("run_name", b.value("name", "")),
                            memory ? value : ToNanoseconds(value, unit), memory, b.value("allocs", -1.0)});
        }
    }

    std::map<std::string, double> byName;
    for (const auto& row : rows)
        byName[row.program + ":" + row.name] = row.value;

    std::printf("%-16s %-56s %12s %12s %8s %7s\n", "program", "benchmark", "time", "baseline", "ratio",
                "allocs");
    for (const auto& row : rows) {
        if (IsBaseline(row.name))
            continue;
        char allocs[16] = "";
        if (row.allocs >= 0)
            std::snprintf(allocs, sizeof allocs, "%.1f", row.allocs);
        const auto base = byName.find(row.program + ":" + BaselineName(row.name));
        if (base == byName.end() || base->second <= 0) {
            std::printf("%-16s %-56s %12s %12s %8s %7s\n", row.program.c_str(), row.name.c_str(),
                        Human(row.value, row.memory).c_str(), "-", "-", allocs);
            continue;
        }
        std::printf("%-16s %-56s %12s %12s %7.2fx %7s\n", row.program.c_str(), row.name.c_str(),
                    Human(row.value, row.memory).c_str(), Human(base->second, row.memory).c_str(),
                    row.value / base->second, allocs);
    }
    return 0;
}

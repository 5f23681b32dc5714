/*
 * Helpers that read analytics files back, either as raw bytes or as one parsed object per line.
 */
#pragma once

#include "support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

using AnalyticsTempDir = TestSupport::TempDir;

// A file that cannot be opened gives an empty string, the same as an empty file.
inline std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every line parsed; a line that is not a JSON object fails the test through the exception.
inline std::vector<nlohmann::ordered_json> ReadJsonLines(const std::filesystem::path& file) {
    std::vector<nlohmann::ordered_json> lines;
    std::ifstream in(file, std::ios::binary);
    std::string line;
    // getline also accepts a last line without a newline, so tests that care about it compare
    // ReadAll.
    while (std::getline(in, line)) {
        auto json = nlohmann::ordered_json::parse(line);
        if (!json.is_object()) {
            throw std::runtime_error("not an object: " + line);
        }
        lines.push_back(std::move(json));
    }
    return lines;
}

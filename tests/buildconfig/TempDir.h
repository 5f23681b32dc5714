/*
 * Gives a test its own directory on disk: the constructor creates it, Write and Read move whole
 * files in and out by relative path, and the destructor deletes the tree.
 */
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

// A fresh directory per test, removed afterwards; tests run in parallel.
class TempDir {
public:
    TempDir() {
        // mkdtemp fills in the six X characters in place, so it needs a mutable string, which
        // afterwards holds the real name.
        std::string pattern = (std::filesystem::temp_directory_path() / "zimble-buildconfig-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        path = pattern;
    }
    ~TempDir() {
        // With an error_code, remove_all reports failure without throwing from the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    // A copy's destructor would delete the directory under the other.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return path; }

    void Write(const std::filesystem::path& relative, const std::string& text) const {
        std::filesystem::create_directories((path / relative).parent_path());
        std::ofstream out(path / relative, std::ios::binary);
        out << text;
    }

    std::string Read(const std::filesystem::path& relative) const {
        std::ifstream in(path / relative, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

private:
    std::filesystem::path path;
};

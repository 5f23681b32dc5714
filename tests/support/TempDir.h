#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <system_error>

namespace TestSupport {

// A folder of its own under the system temp dir, removed with everything in it afterwards; tests
// run in parallel, so none shares a fixed path.
class TempDir {
public:
    explicit TempDir(const std::string& prefix = "zimble-test") {
        std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        path = pattern;
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir() {
        std::error_code error;
        std::filesystem::remove_all(path, error);
    }
    const std::filesystem::path& Path() const { return path; }

    // A file below the folder, its folders made as needed.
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

} // namespace TestSupport

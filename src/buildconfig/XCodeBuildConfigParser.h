#pragma once

#include "buildconfig/XCodeBuildConfig.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace Tavrin::Base::Utils::BuildConfig::Parser {

// Reads the project's build configuration and writes the package's template, as indented JSON.
// Paths are relative to the project root, which is the working directory unless one is given.
// Failures are std::runtime_error with the fixed "Error 01" (reading) or "Error 02" (parsing) text.
class XCodeBuildConfigParser {
public:
    XCodeBuildConfigParser() = delete;

    static constexpr std::string_view ConfigPath = "Assets/";
    static constexpr std::string_view ConfigSerializePath =
        "Assets/Package/.npm-scripts/XCodeBuildConfigTemplate/";
    static constexpr std::string_view ConfigName = "xcode-buildconfig";
    static constexpr std::string_view ConfigExtension = ".json";

    // A build configuration is a few kilobytes; anything far beyond is not one.
    static constexpr std::size_t MaxFileBytes = 8u * 1024u * 1024u;
    // The record needs two levels; deeper members are tolerated up to this depth.
    static constexpr std::size_t MaxNestingDepth = 64;

    // Replaces ConfigSerializePath/xcode-buildconfig.json (written to a temporary file, then renamed).
    static void Serialize(const XCodeBuildConfig& xcodeBuildConfig);
    static void Serialize(const XCodeBuildConfig& xcodeBuildConfig, const std::filesystem::path& projectRoot);

    // Reads ConfigPath/xcode-buildconfig.json.
    static XCodeBuildConfig Deserialize();
    static XCodeBuildConfig Deserialize(const std::filesystem::path& projectRoot);

    // The text form on its own: what Serialize writes, and what Deserialize accepts.
    static std::string ToJson(const XCodeBuildConfig& xcodeBuildConfig);
    static XCodeBuildConfig FromJson(std::string_view text);

    static std::filesystem::path ConfigFilePath();
    static std::filesystem::path TemplateFilePath();
    static std::string ReadFailureMessage();
    static std::string ParseFailureMessage();

private:
    static std::string TryReadFileAthPath(const std::filesystem::path& path);
    static XCodeBuildConfig TryParseFile(std::string_view file);
};

} // namespace Tavrin::Base::Utils::BuildConfig::Parser

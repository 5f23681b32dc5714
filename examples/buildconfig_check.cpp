// A build-configuration check, as a CI step of an iOS project would run it: write the template into
// a project folder, copy it to where the reader looks, read it back and compare; then show the fixed
// error a missing file gives. Pass the project folder as the first argument.
#include "buildconfig/XCodeBuildConfigParser.h"
#include "buildconfig/XCodeBuildConfigTemplate.h"

#include <filesystem>
#include <iostream>

int main(int argc, char** argv) {
    using Tavrin::Base::Utils::BuildConfig::XCodeBuildConfigTemplate;
    using Tavrin::Base::Utils::BuildConfig::Parser::XCodeBuildConfigParser;
    if (argc != 2) {
        std::cerr << "usage: buildconfig_check PROJECT_DIR\n";
        return 2;
    }
    const std::filesystem::path project = argv[1];

    const auto written = XCodeBuildConfigTemplate::Get();
    XCodeBuildConfigParser::Serialize(written, project);
    std::filesystem::create_directories(project / XCodeBuildConfigParser::ConfigFilePath().parent_path());
    std::filesystem::copy_file(project / XCodeBuildConfigParser::TemplateFilePath(),
                               project / XCodeBuildConfigParser::ConfigFilePath(),
                               std::filesystem::copy_options::overwrite_existing);
    const auto read = XCodeBuildConfigParser::Deserialize(project);
    std::cout << "team " << read.DevelopmentTeam.value_or("?") << ", "
              << (read == written ? "read back unchanged" : "CHANGED") << "\n";

    std::filesystem::remove(project / XCodeBuildConfigParser::ConfigFilePath());
    try {
        XCodeBuildConfigParser::Deserialize(project);
    } catch (const std::exception& e) {
        std::cout << "without the file: " << std::string(e.what()).substr(0, 8) << "\n";
    }
    return read == written ? 0 : 1;
}

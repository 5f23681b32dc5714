// xcode-buildconfig template | check — run from the project root.
#include "buildconfig/XCodeBuildConfigParser.h"
#include "buildconfig/XCodeBuildConfigTemplate.h"

#include <exception>
#include <iostream>
#include <string_view>

namespace {

using Tavrin::Base::Utils::BuildConfig::XCodeBuildConfigTemplate;
using Tavrin::Base::Utils::BuildConfig::Parser::XCodeBuildConfigParser;

// Runs the action named by the single argument: "template" serializes the built-in template,
// "check" deserializes the config and prints it as JSON. Both go through XCodeBuildConfigParser,
// and a std::exception from either ends with its text on stderr and status 1. Usage returns 2 so
// that main can pass its result straight on as the exit status.
int Usage() {
    std::cerr << "usage: xcode-buildconfig template|check\n"
                 "  template  write the template to "
              << XCodeBuildConfigParser::TemplateFilePath().string()
              << "\n"
                 "  check     read "
              << XCodeBuildConfigParser::ConfigFilePath().string() << " and print it\n";
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        return Usage();
    }
    const std::string_view command = argv[1];
    try {
        if (command == "template") {
            XCodeBuildConfigParser::Serialize(XCodeBuildConfigTemplate::Get());
            std::cout << "Wrote " << XCodeBuildConfigParser::TemplateFilePath().string() << "\n";
            return 0;
        }
        if (command == "check") {
            std::cout << XCodeBuildConfigParser::ToJson(XCodeBuildConfigParser::Deserialize());
            return 0;
        }
    } catch (const std::exception& failure) {
        std::cerr << failure.what() << "\n";
        return 1;
    }
    // Reached only when the command matched neither name, since both branches return and so does
    // the handler.
    return Usage();
}

/*
 * Covers reading, writing and checking the JSON record that holds Xcode build settings, first
 * through the parser and then through the command-line tool. Reading ends either in a config or in
 * one of two fixed messages: one for a file that cannot be read, one for text that is not the
 * record. Serialize writes to the template path while Deserialize reads the config path, so a
 * round trip has to copy the text from one to the other. Most tests work in a temporary directory
 * of their own, and the one that could hang runs in a child process.
 */
#include "buildconfig/XCodeBuildConfigParser.h"

#include "buildconfig/BuildConfigSettings.h"
#include "buildconfig/XCodeBuildConfigTemplate.h"
#include "support/InChild.h"
#include "support/TempDir.h"

#include <atomic>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <stdexcept>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace Tavrin::Base::Utils::BuildConfig;
using Parser::XCodeBuildConfigParser;
using TestSupport::TempDir;

// The file that is read and the file that is written are different, so writing the template does
// not by itself make a later read succeed.
const std::string ConfigFile = "Assets/xcode-buildconfig.json";
const std::string TemplateFile =
    "Assets/Package/.npm-scripts/XCodeBuildConfigTemplate/xcode-buildconfig.json";

// The tests compare the whole message, so a change of wording in the parser must be repeated here.
// The address comes from Settings and follows changes made there.
std::string ExpectedReadFailure() {
    return "Error 01: No xcode-buildconfig.json was found on the root of the of the project. Reinstall "
           "xcode-editor package to regenerate it and configure it. Go to: " +
           std::string(Settings::DocumentationAddress()) + " for more information";
}

std::string ExpectedParseFailure() {
    return "Error 02: Something wrong happened when deserializing xcode-buildconfig.json. Check if .json "
           "file "
           "is not malformed. Go to: " +
           std::string(Settings::DocumentationAddress()) + " to check how the .json structure must be";
}

// Returns "no failure" when the read succeeds, which matches neither expected message and so shows
// up clearly in a comparison. Only std::runtime_error is caught; an exception of an unrelated type
// escapes and fails the test.
std::string FailureOf(const std::filesystem::path& root) {
    try {
        XCodeBuildConfigParser::Deserialize(root);
    } catch (const std::runtime_error& failure) {
        return failure.what();
    }
    return "no failure";
}

TEST(XCodeBuildConfigParser, MissingOrUnreadableFileIsError01) {
    TempDir missing;
    EXPECT_EQ(FailureOf(missing.Path()), ExpectedReadFailure());

    TempDir directoryInstead;
    // Creates a directory at the very path of the config file: the path exists, but there is no
    // text to read from it.
    std::filesystem::create_directories(directoryInstead.Path() / ConfigFile);
    EXPECT_EQ(FailureOf(directoryInstead.Path()), ExpectedReadFailure());
}

TEST(XCodeBuildConfigParser, TextThatIsNotTheRecordIsError02) {
    // Unknown members are normally ignored, so what makes this text fail is its depth of 100,000
    // nested arrays. It must end in the ordinary message and not in a crash from deep recursion.
    const std::string deep = "{\"Unknown\":" + std::string(100000, '[') + std::string(100000, ']') + "}";
    // The cases go from text that is not JSON, through JSON that is not an object, to known
    // members of the wrong type, including a null where a plain boolean is needed. The last ones
    // are bytes that are not UTF-8, the deep nesting, and an otherwise acceptable "{}" padded to
    // two bytes over the size limit.
    const std::string cases[] = {
        "not json",
        "",
        "null",
        "[]",
        "5",
        "{\"DevelopmentTeam\": ",
        "{\"TbdLibraries\": 5}",
        "{\"Frameworks\": [\"UIKit\", 1]}",
        "{\"DevelopmentTeam\": 7}",
        "{\"AppUsesNonExemptEncryption\": \"true\"}",
        "{\"AppUsesNonExemptEncryption\": null}",
        "{\"Capabilities\": {\"com.apple.Push\": \"yes\"}}",
        "{\"ApplyBuildSettings\": [\"A\", \"B\"]}",
        "{\"CustomDebugConfigurations\": {\"A\": null}}",
        "{\"DevelopmentTeam\": \"\xff\xfe\"}",
        deep,
        "{}" + std::string(XCodeBuildConfigParser::MaxFileBytes, ' '),
    };
    for (const auto& text : cases) {
        TempDir dir;
        dir.Write(ConfigFile, text);
        // Shows only the first 60 characters, since the last two cases are far too long to print.
        EXPECT_EQ(FailureOf(dir.Path()), ExpectedParseFailure()) << text.substr(0, 60);
    }
}

TEST(XCodeBuildConfigParser, EmptyObjectGivesNullsAndFalse) {
    TempDir dir;
    dir.Write(ConfigFile, "{}");
    // Members absent from the file must equal those of a default-constructed config, so a new
    // member's default is covered by this comparison too.
    EXPECT_EQ(XCodeBuildConfigParser::Deserialize(dir.Path()), XCodeBuildConfig{});
}

TEST(XCodeBuildConfigParser, ReadsMembersByNameIgnoringUnknownOnes) {
    TempDir dir;
    // "EntitlementPath" is given as null and "TbdLibraries" is left out; both must come back as an
    // empty optional. "Other" is unknown and its nested content must not disturb the rest.
    dir.Write(ConfigFile, R"({"Frameworks": ["StoreKit", "UIKit"], "Other": {"x": [1, 2]},
        "Capabilities": {"b": false, "a": true}, "EntitlementPath": null, "DevelopmentTeam": "TEAM",
        "AppUsesNonExemptEncryption": true})");
    const auto config = XCodeBuildConfigParser::Deserialize(dir.Path());
    EXPECT_EQ(config.DevelopmentTeam, "TEAM");
    EXPECT_FALSE(config.EntitlementPath.has_value());
    EXPECT_TRUE(config.AppUsesNonExemptEncryption);
    EXPECT_EQ(config.Frameworks, (StringList{"StoreKit", "UIKit"}));
    ASSERT_TRUE(config.Capabilities.has_value());
    ASSERT_EQ(config.Capabilities->size(), 2u);
    EXPECT_EQ(config.Capabilities->begin()->first, "b"); // file order, not sorted
    EXPECT_FALSE(config.TbdLibraries.has_value());
}

TEST(XCodeBuildConfigParser, TemplateRoundTripsWithItsEmbeddedQuotes) {
    TempDir dir;
    XCodeBuildConfigParser::Serialize(XCodeBuildConfigTemplate::Get(), dir.Path());
    const std::string text = dir.Read(TemplateFile);
    // The value has quotes of its own, so JSON shows them escaped inside the outer pair. Losing
    // the inner pair would change the value that is read back.
    EXPECT_NE(text.find(R"("\"-lsqlite3\"")"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("\"CODE_SIGN_IDENTITY[sdk=iphoneos*]\"": "\"iPhone Developer\"")"),
              std::string::npos);

    // Members are written in declared order.
    const char* order[] = {"DevelopmentTeam",
                           "AdHocProvisioningProfile",
                           "DeveloperProvisioningProfile",
                           "EntitlementPath",
                           "AppUsesNonExemptEncryption",
                           "ApplyBuildSettings",
                           "TbdLibraries",
                           "Frameworks",
                           "OtherLdFflags",
                           "Capabilities",
                           "CustomDebugConfigurations",
                           "CustomReleaseConfigurations"};
    std::size_t last = 0;
    for (const char* name : order) {
        // Looks for the name together with its quotes, so that a longer word containing it does
        // not match. Each position must lie beyond the previous one, which proves the order.
        const auto at = text.find("\"" + std::string(name) + "\"");
        ASSERT_NE(at, std::string::npos) << name;
        EXPECT_GT(at, last) << name;
        last = at;
    }
    // An empty optional is written out as null and not skipped, so the person filling in the file
    // can see the member.
    EXPECT_NE(text.find("\"EntitlementPath\": null"), std::string::npos);

    // Puts the written text where Deserialize looks, which completes the round trip through real
    // files.
    dir.Write(ConfigFile, text);
    EXPECT_EQ(XCodeBuildConfigParser::Deserialize(dir.Path()), XCodeBuildConfigTemplate::Get());
}

TEST(XCodeBuildConfigParser, SerializeReplacesTheFileAndLeavesNoTemporary) {
    TempDir dir;
    // The old content is long and is not JSON, so any of it left after the new text would make the
    // parse below fail.
    dir.Write(TemplateFile, std::string(10000, 'x'));
    XCodeBuildConfig config;
    config.DevelopmentTeam = "NEWTEAM";
    XCodeBuildConfigParser::Serialize(config, dir.Path());
    EXPECT_EQ(XCodeBuildConfigParser::FromJson(dir.Read(TemplateFile)), config);
    int files = 0;
    // Only the number of entries matters: a temporary file left beside the target would make it 2.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(
             dir.Path() / std::filesystem::path(TemplateFile).parent_path())) {
        ++files;
    }
    EXPECT_EQ(files, 1);
}

// The template was written through "<file>.tmp-<pid>" with a plain open: a link planted there in
// advance overwrote a file elsewhere.
TEST(XCodeBuildConfigParser, SerializeNeverWritesThroughAPlantedTemporaryName) {
    TempDir dir;
    const auto victim = dir.Path() / "victim.txt";
    std::ofstream(victim) << "keep\n";
    const auto target = dir.Path() / TemplateFile;
    std::filesystem::create_directories(target.parent_path());
    // Serialize runs in this same process, so getpid gives the id that would appear in such a
    // temporary name.
    std::filesystem::create_symlink(victim, target.string() + ".tmp-" + std::to_string(::getpid()));
    XCodeBuildConfigParser::Serialize(XCodeBuildConfigTemplate::Get(), dir.Path());
    std::ifstream in(victim);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep\n");
    // The planted link must not stop the write either: the target still has to hold the complete
    // template.
    EXPECT_EQ(XCodeBuildConfigParser::FromJson(dir.Read(TemplateFile)), XCodeBuildConfigTemplate::Get());
}

// `check` looked at the file, then opened it again: a FIFO swapped in between hung it.
TEST(XCodeBuildConfigParser, AFileSwappedForAFifoWhileItIsReadNeverHangsTheRead) {
    TempDir dir;
    const auto config = dir.Path() / ConfigFile;
    std::filesystem::create_directories(config.parent_path());
    const auto regular = dir.Path() / "regular.json";
    const auto fifo = dir.Path() / "fifo.json";
    // A read that blocks would stop the whole test program, so the loop runs in a child whose
    // result can be checked from outside.
    const int result = TestSupport::RunInChild([&] {
        std::atomic<bool> done{false};
        // Even rounds put a regular file at the config path and odd rounds a FIFO. Rename replaces
        // the path in one step, so after the first round the reader finds one or the other and no
        // gap between them.
        std::thread swapper([&] {
            for (int i = 0; !done; ++i) {
                if (i % 2 == 0) {
                    // The stream is a temporary that closes at the end of this statement, so the
                    // file is complete before it is renamed into place.
                    std::ofstream(regular) << "{}";
                    std::filesystem::rename(regular, config);
                } else {
                    ::mkfifo(fifo.c_str(), 0600);
                    std::filesystem::rename(fifo, config);
                }
            }
        });
        int read = 0;
        for (int i = 0; i < 3000; ++i) {
            try {
                // Failures are expected while a FIFO is in place or before the first file appears.
                // Only successful reads are counted.
                XCodeBuildConfigParser::Deserialize(dir.Path());
                ++read;
            } catch (const std::runtime_error&) {
            }
        }
        // Must be set before the join, because the swapper's loop ends only when it sees this
        // flag.
        done = true;
        swapper.join();
        // At least one read must succeed; otherwise the loop could pass by failing 3000 times
        // without reading a regular file.
        return read > 0 ? 0 : 1;
    });
    EXPECT_EQ(result, 0) << "1: never read, 142: blocked";
}

TEST(XCodeBuildConfigParser, DefaultPathsAreRelativeToTheWorkingDirectory) {
    TempDir dir;
    // The working directory belongs to the whole process, so it is saved here and put back before
    // the results are checked. The expected failure is caught and kept as text so that the
    // restoring line is reached.
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.Path());
    XCodeBuildConfigParser::Serialize(XCodeBuildConfigTemplate::Get());
    const bool written = std::filesystem::exists(dir.Path() / TemplateFile);
    std::string failure;
    try {
        XCodeBuildConfigParser::Deserialize();
    } catch (const std::runtime_error& error) {
        failure = error.what();
    }
    std::filesystem::current_path(previous);
    EXPECT_TRUE(written);
    // The template has just been written, yet the read still reports a missing file, because the
    // two default paths differ.
    EXPECT_EQ(failure, ExpectedReadFailure());
}

TEST(XCodeBuildConfigTemplate, HoldsTheStartingValues) {
    const auto config = XCodeBuildConfigTemplate::Get();
    ASSERT_TRUE(config.DevelopmentTeam.has_value());
    EXPECT_EQ(config.DevelopmentTeam->size(), 10u);
    EXPECT_EQ(config.AdHocProvisioningProfile, "");
    EXPECT_EQ(config.DeveloperProvisioningProfile, "");
    EXPECT_FALSE(config.EntitlementPath.has_value());
    EXPECT_FALSE(config.AppUsesNonExemptEncryption);
    EXPECT_EQ(config.OtherLdFflags, (StringList{"\"-lsqlite3\""}));
    ASSERT_TRUE(config.Capabilities.has_value());
    // Copied into a vector of pairs so that the order of the entries is compared as well as their
    // content.
    const std::vector<std::pair<std::string, bool>> capabilities(config.Capabilities->begin(),
                                                                 config.Capabilities->end());
    EXPECT_EQ(capabilities,
              (std::vector<std::pair<std::string, bool>>{{std::string(Settings::FirstCapability()), true},
                                                         {"com.apple.Push", false}}));
    const std::vector<std::pair<std::string, std::string>> release(
        config.CustomReleaseConfigurations->begin(), config.CustomReleaseConfigurations->end());
    EXPECT_EQ(release, (std::vector<std::pair<std::string, std::string>>{
                           {"PROVISIONING_PROFILE_SPECIFIER", "\"com.Company.Product AdHoc\""},
                           {"\"CODE_SIGN_IDENTITY[sdk=iphoneos*]\"", "\"iPhone Distribution\""}}));
}

// Inputs the fuzzer once found troublesome must keep ending in one of the two messages.
TEST(XCodeBuildConfigParser, FuzzRegressionsEndInTheFixedMessage) {
    std::error_code error;
    // With an error code, a missing directory ends in the readable assertion below and not in an
    // exception.
    std::filesystem::directory_iterator inputs(BUILDCONFIG_REGRESSION_DIR, error);
    ASSERT_FALSE(error) << BUILDCONFIG_REGRESSION_DIR << ": " << error.message();
    int checked = 0;
    for (const auto& entry : inputs) {
        ++checked;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        try {
            // Both outcomes are accepted: the text parses, or it fails with the message for bad
            // text. The read-failure message cannot be right here, since no config file is opened.
            XCodeBuildConfigParser::FromJson(text);
        } catch (const std::runtime_error& failure) {
            EXPECT_EQ(failure.what(), ExpectedParseFailure()) << entry.path();
        }
    }
    EXPECT_GT(checked, 0) << "no inputs in " << BUILDCONFIG_REGRESSION_DIR;
}

// Runs the tool from inside the given directory, because it works on paths relative to the working
// directory. Normal output and errors both go to one file, which each run overwrites. Returns the
// exit code, or -1 if the tool did not exit normally, which differs from the codes 0, 1 and 2
// expected below.
int RunTool(const std::filesystem::path& dir, const std::string& command,
            const std::filesystem::path& output) {
    const std::string line = "cd '" + dir.string() + "' && '" XCODE_BUILDCONFIG_TOOL "' " + command + " >'" +
                             output.string() + "' 2>&1";
    const int status = std::system(line.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(XCodeBuildConfigTool, TemplateThenCheck) {
    TempDir dir;
    const auto output = dir.Path() / "out.txt";
    EXPECT_EQ(RunTool(dir.Path(), "check", output), 1);
    EXPECT_EQ(dir.Read("out.txt"), ExpectedReadFailure() + "\n");

    EXPECT_EQ(RunTool(dir.Path(), "template", output), 0);
    dir.Write(ConfigFile, dir.Read(TemplateFile));
    EXPECT_EQ(RunTool(dir.Path(), "check", output), 0);
    // A successful check prints the config as JSON and nothing more, not even an added line break.
    EXPECT_EQ(dir.Read("out.txt"), XCodeBuildConfigParser::ToJson(XCodeBuildConfigTemplate::Get()));

    dir.Write(ConfigFile, "{\"TbdLibraries\": 5}");
    EXPECT_EQ(RunTool(dir.Path(), "check", output), 1);
    EXPECT_EQ(dir.Read("out.txt"), ExpectedParseFailure() + "\n");

    // An unknown command has its own code, so a script can tell wrong usage from a failed check,
    // which gives 1.
    EXPECT_EQ(RunTool(dir.Path(), "bogus", output), 2);
}

} // namespace

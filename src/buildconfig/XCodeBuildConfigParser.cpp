/*
 * Converts build configurations to and from JSON and moves that text to and from disk. Deserialize
 * builds a path, reads the bytes with TryReadFileAthPath and hands them to TryParseFile; Serialize
 * produces the text with ToJson and then replaces the template. The Read helpers check the JSON
 * type of a member before converting it and throw ShapeError on a mismatch, which TryParseFile
 * turns into the fixed parse message. Member names are written out in both ToJson and
 * TryParseFile, so a renamed or added field has to change in both.
 */
#include "buildconfig/XCodeBuildConfigParser.h"

#include "buildconfig/BuildConfigSettings.h"
#include "platform/files/Folder.h"

#include <cerrno>
#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <system_error>
#include <unistd.h>

namespace Tavrin::Base::Utils::BuildConfig::Parser {

namespace {

using Json = nlohmann::ordered_json;

// Raised inside the parser for anything that is not a build configuration; never leaves this file.
struct ShapeError {};

// A missing member and an explicit null both give an empty optional; any other non-string value
// rejects the whole configuration.
std::optional<std::string> ReadString(const Json& object, const char* name) {
    auto it = object.find(name);
    if (it == object.end() || it->is_null()) {
        return std::nullopt;
    }
    if (!it->is_string()) {
        throw ShapeError{};
    }
    return it->get<std::string>();
}

// Missing means false, but null is an error here, since the field has no empty state to hold it.
bool ReadBool(const Json& object, const char* name) {
    auto it = object.find(name);
    if (it == object.end()) {
        return false;
    }
    if (!it->is_boolean()) {
        throw ShapeError{};
    }
    return it->get<bool>();
}

std::optional<StringList> ReadList(const Json& object, const char* name) {
    auto it = object.find(name);
    if (it == object.end() || it->is_null()) {
        return std::nullopt;
    }
    if (!it->is_array()) {
        throw ShapeError{};
    }
    StringList list;
    list.reserve(it->size());
    for (const auto& item : *it) {
        // One wrong item, null included, rejects the whole file rather than being dropped from the
        // list.
        if (!item.is_string()) {
            throw ShapeError{};
        }
        list.push_back(item.get<std::string>());
    }
    return list;
}

// The caller supplies isValue to match the dictionary's mapped type, so the conversion below runs
// on values already known to fit. Entries are added in file order, which the ordered dictionary
// types keep.
template <class Dictionary, class Check>
std::optional<Dictionary> ReadDictionary(const Json& object, const char* name, Check isValue) {
    auto it = object.find(name);
    if (it == object.end() || it->is_null()) {
        return std::nullopt;
    }
    if (!it->is_object()) {
        throw ShapeError{};
    }
    Dictionary dictionary;
    for (const auto& [key, value] : it->items()) {
        if (!isValue(value)) {
            throw ShapeError{};
        }
        dictionary[key] = value.template get<typename Dictionary::mapped_type>();
    }
    return dictionary;
}

// An empty optional becomes null rather than being left out, so the written template shows every
// member name and reads back as empty.
template <class T>
Json ToJsonValue(const std::optional<T>& value) {
    return value ? Json(*value) : Json(nullptr);
}

// An empty root leaves the path relative: ConfigPath gives "Assets/xcode-buildconfig.json", and a
// root of "game" gives "game/Assets/xcode-buildconfig.json".
std::filesystem::path FileIn(const std::filesystem::path& root, std::string_view folder) {
    return root / std::string(folder) /
           (std::string(XCodeBuildConfigParser::ConfigName) +
            std::string(XCodeBuildConfigParser::ConfigExtension));
}

} // namespace

std::string XCodeBuildConfigParser::ReadFailureMessage() {
    return "Error 01: No xcode-buildconfig.json was found on the root of the of the project. Reinstall "
           "xcode-editor package to regenerate it and configure it. Go to: " +
           std::string(Settings::DocumentationAddress()) + " for more information";
}

std::string XCodeBuildConfigParser::ParseFailureMessage() {
    return "Error 02: Something wrong happened when deserializing xcode-buildconfig.json. Check if .json "
           "file "
           "is not malformed. Go to: " +
           std::string(Settings::DocumentationAddress()) + " to check how the .json structure must be";
}

std::filesystem::path XCodeBuildConfigParser::ConfigFilePath() {
    return FileIn({}, ConfigPath);
}

std::filesystem::path XCodeBuildConfigParser::TemplateFilePath() {
    return FileIn({}, ConfigSerializePath);
}

// The ordered JSON type writes members in the order they are assigned here, so moving a line
// changes the layout of the template.
std::string XCodeBuildConfigParser::ToJson(const XCodeBuildConfig& config) {
    Json json = Json::object();
    json["DevelopmentTeam"] = ToJsonValue(config.DevelopmentTeam);
    json["AdHocProvisioningProfile"] = ToJsonValue(config.AdHocProvisioningProfile);
    json["DeveloperProvisioningProfile"] = ToJsonValue(config.DeveloperProvisioningProfile);
    json["EntitlementPath"] = ToJsonValue(config.EntitlementPath);
    json["AppUsesNonExemptEncryption"] = config.AppUsesNonExemptEncryption;
    json["ApplyBuildSettings"] = ToJsonValue(config.ApplyBuildSettings);
    json["TbdLibraries"] = ToJsonValue(config.TbdLibraries);
    json["Frameworks"] = ToJsonValue(config.Frameworks);
    json["OtherLdFflags"] = ToJsonValue(config.OtherLdFflags);
    json["Capabilities"] = ToJsonValue(config.Capabilities);
    json["CustomDebugConfigurations"] = ToJsonValue(config.CustomDebugConfigurations);
    json["CustomReleaseConfigurations"] = ToJsonValue(config.CustomReleaseConfigurations);
    try {
        // Indents by two spaces. The library throws type_error when a string is not valid UTF-8,
        // and that is translated below so that its own exception type does not reach callers.
        return json.dump(2) + "\n";
    } catch (const Json::type_error&) {
        throw std::runtime_error("The build configuration holds text that is not valid UTF-8");
    }
}

XCodeBuildConfig XCodeBuildConfigParser::FromJson(std::string_view text) {
    return TryParseFile(text);
}

XCodeBuildConfig XCodeBuildConfigParser::TryParseFile(std::string_view file) {
    try {
        // Checked before parsing, so an oversized text costs no parse. Exactly MaxFileBytes is
        // still accepted.
        if (file.size() > MaxFileBytes) {
            throw ShapeError{};
        }
        // The parser calls this as it goes, so deep nesting stops the parse early instead of after
        // the whole tree is built. The root starts at depth 0, so 64 nested containers pass and
        // the start of the 65th throws.
        Json::parser_callback_t limitDepth = [](int depth, Json::parse_event_t event, Json&) {
            if ((event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start) &&
                static_cast<std::size_t>(depth) >= MaxNestingDepth) {
                throw ShapeError{};
            }
            // True tells the parser to keep the element; false would silently drop it from the
            // result.
            return true;
        };
        const Json json = Json::parse(file.begin(), file.end(), limitDepth);
        // Needed because find on a non-object simply reports nothing found: without this check a
        // file holding "[]" would pass as a configuration with every field at its default.
        if (!json.is_object()) {
            throw ShapeError{};
        }
        // Members not named below are ignored, so extra entries in the file do no harm and are
        // lost if the result is written out again.
        XCodeBuildConfig config;
        config.DevelopmentTeam = ReadString(json, "DevelopmentTeam");
        config.AdHocProvisioningProfile = ReadString(json, "AdHocProvisioningProfile");
        config.DeveloperProvisioningProfile = ReadString(json, "DeveloperProvisioningProfile");
        config.EntitlementPath = ReadString(json, "EntitlementPath");
        config.AppUsesNonExemptEncryption = ReadBool(json, "AppUsesNonExemptEncryption");
        const auto isString = [](const Json& value) { return value.is_string(); };
        const auto isBool = [](const Json& value) { return value.is_boolean(); };
        config.ApplyBuildSettings = ReadDictionary<StringDictionary>(json, "ApplyBuildSettings", isString);
        config.TbdLibraries = ReadList(json, "TbdLibraries");
        config.Frameworks = ReadList(json, "Frameworks");
        config.OtherLdFflags = ReadList(json, "OtherLdFflags");
        config.Capabilities = ReadDictionary<BoolDictionary>(json, "Capabilities", isBool);
        config.CustomDebugConfigurations =
            ReadDictionary<StringDictionary>(json, "CustomDebugConfigurations", isString);
        config.CustomReleaseConfigurations =
            ReadDictionary<StringDictionary>(json, "CustomReleaseConfigurations", isString);
        return config;
    } catch (...) {
        // The message is fixed; what went wrong underneath is deliberately not passed on.
        throw std::runtime_error(ParseFailureMessage());
    }
}

// Returns the raw bytes without judging their content. Any failure to open or read, whatever its
// cause, leaves as the one fixed read message.
std::string XCodeBuildConfigParser::TryReadFileAthPath(const std::filesystem::path& path) {
    try {
        // Opened once, without waiting on a FIFO, and checked on the descriptor that is read: a file
        // swapped between a check and an open cannot stall or mislead the read.
        std::string problem;
        const int file = Platform::Files::OpenFile(path, O_RDONLY, problem);
        if (file < 0) {
            throw std::runtime_error(problem);
        }
        // The buffer is 8388609 bytes, one more than the limit. A file that fills it fails the
        // size check in TryParseFile, so it is reported with the parse message and not the read
        // message.
        std::string text;
        // Read one byte past the limit so that an oversized file reaches the parser as such.
        text.resize(MaxFileBytes + 1);
        std::size_t size = 0;
        // A read may return fewer bytes than asked for, so the loop continues until end of file or
        // a full buffer. A 3000-byte file typically takes one read of 3000 and a second that
        // returns 0.
        while (size < text.size()) {
            const ssize_t got = ::read(file, text.data() + size, text.size() - size);
            // A signal interrupted the call before any data arrived; nothing was lost, so the same
            // read is repeated.
            if (got < 0 && errno == EINTR) {
                continue;
            }
            // The descriptor is a plain int with no owner to release it, so it must be closed
            // before the throw.
            if (got < 0) {
                ::close(file);
                throw std::runtime_error("unreadable");
            }
            if (got == 0) {
                break;
            }
            size += static_cast<std::size_t>(got);
        }
        ::close(file);
        // Cuts off the unused part of the buffer; otherwise its NUL bytes would follow the JSON
        // and make the parse fail.
        text.resize(size);
        return text;
    } catch (...) {
        throw std::runtime_error(ReadFailureMessage());
    }
}

XCodeBuildConfig XCodeBuildConfigParser::Deserialize() {
    return Deserialize(std::filesystem::path{});
}

XCodeBuildConfig XCodeBuildConfigParser::Deserialize(const std::filesystem::path& projectRoot) {
    // Reads from ConfigPath, while Serialize writes under ConfigSerializePath, so this does not
    // pick up what Serialize has just written.
    return TryParseFile(TryReadFileAthPath(FileIn(projectRoot, ConfigPath)));
}

void XCodeBuildConfigParser::Serialize(const XCodeBuildConfig& config) {
    Serialize(config, std::filesystem::path{});
}

void XCodeBuildConfigParser::Serialize(const XCodeBuildConfig& config,
                                       const std::filesystem::path& projectRoot) {
    // Built before the disk is touched, so text that cannot be encoded throws and leaves the
    // existing template as it was.
    const std::string text = ToJson(config);
    const auto target = FileIn(projectRoot, ConfigSerializePath);
    // Replaced whole through a new temporary file that nobody can plant in advance, so the old
    // template stays intact if writing stops half-way and no link sends the write elsewhere.
    std::string problem;
    // Mode 0644 lets the owner write the file and everyone else read it.
    if (!Platform::Files::ReplaceFile(target, text, problem, 0644)) {
        throw std::runtime_error("Could not write " + target.string());
    }
}

} // namespace Tavrin::Base::Utils::BuildConfig::Parser

#pragma once

#include <nlohmann/ordered_map.hpp>
#include <optional>
#include <string>
#include <vector>

namespace Tavrin::Base::Utils::BuildConfig {

// Dictionaries keep the order in which their entries were written, as the file shows them.
using StringDictionary = nlohmann::ordered_map<std::string, std::string>;
using BoolDictionary = nlohmann::ordered_map<std::string, bool>;
using StringList = std::vector<std::string>;

// How the generated Xcode project is signed and what it links. An empty optional is the file's null.
struct XCodeBuildConfig {
    std::optional<std::string> DevelopmentTeam;
    std::optional<std::string> AdHocProvisioningProfile;
    std::optional<std::string> DeveloperProvisioningProfile;
    std::optional<std::string> EntitlementPath;
    bool AppUsesNonExemptEncryption = false;
    std::optional<StringDictionary> ApplyBuildSettings;
    std::optional<StringList> TbdLibraries;
    std::optional<StringList> Frameworks;
    std::optional<StringList> OtherLdFflags;
    std::optional<BoolDictionary> Capabilities;
    std::optional<StringDictionary> CustomDebugConfigurations;
    std::optional<StringDictionary> CustomReleaseConfigurations;

    bool operator==(const XCodeBuildConfig&) const = default;
};

} // namespace Tavrin::Base::Utils::BuildConfig

/*
 * Builds the starting configuration in code, taking the team and first capability from the build's
 * settings and fixing the rest here. Entries appear in the written template in the order they are
 * added.
 */
#include "buildconfig/XCodeBuildConfigTemplate.h"

#include "buildconfig/BuildConfigSettings.h"

namespace Tavrin::Base::Utils::BuildConfig {

XCodeBuildConfig XCodeBuildConfigTemplate::Get() {
    XCodeBuildConfig config;
    config.DevelopmentTeam = std::string(Settings::DevelopmentTeam());
    // Empty strings are written as "", while the empty EntitlementPath below becomes null.
    config.AdHocProvisioningProfile = "";
    config.DeveloperProvisioningProfile = "";
    config.EntitlementPath = std::nullopt;
    config.AppUsesNonExemptEncryption = false;
    config.ApplyBuildSettings = StringDictionary{};
    config.TbdLibraries = StringList{};
    config.Frameworks = StringList{};
    // Xcode wants the quotes as part of these values and keys.
    config.OtherLdFflags = StringList{"\"-lsqlite3\""};
    // The optional must hold a dictionary before the arrow calls below may reach into it.
    config.Capabilities = BoolDictionary{};
    config.Capabilities->emplace(std::string(Settings::FirstCapability()), true);
    // emplace keeps an existing entry, so if FirstCapability were also com.apple.Push, it would
    // stay true and this false would be ignored.
    config.Capabilities->emplace("com.apple.Push", false);
    config.CustomDebugConfigurations = StringDictionary{};
    config.CustomDebugConfigurations->emplace("PROVISIONING_PROFILE_SPECIFIER",
                                              "\"com.Company.Product Development\"");
    config.CustomDebugConfigurations->emplace("\"CODE_SIGN_IDENTITY[sdk=iphoneos*]\"",
                                              "\"iPhone Developer\"");
    config.CustomReleaseConfigurations = StringDictionary{};
    config.CustomReleaseConfigurations->emplace("PROVISIONING_PROFILE_SPECIFIER",
                                                "\"com.Company.Product AdHoc\"");
    config.CustomReleaseConfigurations->emplace("\"CODE_SIGN_IDENTITY[sdk=iphoneos*]\"",
                                                "\"iPhone Distribution\"");
    return config;
}

} // namespace Tavrin::Base::Utils::BuildConfig

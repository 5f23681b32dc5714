/*
 * Exposes three text values that the build supplies as macros; compilation stops if one is
 * undefined.
 */
#include "buildconfig/BuildConfigSettings.h"

#ifndef ZIMBLE_XCODE_DEVELOPMENT_TEAM
#error "ZIMBLE_XCODE_DEVELOPMENT_TEAM must be defined by the build"
#endif
#ifndef ZIMBLE_XCODE_FIRST_CAPABILITY
#error "ZIMBLE_XCODE_FIRST_CAPABILITY must be defined by the build"
#endif
#ifndef ZIMBLE_XCODE_DOCS_ADDRESS
#error "ZIMBLE_XCODE_DOCS_ADDRESS must be defined by the build"
#endif

namespace Tavrin::Base::Utils::BuildConfig::Settings {

// The view does not own its text, so the macro must expand to something lasting, such as a string
// literal.
std::string_view DevelopmentTeam() {
    return ZIMBLE_XCODE_DEVELOPMENT_TEAM;
}
std::string_view FirstCapability() {
    return ZIMBLE_XCODE_FIRST_CAPABILITY;
}
std::string_view DocumentationAddress() {
    return ZIMBLE_XCODE_DOCS_ADDRESS;
}

} // namespace Tavrin::Base::Utils::BuildConfig::Settings

#pragma once

#include <string_view>

// Studio-specific values, fixed at configure time (see the folder's CMakeLists.txt).
namespace Tavrin::Base::Utils::BuildConfig::Settings {

// Apple developer team identifier written into the template.
std::string_view DevelopmentTeam();
// Capability the template enables before "com.apple.Push".
std::string_view FirstCapability();
// Documentation page named by the reader's error messages.
std::string_view DocumentationAddress();

} // namespace Tavrin::Base::Utils::BuildConfig::Settings

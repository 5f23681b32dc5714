#pragma once

#include "buildconfig/XCodeBuildConfig.h"

namespace Tavrin::Base::Utils::BuildConfig {

// The starting values that the package ships in its template folder.
class XCodeBuildConfigTemplate {
public:
    XCodeBuildConfigTemplate() = delete;

    static XCodeBuildConfig Get();
};

} // namespace Tavrin::Base::Utils::BuildConfig

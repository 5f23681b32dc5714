// Zimble::buildconfig / zimble-buildconfig: the template survives its JSON text form.
#include "buildconfig/XCodeBuildConfigParser.h"
#include "buildconfig/XCodeBuildConfigTemplate.h"

int main() {
    using Tavrin::Base::Utils::BuildConfig::XCodeBuildConfigTemplate;
    using Tavrin::Base::Utils::BuildConfig::Parser::XCodeBuildConfigParser;
    const auto config = XCodeBuildConfigTemplate::Get();
    return XCodeBuildConfigParser::FromJson(XCodeBuildConfigParser::ToJson(config)) == config ? 0 : 1;
}

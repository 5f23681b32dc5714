/*
 * Gathers the bootstrap's type registrations in one call: components go into one registry,
 * settings records into the other.
 */
#include "bootstrap/BootstrapTypes.h"

#include "bootstrap/BaseInit.h"
#include "bootstrap/ConfigLookup.h"
#include "bootstrap/LoaderView.h"
#include "bootstrap/SoundboardApp.h"
#include "bootstrap/SoundboardInit.h"
#include "platform/engine/Asset.h"
#include "platform/engine/ComponentRegistry.h"

namespace Tavrin::Base::Framework::Bootstrap {

void RegisterBootstrapTypes(Platform::Runtime::ComponentRegistry& components,
                            Platform::Runtime::AssetRegistry& assets) {
    BaseInit::Register(components);
    Soundboard::Framework::Bootstrap::SoundboardInit::Register(components);
    Loader::Delivery::LoaderView::Register(components);
    // SoundboardApp has pure virtual methods, so no object of exactly this type can exist; a game
    // supplies a derived class.
    components.Register<Soundboard::Framework::Bootstrap::SoundboardApp>("SoundboardApp");
    Config::RegisterConfigAssets(assets);
}

} // namespace Tavrin::Base::Framework::Bootstrap

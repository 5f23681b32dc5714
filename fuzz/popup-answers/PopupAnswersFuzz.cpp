// Answer texts as the native side may send them: the parse must agree with a plain reading of a
// decimal 16-bit number, and a receiver must take the answer without failing, call its handler only
// for a known button and always go.
#include "nativepopups/AndroidTripleDialog.h"
#include "nativepopups/ButtonIndex.h"
#include "nativepopups/NativePopupsTypes.h"
#include "platform/engine/Application.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

using namespace Platform::Runtime;
using namespace Tavrin::Base::Framework::NativePopups::Infrastructure;

// White space, a sign, 1 to 5 digits with leading zeros allowed, white space; then the range.
bool Reference(const std::string& text, long& value) {
    std::size_t i = 0;
    const auto white = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (i < text.size() && white(text[i])) {
        ++i;
    }
    std::size_t end = text.size();
    while (end > i && white(text[end - 1])) {
        --end;
    }
    std::string core = text.substr(i, end - i);
    bool negative = false;
    if (!core.empty() && (core[0] == '+' || core[0] == '-')) {
        negative = core[0] == '-';
        core.erase(0, 1);
    }
    if (core.empty() || core.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    const auto first = core.find_first_not_of('0');
    core = first == std::string::npos ? "0" : core.substr(first);
    if (core.size() > 5) {
        return false;
    }
    value = std::strtol(core.c_str(), nullptr, 10) * (negative ? -1 : 1);
    return value >= -32768 && value <= 32767;
}

Engine& TheEngine() {
    static const auto engine = [] {
        Log::SetSinks({});
        Application::SetPlatform(RuntimePlatform::LinuxPlayer);
        auto created = std::make_unique<Engine>();
        Tavrin::Base::Framework::NativePopups::RegisterNativePopupsTypes(ComponentRegistry::Global());
        created->Step(0.016);
        return created;
    }();
    return *engine;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    long expected = 0;
    const bool valid = Reference(text, expected);
    const auto parsed = ParseButtonIndex(text);
    if (parsed.has_value() != valid || (valid && *parsed != expected)) {
        std::abort();
    }
    (void)QuoteAnswer(text);

    auto& engine = TheEngine();
    int calls = 0;
    auto receiver =
        AndroidTripleDialog::Create("T", "M", "a", "b", "c", [&](TripleDialogResponse) { ++calls; });
    engine.PostNativeMessage("AndroidTripleDialog", "OnTripleDialogCallBack", text);
    engine.Step(0.016);
    if (receiver || calls != ((valid && expected >= 0 && expected <= 2) ? 1 : 0)) {
        std::abort();
    }
    return 0;
}

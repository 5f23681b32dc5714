// Splits the input at NUL bytes into a command line and asks every option back in every form.
#include "bootstrap/arguments/Arguments.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> args(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            args.emplace_back();
        } else {
            args.back().push_back(static_cast<char>(data[i]));
        }
    }
    try {
        const Tavrin::Base::Utils::Arguments arguments(args);
        for (const auto& name : arguments.Names()) {
            (void)arguments.GetString(name, "");
            (void)arguments.GetInt(name, 7);
            if (!arguments.GetBool(name)) {
                __builtin_trap();
            }
        }
    } catch (const Tavrin::Base::Utils::DuplicateArgumentException&) {
        // A repeated option is a refused command line, not a fault.
    }
    return 0;
}

#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace Platform::Runtime {

// One argument of a call across the native bridge.
using NativeValue = std::variant<std::string, bool, std::int32_t, std::int64_t, float, double>;
using NativeArguments = std::vector<NativeValue>;

// Raised by every bridge step that cannot reach the native side: no Android interop on this
// platform, no emulated device, no activity, a class or a static method that does not exist, or
// arguments the native method does not take.
class NativeInteropException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "text", true, 3... as a log or an error message shows an argument.
std::string DescribeNativeValue(const NativeValue& value);

} // namespace Platform::Runtime

#pragma once

#include "platform/engine/SecretText.h"

namespace Kelvane::Web::Utilities {

// The web client's masking is the engine's, so a log line and a transport's error text hide the
// same secrets the same way.
using SecretMask = Platform::Runtime::SecretText;

} // namespace Kelvane::Web::Utilities

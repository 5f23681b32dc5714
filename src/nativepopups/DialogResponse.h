#pragma once

#include <string>

namespace Tavrin::Base::Framework::NativePopups::Infrastructure {

// The answer of a two-button dialog.
enum class DialogResponse { Yes = 0, No = 1 };

// The answer of a three-button dialog; its name is the analytics item of a rate-us answer.
enum class TripleDialogResponse { Positive = 0, Neutral = 1, Negative = 2 };

std::string ToString(DialogResponse response);
std::string ToString(TripleDialogResponse response);

} // namespace Tavrin::Base::Framework::NativePopups::Infrastructure

#pragma once

// Time (static facade) lives with the clock it reads.
#include "platform/engine/FrameClock.h"

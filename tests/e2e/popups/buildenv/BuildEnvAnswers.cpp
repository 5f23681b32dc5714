// Built once per target kind (see ../CMakeLists.txt): the build fails if a target's answers are
// not the ones fixed for it.
#include "bootstrap/BuildEnv.h"

using Tavrin::Base::Utils::BuildEnv;

#if defined(ZIMBLE_BUILD_EDITOR)
static_assert(BuildEnv::IsEditor() && !BuildEnv::IsAndroid() && !BuildEnv::IsIos());
#elif defined(ZIMBLE_BUILD_IOS)
static_assert(!BuildEnv::IsEditor() && !BuildEnv::IsAndroid() && BuildEnv::IsIos());
#else
static_assert(!BuildEnv::IsEditor() && BuildEnv::IsAndroid() && !BuildEnv::IsIos());
#endif

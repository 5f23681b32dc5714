#pragma once

// ZIMBLE_SANITIZED is 1 in address- or thread-sanitizer builds (g++ and clang), where the sanitizer
// brings its own allocator and inflates memory figures.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ZIMBLE_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define ZIMBLE_SANITIZED 1
#endif
#endif
#ifndef ZIMBLE_SANITIZED
#define ZIMBLE_SANITIZED 0
#endif

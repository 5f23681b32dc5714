#pragma once

// The coroutine library under its standard names. Some toolchains (emscripten's libc++ of clang 14)
// ship it only as <experimental/coroutine>; the compiler looks the types up in std either way.
#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
} // namespace std
#endif

// Symmetric transfer (await_suspend answering the next coroutine) is a tail call; WebAssembly
// without the tail-call feature, which older phone browsers lack, cannot make it.
#ifndef ZIMBLE_SYMMETRIC_TRANSFER
#if defined(__wasm__) && !defined(__wasm_tail_call__)
#define ZIMBLE_SYMMETRIC_TRANSFER 0
#else
#define ZIMBLE_SYMMETRIC_TRANSFER 1
#endif
#endif

// <coroutine> for every toolchain the game is built with. The browser's (emscripten 3.1.6, with
// libc++ 14) still has the coroutine library under <experimental/coroutine> only; its compiler
// accepts std::coroutine_handle when the names are in std, so they are brought there.
#pragma once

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
}  // namespace std
#endif

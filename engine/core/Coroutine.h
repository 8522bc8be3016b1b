#pragma once
// The coroutine library. The web build's C++ library (clang 14's libc++ as emscripten ships it)
// has it only under std::experimental; its names are brought into std there, so the engine's
// routines read the same in every build.
#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::noop_coroutine;
using std::experimental::noop_coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif

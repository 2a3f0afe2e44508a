#pragma once
// The coroutine library types the routines are built on, from <coroutine> where the standard library
// has it, else from the older <experimental/coroutine> (the web toolchain's libc++). Engine code names
// them through bb::coro so both spell the same.
#if __has_include(<coroutine>)
#include <coroutine>
namespace bb::coro {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace bb::coro
#else
#include <experimental/coroutine>
namespace bb::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace bb::coro
#endif

#pragma once
// Timed routines as C++20 coroutines. A routine is a member function of a Behaviour returning
// Routine; calling it runs the body at once up to its first co_await. `co_await wait(s)` resumes it
// on the main thread in the first frame whose scaled game time has reached now + s (frame stage 6);
// `co_await endOfFrame()` resumes it at the end of the current frame (stage 9). The engine owns the
// coroutine frame: it is destroyed when the body finishes, when its behaviour or entity is destroyed
// (end of frame), or when the entity is deactivated.
#include <cstdint>
#include <exception>
#include <type_traits>

#include "platform/Coroutine.h"

namespace bb {

class Behaviour;

class Routine {
 public:
  struct promise_type {
    Behaviour* owner = nullptr;
    uint64_t id = 0;

    template <class Self, class... Args>
    requires std::is_base_of_v<Behaviour, std::remove_cvref_t<Self>>
    explicit promise_type(Self& self, Args&&...) : owner(&self) {}
    promise_type() = default;

    Routine get_return_object();
    coro::suspend_never initial_suspend() noexcept { return {}; }
    struct Final {
      bool await_ready() noexcept { return false; }
      void await_suspend(coro::coroutine_handle<promise_type> h) noexcept;
      void await_resume() noexcept {}
    };
    Final final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
  };

  uint64_t id() const { return id_; }
  explicit Routine(uint64_t id) : id_(id) {}

 private:
  uint64_t id_;
};

struct WaitSeconds {
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(coro::coroutine_handle<Routine::promise_type> h) const;
  void await_resume() const noexcept {}
};

struct WaitEndOfFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(coro::coroutine_handle<Routine::promise_type> h) const;
  void await_resume() const noexcept {}
};

// Wait this many seconds of scaled game time.
inline WaitSeconds wait(double seconds) { return {seconds}; }
// Wait until the end of the current frame.
inline WaitEndOfFrame endOfFrame() { return {}; }

}  // namespace bb

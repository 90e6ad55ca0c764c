#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>

#include "platform/base/ref.h"

namespace engine {

class Component;

enum class Clock { Scaled, Real };

// What a running sequence is waiting for. The engine's sequence runner owns one per sequence.
struct SequenceRoot {
    enum class Wait { None, Time, NextFrame };
    Ref<Component> owner;
    std::coroutine_handle<> resumePoint;
    Wait wait = Wait::None;
    Clock clock = Clock::Scaled;
    double waitStart = 0.0;
    double waitLength = 0.0;
    std::uint64_t waitFrame = 0;
    bool done = false;
    bool stopped = false;
};

// A timed sequence: a coroutine that runs under an owner component and waits on the engine's
// clocks. It may `co_await` another Sequence, which then runs as part of it.
class Sequence {
  public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle h) noexcept;
        void await_resume() noexcept {}
    };

    struct promise_type {
        Sequence get_return_object() { return Sequence(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();

        std::coroutine_handle<> continuation;
        SequenceRoot* root = nullptr;
    };

    Sequence() = default;
    explicit Sequence(Handle h) : handle_(h) {}
    Sequence(Sequence&& other) noexcept : handle_(other.handle_) { other.handle_ = {}; }
    Sequence& operator=(Sequence&& other) noexcept;
    ~Sequence();

    // Awaiting a sequence from another runs it inside the awaiting one.
    bool await_ready() const noexcept { return !handle_ || handle_.done(); }
    std::coroutine_handle<> await_suspend(Handle parent) noexcept;
    void await_resume() const noexcept {}

    Handle handle() const { return handle_; }
    explicit operator bool() const { return static_cast<bool>(handle_); }

  private:
    Handle handle_;
};

// Awaitables for use inside a Sequence.
struct WaitForClock {
    Clock clock;
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

inline WaitForClock WaitSeconds(double seconds) {
    return {Clock::Scaled, seconds};
}
inline WaitForClock WaitRealtime(double seconds) {
    return {Clock::Real, seconds};
}

struct NextFrameAwaiter {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const noexcept;
    void await_resume() const noexcept {}
};
inline NextFrameAwaiter NextFrame() {
    return {};
}

}  // namespace engine

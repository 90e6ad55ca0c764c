#pragma once

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

#include "platform/base/ref.h"

namespace engine {

class Component;

// Where a suspended coroutine goes on: resumed between frames on the main thread, or destroyed
// instead when its owner component is gone (so it never touches a destroyed object).
struct Continuation {
    std::coroutine_handle<> handle;
    std::weak_ptr<void> frameAlive;     // expires when the frame itself is destroyed
    std::shared_ptr<HandleSlot> owner;  // the component the coroutine runs in, if any
    bool hasOwner = false;
};

// Queues a continuation on the current engine; runs it at once when there is no engine.
void ScheduleContinuation(Continuation continuation);
// Writes an error nobody awaited to the engine log.
void ReportUnobservedTaskError(const std::string& message);
std::string DescribeException(const std::exception_ptr& error);

namespace detail {

struct TaskStateBase {
    bool done = false;
    bool observed = false;
    std::exception_ptr error;
    std::optional<Continuation> continuation;

    void Complete() {
        done = true;
        if (continuation) {
            Continuation c = std::move(*continuation);
            continuation.reset();
            ScheduleContinuation(std::move(c));
        }
    }
    ~TaskStateBase() {
        if (error && !observed) ReportUnobservedTaskError(DescribeException(error));
    }
};

template <class T>
struct TaskState : TaskStateBase {
    std::optional<T> value;
};
template <>
struct TaskState<void> : TaskStateBase {};

// Coroutine frames that can be owned: a member coroutine of a Component records its object.
template <class First, class... Rest>
std::shared_ptr<HandleSlot> OwnerOf(First& first, Rest&...) {
    using Plain = std::remove_cvref_t<First>;
    if constexpr (std::is_base_of_v<Component, Plain>) {
        return static_cast<const Object&>(first).handleSlot();
    } else {
        return nullptr;
    }
}
inline std::shared_ptr<HandleSlot> OwnerOf() {
    return nullptr;
}

struct TaskPromiseBase {
    std::shared_ptr<void> frameAlive = std::make_shared<char>(0);
    std::shared_ptr<HandleSlot> owner;

    TaskPromiseBase() = default;
    template <class... Args>
    explicit TaskPromiseBase(Args&... args) : owner(OwnerOf(args...)) {}
};

}  // namespace detail

// Tells the current engine that a coroutine waits on `state`, so shutdown can free it.
void TrackPendingAwait(const std::shared_ptr<detail::TaskStateBase>& state);

template <class T>
class TaskCompletionSource;

// An awaitable asynchronous operation. It starts at once; awaiting it suspends the awaiting
// coroutine until it completes, and an error it ended with is rethrown at the await.
template <class T = void>
class Task {
  public:
    using State = detail::TaskState<T>;

    struct promise_type : detail::TaskPromiseBase {
        std::shared_ptr<State> state = std::make_shared<State>();

        promise_type() = default;
        template <class... Args>
        explicit promise_type(Args&... args) : detail::TaskPromiseBase(args...) {}
        ~promise_type() {
            if (!state->done) {  // destroyed before finishing: the owner went away
                state->error = std::make_exception_ptr(std::runtime_error("task cancelled"));
                state->observed = true;  // cancellation is not an error worth reporting
                state->Complete();
            }
        }

        Task get_return_object() { return Task(state); }
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_never final_suspend() noexcept { return {}; }
        void unhandled_exception() {
            state->error = std::current_exception();
            state->Complete();
        }
        template <class U>
        void return_value(U&& v) requires(!std::is_void_v<T>) {
            state->value.emplace(std::forward<U>(v));
            state->Complete();
        }
    };

    Task() = default;
    explicit Task(std::shared_ptr<State> state) : state_(std::move(state)) {}

    bool IsDone() const { return state_ && state_->done; }
    bool Failed() const { return IsDone() && state_->error != nullptr; }
    std::string ErrorMessage() const {
        if (!Failed()) return {};
        state_->observed = true;
        return DescribeException(state_->error);
    }

    bool await_ready() const noexcept { return !state_ || state_->done; }
    template <class P>
    void await_suspend(std::coroutine_handle<P> awaiting) {
        // Only Task coroutines know how to be resumed between frames; a Sequence waits on the
        // engine's clocks instead, so awaiting a Task there is refused at compile time.
        static_assert(std::is_base_of_v<detail::TaskPromiseBase, P>,
                      "a Task can only be awaited from another Task coroutine");
        Continuation c;
        c.handle = awaiting;
        c.frameAlive = awaiting.promise().frameAlive;
        c.owner = awaiting.promise().owner;
        c.hasOwner = c.owner != nullptr;
        state_->continuation = std::move(c);
        TrackPendingAwait(state_);
    }
    decltype(auto) await_resume() {
        if (!state_) throw std::runtime_error("awaited an empty task");
        state_->observed = true;
        if (state_->error) std::rethrow_exception(state_->error);
        if constexpr (!std::is_void_v<T>) return std::move(*state_->value);
    }

    const std::shared_ptr<State>& state() const { return state_; }

  private:
    std::shared_ptr<State> state_;
};

template <>
struct Task<void>::promise_type : detail::TaskPromiseBase {
    std::shared_ptr<State> state = std::make_shared<State>();

    promise_type() = default;
    template <class... Args>
    explicit promise_type(Args&... args) : detail::TaskPromiseBase(args...) {}
    ~promise_type() {
        if (!state->done) {
            state->error = std::make_exception_ptr(std::runtime_error("task cancelled"));
            state->observed = true;
            state->Complete();
        }
    }
    Task get_return_object() { return Task(state); }
    std::suspend_never initial_suspend() noexcept { return {}; }
    std::suspend_never final_suspend() noexcept { return {}; }
    void unhandled_exception() {
        state->error = std::current_exception();
        state->Complete();
    }
    void return_void() { state->Complete(); }
};

// The producing side of a Task that is completed by platform code rather than a coroutine.
template <class T = void>
class TaskCompletionSource {
  public:
    TaskCompletionSource() : state_(std::make_shared<typename Task<T>::State>()) {}
    Task<T> GetTask() const { return Task<T>(state_); }
    bool IsDone() const { return state_->done; }

    template <class U = T>
    void SetResult(U&& value) requires(!std::is_void_v<T>) {
        if (state_->done) return;
        state_->value.emplace(std::forward<U>(value));
        state_->Complete();
    }
    void SetResult() requires(std::is_void_v<T>) {
        if (state_->done) return;
        state_->Complete();
    }
    void SetError(const std::string& message) {
        if (state_->done) return;
        state_->error = std::make_exception_ptr(std::runtime_error(message));
        state_->Complete();
    }

  private:
    std::shared_ptr<typename Task<T>::State> state_;
};

}  // namespace engine

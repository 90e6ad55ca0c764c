#pragma once

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace engine {

// Mesa keeps for the life of the process what it allocates the first time it loads, compiles a
// kind of shader or meets a kind of draw, and unloads its driver before the leak checker runs,
// so those reports name no module and cannot be told apart. GL calls that may do that run in
// one of these scopes; the game's own allocations elsewhere stay checked.
class DriverAllocations {
  public:
#if defined(__SANITIZE_ADDRESS__)
    DriverAllocations() {
        __lsan_disable();
    }
    ~DriverAllocations() {
        __lsan_enable();
    }
#else
    DriverAllocations() {}  // not trivial, so an unused scope draws no warning
#endif
    DriverAllocations(const DriverAllocations&) = delete;
    DriverAllocations& operator=(const DriverAllocations&) = delete;
};

}  // namespace engine

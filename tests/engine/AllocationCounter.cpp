/*
 * Replaces the global operator new and delete so that a caller can count the allocations its own
 * thread makes between a begin and an end call; under ThreadSanitizer the replacements are left
 * out and counting reports itself unavailable.
 */
#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

#if defined(__SANITIZE_THREAD__)
#define TAKTOLINO_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define TAKTOLINO_TSAN 1
#endif
#endif

namespace enginetest {
namespace {
// Per thread, so what other threads allocate meanwhile stays out of the count.
thread_local bool counting = false;
thread_local long count = 0;
} // namespace

#if defined(TAKTOLINO_TSAN)
bool AllocationCountingAvailable() {
    return false;
}
#else
bool AllocationCountingAvailable() {
    return true;
}
#endif

void BeginCountingAllocations() {
    count = 0;
    counting = true;
}

long EndCountingAllocations() {
    counting = false;
    return count;
}

#if !defined(TAKTOLINO_TSAN)
void* CountedAllocation(std::size_t size) {
    if (counting)
        ++count;
    // malloc(0) may return null, which would be taken for exhausted memory here, so a zero-byte
    // request asks for one byte.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
#endif

} // namespace enginetest

#if !defined(TAKTOLINO_TSAN)
void* operator new(std::size_t size) {
    return enginetest::CountedAllocation(size);
}
void* operator new[](std::size_t size) {
    return enginetest::CountedAllocation(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
#endif

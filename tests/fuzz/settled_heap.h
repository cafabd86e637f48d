// For targets whose parser hands blocks to other threads that free them a
// moment later (DirectFB releases a surface on its Fusion Dispatch thread,
// a parse task frees a display set after the input has been handed over).
// libFuzzer counts every malloc and free of an input, on any thread, and an
// input that ends with more mallocs than frees is run again under a leak
// check; after 1,000 such inputs it turns the check off for good. Each input
// therefore waits, briefly, until the heap holds as many blocks as when it
// began: the check stays on, runs only on a real leak, and stays silent. A
// real leak never settles: the wait gives up after kSettleLimit and the
// check that follows reports it.
#pragma once

#include <sanitizer/allocator_interface.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <thread>

namespace fuzz {

namespace settled_heap_detail {

inline std::atomic<long> gLive{0};

inline void OnMalloc(const volatile void*, std::size_t) { gLive.fetch_add(1, std::memory_order_relaxed); }
inline void OnFree(const volatile void*) { gLive.fetch_sub(1, std::memory_order_relaxed); }

}  // namespace settled_heap_detail

// Set up once; begin() at the top of an input, settle() at its end.
class SettledHeap {
public:
    static constexpr auto kSettleLimit = std::chrono::milliseconds(200);

    SettledHeap() {
        (void)__sanitizer_install_malloc_and_free_hooks(&settled_heap_detail::OnMalloc,
                                                        &settled_heap_detail::OnFree);
    }
    void begin() { start_ = settled_heap_detail::gLive.load(std::memory_order_relaxed); }
    void settle() const {
        const auto until = std::chrono::steady_clock::now() + kSettleLimit;
        while (settled_heap_detail::gLive.load(std::memory_order_relaxed) > start_ &&
               std::chrono::steady_clock::now() < until)
            std::this_thread::yield();
    }

private:
    long start_ = 0;
};

}  // namespace fuzz

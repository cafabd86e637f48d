/*
 * Checks levels against one shared atomic threshold: 0 up to it, 1 above.
 */
#include <atomic>

#include "sys/sys.h"

namespace {
std::atomic<int> gQaLevel{-1};
}

extern "C" int QAPrint(int level, int) { return level <= gQaLevel.load(std::memory_order_relaxed) ? 0 : 1; }

extern "C" void QAPrintSetLevel(int level) { gQaLevel.store(level, std::memory_order_relaxed); }

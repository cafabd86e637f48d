// The stand-in's board memory configuration: one settable mode.
#include <atomic>

#include "decoder/bmem.h"
#include "decoder/standin_bmem.h"

namespace standin::bmem {
namespace {

constexpr u32 kDefaultMode = 1;  // 512 MB
std::atomic<u32> g_mode{kDefaultMode};

}  // namespace

void ResetBoardRamMode() { g_mode = kDefaultMode; }
void SetBoardRamMode(u32 mode) { g_mode = mode; }

}  // namespace standin::bmem

extern "C" u32 bdvd_bmem_get_boardram_mode(void) { return standin::bmem::g_mode.load(); }

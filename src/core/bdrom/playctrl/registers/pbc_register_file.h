// The two process-wide register arrays behind the PbcReg layer. Every cell is
// an atomic 32-bit word: playback control reads single registers (the play
// item, the presentation time) from other tasks without the register lock,
// and a torn or racing read there must still see one whole value.
#pragma once

#include <array>
#include <atomic>
#include <cstring>
#include <span>

#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "util/log.h"

template <u32 N>
class PbcRegisterFile {
public:
    bool valid(u32 n) const { return n < N; }
    u32 get(u32 n) const { return r_[n].load(std::memory_order_relaxed); }
    void set(u32 n, u32 value) { r_[n].store(value, std::memory_order_relaxed); }
    void clear() {
        for (auto& cell : r_) cell.store(0, std::memory_order_relaxed);
    }
    // The image is the registers in order, in the machine's byte order.
    void load(const void* image) {
        const auto* bytes = static_cast<const unsigned char*>(image);
        for (u32 n = 0; n < N; ++n) {
            u32 value;
            std::memcpy(&value, bytes + n * sizeof value, sizeof value);
            set(n, value);
        }
    }
    void copy(void* image) const {
        auto* bytes = static_cast<unsigned char*>(image);
        for (u32 n = 0; n < N; ++n) {
            const u32 value = get(n);
            std::memcpy(bytes + n * sizeof value, &value, sizeof value);
        }
    }
    static constexpr size_t kImageBytes = N * sizeof(u32);

private:
    std::array<std::atomic<u32>, N> r_{};
};

// 0 when the buffer can hold a whole image of `need` bytes; else the log
// line named for `fn` and -2 (null) or -1 (short).
inline int PbcRegCheckImage(const void* buffer, size_t size, size_t need, const char* fn) {
    if (!buffer) {
        AppLog("%s: NULL pointer!\n", fn);
        return -2;
    }
    if (size < need) {
        AppLog("%s: invalid buffer size!\n", fn);
        return -1;
    }
    return 0;
}

using PbcPsrFile = PbcRegisterFile<kPbcPsrCount>;
using PbcGprFile = PbcRegisterFile<kPbcGprCount>;
static_assert(sizeof(PbcPsrFile) == kPbcPsrImageBytes && PbcPsrFile::kImageBytes == 512);
static_assert(sizeof(PbcGprFile) == kPbcGprImageBytes && PbcGprFile::kImageBytes == 16384);
static_assert(std::atomic<u32>::is_always_lock_free);

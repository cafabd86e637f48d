// What the HDMV module tests share: the callback that keeps the module's
// events in order, the movie objects of the generated disc hdmvprog/, and
// button programs in the module's pool.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "core/bdrom/hdmvmod/hdmvmod.h"
#include "core/bdrom/movieobjdb/movieobjdb.h"
#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "hdmvmod_doubles.h"
#include "runtime/wait_until.h"
#include "unit/core/bdrom/hdmvmod/cmdproc/commands.h"

namespace hdmvtest {

using namespace cmdproc_test;

// The movie objects of hdmvprog.desc.
enum Object : u32 {
    kPlayAndGoOn = 0,
    kJumpObject3 = 1,
    kJumpTitle2 = 2,
    kCallObject4 = 3,
    kCallTitle1 = 4,
    kResume = 5,
    kCallBetweenWrites = 6,
    kStill = 7,
    kLoop = 8,
    kMenu = 9,
    kObjectCount = 11,
};
inline constexpr u32 kLoopRounds = 17067;  // r2 after the loop's 51,200 commands

inline std::string HdmvProgTree() { return std::string(METANAV_FIXTURES_DIR) + "/bdmv/hdmvprog"; }

inline std::vector<u8> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Event {
    HDMVMOD_EVENT event;
    u32 parameter;
    bool operator==(const Event&) const = default;
};

inline void PrintTo(const Event& e, std::ostream* os) {
    *os << "{event " << e.event << ", " << e.parameter << "}";
}

class Events {
public:
    static void OnEvent(void* self, HDMVMOD_EVENT event, u32 parameter) {
        auto* events = static_cast<Events*>(self);
        {
            std::lock_guard hold(events->m_);
            events->all_.push_back({event, parameter});
        }
        hdmvdoubles::Note("event", event, parameter);
    }
    std::vector<Event> All() const {
        std::lock_guard hold(m_);
        return all_;
    }
    bool WaitFor(size_t count, u32 msec = 20000) const {
        return WaitUntil([&] { return All().size() >= count; }, msec);
    }

private:
    mutable std::mutex m_;
    std::vector<Event> all_;
};

inline u32 Gpr(u32 n) {
    u32 value = 0xDEADBEEF;
    EXPECT_EQ(PbcRegGetGPR(n, &value), 0) << "GPR " << n;
    return value;
}

// A button program in a buffer of the module's pool, as the module manager
// hands one over.
inline tagMVOBJ_NAV_COMMAND* PoolProgram(const std::vector<tagMVOBJ_NAV_COMMAND>& commands) {
    tagMVOBJ_NAV_COMMAND* buffer = nullptr;
    EXPECT_EQ(HdmvModAllocBobjBuffer(&buffer, static_cast<u32>(commands.size())), 0);
    if (buffer)
        for (size_t i = 0; i < commands.size(); ++i) buffer[i] = commands[i];
    return buffer;
}

// True when the pool has both its buffers free: two of the largest
// programs fit, and go back.
inline bool PoolIsWhole() {
    tagMVOBJ_NAV_COMMAND* a = nullptr;
    tagMVOBJ_NAV_COMMAND* b = nullptr;
    const bool whole = HdmvModAllocBobjBuffer(&a, kHdmvModMaxButtonCommands) == 0 &&
                       HdmvModAllocBobjBuffer(&b, kHdmvModMaxButtonCommands) == 0;
    if (a) {
        EXPECT_EQ(HdmvModFreeBobjBuffer(a), 0);
    }
    if (b) {
        EXPECT_EQ(HdmvModFreeBobjBuffer(b), 0);
    }
    return whole;
}

}  // namespace hdmvtest

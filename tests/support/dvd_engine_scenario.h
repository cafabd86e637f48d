// A whole engine playing a fixture DVD-Video disc the way the host drives
// it: the disc in the drive, the engine up at full power, the detection's
// DVD-Video report, then StartNav with auto-play; host commands through
// CommandHandler (tried again while the one-message command queue is full);
// the status events recorded in order; what the drive read from its read log.
//
//   class MyScenario : public DvdEngineScenario {};
//   TEST_F(MyScenario, X) {
//       ASSERT_TRUE(Boot("dvd.iso"));
//       ASSERT_TRUE(Start());                      // first play runs
//       ASSERT_TRUE(AwaitEvent(USR_EVENT_PLAYING));
//       ASSERT_TRUE(Send(30, 1));                  // title 1
//   }
//
// TearDown stops navigation, takes the engine down and checks that nothing
// of the OS layer is left.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/metanav/metanav.h"
#include "drive/drive_control.h"
#include "metanav_env.h"
#include "os/os.h"
#include "usrapi/usrapi.h"
#include "wait_until.h"

class DvdEngineScenario : public ::testing::Test {
protected:
    struct Event {
        u32 type;
        uintptr_t p1;
        uintptr_t p2;
        bool operator==(const Event&) const = default;
    };
    friend std::ostream& operator<<(std::ostream& os, const Event& e) {
        return os << "{" << e.type << ", " << e.p1 << ", " << e.p2 << "}";
    }

    static std::string Fixture(const std::string& name) {
        return std::string(METANAV_FIXTURES_DIR) + "/" + name;
    }

    // The disc in, the engine at full power, DVD-Video detected. `settings`
    // runs on the engine before navigation starts (languages, parental level).
    [[nodiscard]] bool Boot(const std::string& disc, const std::function<void(cMetaNav&)>& settings = {}) {
        if (DriveInsertDisc(Fixture(disc).c_str()) != DRIVE_OK) return false;
        if (env_.Up() != 0 || !env_.PowerUp()) return false;
        if (!WaitUntil(
                [&] { return engine().GetAvailableMediumInfo(MEDIUM_DISC).format == MEDIA_FORMAT_DVD_V; },
                60000))
            return false;
        if (settings) settings(engine());
        return true;
    }
    // StartNav with auto-play, as the host's `start dvd` does.
    [[nodiscard]] bool Start() {
        engine().m_OptiAutoPlay = 1;
        if (engine().StartNav(MEDIA_FORMAT_DVD_V, nullptr, MEDIUM_DISC, 1, 0) != 0) return false;
        return engine().m_ActiveFormat.load() == u32{MEDIA_FORMAT_DVD_V};
    }
    void TearDown() override {
        if (env_.engine() && env_.engine()->m_ActiveFormat.load() == u32{MEDIA_FORMAT_DVD_V}) {
            EXPECT_EQ(env_.engine()->StopNav(), 0u);
        }
        env_.Down();
        env_.ExpectNothingLeft();
    }

    cMetaNav& engine() const { return *env_.engine(); }

    // A host command; the command queue holds one, so a busy one is tried again.
    [[nodiscard]] bool Send(u32 code, u32 parameter = 0) {
        return WaitUntil(
            [&] { return engine().CommandHandler(static_cast<ZEBU_COMMAND>(code), parameter) == 0; }, 5000);
    }

    // ---- status events ----
    std::vector<Event> Events(size_t from = 0) const {
        std::vector<Event> out;
        const std::vector<ZEBU_STATUS_EVENT> all = env_.Events();
        for (size_t i = from; i < all.size(); ++i) out.push_back({all[i].type, all[i].p1, all[i].p2});
        return out;
    }
    size_t Mark() const { return env_.Events().size(); }
    // The index of the first event at or after `from` of this type (and p1 when given).
    std::optional<size_t> Find(u32 type, std::optional<uintptr_t> p1 = std::nullopt, size_t from = 0) const {
        const std::vector<Event> all = Events();
        for (size_t i = from; i < all.size(); ++i)
            if (all[i].type == type && (!p1 || all[i].p1 == *p1)) return i;
        return std::nullopt;
    }
    [[nodiscard]] bool AwaitEvent(u32 type, std::optional<uintptr_t> p1 = std::nullopt, size_t from = 0,
                                  u32 msec = 30000) const {
        return WaitUntil([&] { return Find(type, p1, from).has_value(); }, msec);
    }
    // The events from `from` on whose types are among `types`, in order.
    std::vector<Event> EventsOf(const std::vector<u32>& types, size_t from = 0) const {
        std::vector<Event> out;
        for (const Event& e : Events(from))
            for (u32 t : types)
                if (e.type == t) {
                    out.push_back(e);
                    break;
                }
        return out;
    }
    // True when events matching each of `wanted` arrive from `from` on in this order.
    bool InOrder(const std::vector<Event>& wanted, size_t from = 0) const {
        size_t at = from;
        for (const Event& w : wanted) {
            const auto found = Find(w.type, w.p1, at);
            if (!found) return false;
            at = *found + 1;
        }
        return true;
    }

    // ---- what the drive read ----
    static std::vector<DRIVE_READ> Reads() {
        std::vector<DRIVE_READ> log(DRIVE_READ_LOG_ENTRIES);
        const u32 n = DriveGetReadLog(log.data(), static_cast<u32>(log.size()));
        log.resize(std::min<size_t>(n, log.size()));
        return log;
    }

    // Lets the engine run for `msec` of OS time.
    static void Run(u32 msec) { (void)OS_TaskDelayMsec(msec); }

    MetaNavEnv env_;
};

// What the subtitle-change tests share: a playback-control handle playing
// (no engine task), the recording doubles, and a playlist of two play items
// loaded from playlist bytes. Item 0 has PG streams 1 (eng) and 2 (fra), the
// text-subtitle stream 3 (eng) on a text-subtitle sub path and the PiP PG
// stream 4, which its one secondary video admits; item 1 has the French PG
// stream alone. The stereoscopic variant gives stream 1 of item 0 its
// stereoscopic pair and both alternative (top and bottom) presentations.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "core/bdrom/mvplaylistdb/mvplaylistdb.h"
#include "core/bdrom/playctrl/engine/pbc_commands.h"
#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "core/bdrom/playctrl/api/playctrl_events.h"
#include "recorders/log_capture.h"
#include "recorders/os_leak_check.h"
#include "rigs/playctrl_handle_fixture.h"
#include "subtitle_doubles.h"
#include "fixtures/mpls_fixture.h"

namespace subfix {

using subdoubles::Call;

inline constexpr u32 kPsrSubtitle = 2;
inline constexpr u32 kDisplayOn = 1u << 31;
inline constexpr u32 kPipValid = 1u << 30;
inline constexpr u32 kPsrSecondaryVideo = 14;
inline constexpr u32 kSecondaryVideoOn = 1u << 31;
inline constexpr u32 kPsrStereo = 22;
inline constexpr u32 kPsrTextCapability = 30;
inline constexpr u32 kEveryTextLanguage = 0x10000;
inline constexpr u32 kPsrProfile = 31;
inline constexpr u32 kProfileWithSecondary = 1u << 16;
inline constexpr u32 kNone = 4095;

// PSR 2 with display on, the PiP-valid bit as given, PiP number and number.
inline u32 Psr2(u32 main, u32 pip = kNone, bool on = true, bool pipValid = false) {
    return (on ? kDisplayOn : 0) | (pipValid ? kPipValid : 0) | pip << 16 | main;
}

// Raised playback-control events: the code and the word the data points to
// (0xFFFFFFFF for none).
struct Event {
    u32 code;
    u32 value;
    bool operator==(const Event&) const = default;
};

inline constexpr u32 kNoData = 0xFFFFFFFF;

inline mplsfix::File TwoItems(bool stereo = false, bool fixedOffset = false) {
    using mplsfix::graphics;
    mplsfix::File f;
    mplsfix::PlayItem first;
    first.clip = "00001";
    first.stn.pv = {mplsfix::video(0x1011, 6, 1)};
    first.stn.pg = {graphics(0x1200, 0x90, "eng"), graphics(0x1201, 0x90, "fra"),
                    mplsfix::onSubPath(mplsfix::text(0x1800, 1, "eng"), 2, 0)};
    first.stn.pip = {graphics(0x1202, 0x90, "eng")};
    mplsfix::SecVideo sv;
    sv.s = mplsfix::onSubPath(mplsfix::video(0x1B00, 6, 1), 2, 1);
    sv.pipRefs = {3};
    first.stn.sv = {sv};
    mplsfix::PlayItem second;
    second.clip = "00002";
    second.stn.pv = {mplsfix::video(0x1011, 6, 1)};
    second.stn.pg = {graphics(0x1201, 0x90, "fra")};
    f.items = {first, second};
    mplsfix::SubPlayItem text;
    text.clip = "00003";
    mplsfix::SubPlayItem pip;
    pip.clip = "00004";
    f.paths = {mplsfix::SubPath{.type = 4, .items = {text}}, mplsfix::SubPath{.type = 5, .items = {pip}}};
    if (stereo) {
        auto entry = [&](bool withAlternatives) {
            mplsfix::SsTable ss;
            ss.fixedOffset = fixedOffset;
            ss.video = {{mplsfix::video(0x1012, 6, 1), 1}};
            mplsfix::SsPg pg{.offsetRef = 3};
            if (withAlternatives) {
                pg.ss = std::pair{graphics(0x1210, 0x90, "eng"), graphics(0x1211, 0x90, "eng")};
                pg.top = graphics(0x1220, 0x90, "eng");
                pg.bottom = graphics(0x1230, 0x90, "eng");
            }
            ss.pg = {pg, mplsfix::SsPg{.offsetRef = 7}, mplsfix::SsPg{.offsetRef = 8},
                     mplsfix::SsPg{.offsetRef = 9}};
            return ss;
        };
        mplsfix::SsTable second2 = entry(false);
        second2.pg.resize(1);
        f.ext = std::vector<mplsfix::ExtEntry>{{2, 1, mplsfix::stnTablesSS({entry(true), second2})}};
    }
    return f;
}

class SubtitleTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(MPLSCreate(), 0);
        handle_.emplace();
        h()->peHandle = &pe_;
        h()->eventCallback = KeepEvent;
        h()->eventContext = &events_;
        h()->engineState = PBC_STATE_PLAYING;
        h()->fullScreenMode = 1;
        Load(TwoItems());
        SetPsr(6, 1);
        SetPsr(7, 0);
        SetPsr(8, 90000);
        SetPsr(kPsrSubtitle, Psr2(1));
        SetPsr(kPsrTextCapability, kEveryTextLanguage);
        SetPsr(kPsrProfile, kProfileWithSecondary);
        SetPsr(kPsrSecondaryVideo, 1u << 8);
        current_.playItem = 0;
        current_.subtitleStream = 1;
        next_.playItem = 0;
        next_.subtitleStream = 1;
        current_.pipSubtitleStream = next_.pipSubtitleStream = kNone;
        Restart();
    }
    void TearDown() override {
        handle_.reset();
        EXPECT_EQ(MPLSDelete(), 0);
        leaks_.expectNothingLeft();
    }

    tagPBC_HANDLE* h() { return &**handle_; }
    // No calls or events recorded, the doubles answering as they first do
    // with the test's reader contexts.
    void Restart() {
        subdoubles::Reset();
        script().current = &current_;
        script().next = &next_;
        events_.clear();
    }
    static void Load(const mplsfix::File& f) { ASSERT_EQ(MPLSLoadFromBytes(1, mplsfix::mplsFile(f), {}), 0); }
    static void SetPsr(u32 n, u32 value) { ASSERT_EQ(PbcRegSetPSR(n, value), 0); }
    static subdoubles::Script& script() { return subdoubles::script(); }
    static std::vector<Call> Calls() { return subdoubles::Calls(); }
    static std::vector<Call> CallsOf(const char* name) { return subdoubles::CallsOf(name); }
    static std::vector<std::string> Names() { return subdoubles::Names(); }
    // The calls but the reader's queue control, which QueueCalls checks.
    static std::vector<Call> Work() {
        std::vector<Call> out;
        for (const Call& c : Calls())
            if (c.name != "DRQueueControl") out.push_back(c);
        return out;
    }
    // The reader streams whose queues were disabled and enabled again, in order.
    static std::vector<Call> QueueCalls() { return CallsOf("DRQueueControl"); }

    int Run(PBC_COMMAND_HANDLER handler, PbcParam a = 0, PbcParam b = 0, PbcParam c = 0) {
        return handler(h(), a, b, c);
    }

    tagPBC_STREAM_CONTEXT current_{};
    tagPBC_STREAM_CONTEXT next_{};
    std::vector<Event> events_;
    LogCapture log_;

private:
    static void KeepEvent(void* self, u32 event, void* data) {
        static_cast<std::vector<Event>*>(self)->push_back({event, data ? *static_cast<u32*>(data) : kNoData});
    }

    OsLeakCheck leaks_;
    std::optional<PlayCtrlHandle> handle_;
    int pe_ = 0;
};

// Queue control of a change whose stream is on the given reader stream:
// stream 0 and that one disabled, then both enabled.
inline std::vector<Call> HeldQueues(u32 stream) {
    if (stream == 0) return {{"DRQueueControl", {0, 1}}, {"DRQueueControl", {0, 0}}};
    return {{"DRQueueControl", {0, 1}},
            {"DRQueueControl", {stream, 1}},
            {"DRQueueControl", {0, 0}},
            {"DRQueueControl", {stream, 0}}};
}

}  // namespace subfix

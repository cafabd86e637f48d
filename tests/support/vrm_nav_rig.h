// The whole DVD-VR navigator on a fixture disc, set up as the DVD-VR adapter
// sets it up: the disc in the virtual drive behind a started loader, the
// engine with stream control configured for stream type 6 and both inputs
// attached, the disc reader identified for disc type 4 with its DVD-VR
// prefetcher feeding those inputs, and the navigator started with the start
// steps (register file, disc information, "VRMThread", playback manager). The
// host's status events are kept in order; the engine's events on their way to
// the navigator are kept with the context they name; the navigator's reader
// and stream-control calls are watched (nav_engine_calls.h: they reach the
// engine). Runs on the test's clock, the virtual one unless it is real.
//
//   class MyPlays : public vrmnav::VrmNavRig {};
//   TEST_F(MyPlays, X) {
//       Send(VRM_MSG_PG_SET_PLAY);
//       ASSERT_TRUE(WaitForState(VRM_SMM_STATE_STOP, 120000));
//       EXPECT_EQ(Plays().front().startSector, 0u);
//   }
//
// A binary that uses it includes nav_engine_calls_impl.h in exactly one of
// its sources.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/vrm/pbm/src/vrm_pbm_internal.h"
#include "core/vrm/pbm/vrm_pbm.h"
#include "core/vrm/smm/vrm_smm.h"
#include "core/vrm/vrm_ifo.h"
#include "core/vrm/vrm_spm.h"
#include "decoder/standin_decode.h"
#include "doubles/nav_engine_calls.h"
#include "dr/dr_base/dr.h"
#include "drive/drive_control.h"
#include "drive/loader.h"
#include "fixtures/dvdvr_layout.h"
#include "oracles/ffprobe_media.h"
#include "oracles/outside_programs.h"
#include "rigs/virtual_loader.h"
#include "rigs/vr_play_rig.h"
#include "runtime/temp_root.h"
#include "runtime/wait_until.h"
#include "usrapi/usrapi.h"

namespace vrmnav {

namespace sd = standin::decode;

// A status event as the host got it.
struct HostEvent {
    u32 type = 0;
    uintptr_t p1 = 0, p2 = 0, p3 = 0;
    bool operator==(const HostEvent&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const HostEvent& e) {
    return os << "{" << e.type << ", " << e.p1 << ", " << e.p2 << ", " << e.p3 << "}";
}

// An engine event as it went to the navigator: the play context it names
// (begin and end of stream, decode done, presentation start, the vsync
// record) and, for the vsync record, its presentation time.
struct EngineEvent {
    u64 event = 0;
    u32 input = 0;
    void* context = nullptr;
    u32 pts = 0;
};

// Where a movie play reads: its sectors and 90 kHz times.
struct Range {
    u64 first = 0, last = 0, start = 0, end = 0;
    bool operator==(const Range&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const Range& r) {
    return os << "sectors " << r.first << ".." << r.last << ", times " << r.start << ".." << r.end;
}

// One DRPlay of a _tagDR_PARAMS_VRM, as the navigator asked for it.
struct Play {
    u64 stream = 0, playType = 0, trickTable = 0, vobuSkip = 0, backward = 0, trickRead = 0;
    u64 startSector = 0, sectorExtent = 0, startTime = 0, endTime = 0, seamlessGap = 0;
    uintptr_t context = 0;
    Range range() const { return {startSector, sectorExtent, startTime, endTime}; }
};

class VrmNavRig : public ::testing::Test {
protected:
    // What a test may change in its constructor, before SetUp.
    std::string disc_ = "ntsc";
    // A disc of the test's own (an image or a tree, made in its constructor,
    // e.g. below Scratch()) in place of disc_'s image; disc_ still names the
    // description file, so the test's disc keeps disc_'s VRO files.
    std::string discPath_;
    sd::Pacing pacing_ = sd::Pacing::Paced;
    u32 stillAudio_ = 0;   // system parameter 15: the stills' own audio
    u32 erasedCells_ = 1;  // system parameter 34: temporarily erased cells play
    bool startNavigator_ = true;

    void SetUp() override {
        ASSERT_NO_THROW(layout_ = dvdvr_layout::Read(disc_));
        DriveReset();
        DriveSetTimings(0, 0, 0);
        const std::string disc = discPath_.empty() ? dvdvr_layout::Iso(disc_) : discPath_;
        ASSERT_EQ(DriveInsertDisc(disc.c_str()), DRIVE_OK) << disc;
        ASSERT_NO_FATAL_FAILURE(drtest::StartLoader(drive_));
        engine_.emplace(pacing_);
        ASSERT_TRUE(engine_->Create(&VrmNavRig::OnEngineEvent, this, kVrmPeEventMask));
        pe_ = engine_->pe_;
        ASSERT_TRUE(engine_->Attach());
        ASSERT_NO_FATAL_FAILURE(vrplay::OpenReader(dr_, drive_, *engine_, DR_DISK_TYPE_VRM));
        ASSERT_EQ(UsrInitialize(), 0);
        ASSERT_EQ(UsrRegisterCallback(&VrmNavRig::OnHostEvent, this), 0);
        if (startNavigator_) {
            ASSERT_TRUE(StartNavigator());
        }
    }

    void TearDown() override {
        StopNavigator();
        navcalls::PassThrough();
        (void)UsrRemoveCallback(&VrmNavRig::OnHostEvent);
        (void)UsrUninitialize();
        vrplay::CloseReaderAndEngine(dr_, engine_);
        pe_ = nullptr;
        drtest::StopLoader(drive_);
    }

    // The start steps, in their order, with the reader's and stream
    // control's calls watched from here on; false at the first that fails
    // (the navigator is then stopped again).
    bool StartNavigator() {
        navcalls::Watch();
        navcalls::RecordHookups();
        {
            std::lock_guard lock(m_);
            host_.clear();
            engineEvents_.clear();
        }
        if (VRM_SPM_Init() != 0) return false;
        VRM_SPM_SetParam(34, erasedCells_);
        VRM_SPM_SetParam(15, stillAudio_);
        started_ = true;
        if (VRM_IFO_Init() != 0 || VRM_SMM_Init() != 0 || VRM_PBM_Init(0, pe_, dr_) != 0) {
            StopNavigator();
            return false;
        }
        return true;
    }
    // The un-initialisation: every step, whatever the earlier ones answered.
    void StopNavigator() {
        if (!started_.exchange(false)) return;
        EXPECT_EQ(VRM_PBM_Deinit(), 0u);
        EXPECT_EQ(VRM_SMM_Deinit(), 0u);
        EXPECT_EQ(VRM_IFO_Deinit(), 0u);
    }

    // A user operation posted as the host posts it.
    static void Send(u32 id, uintptr_t a1 = 0, u32 a2 = 0) {
        const tagVRM_MSG m{VRM_MSG_SRC_UOP, id, a1, a2};
        ASSERT_EQ(VRM_SMM_SendMsg(&m), 0u) << "user operation " << id;
    }

    static bool WaitFor(const std::function<bool()>& condition, u32 msec = 60000) {
        return WaitUntil(condition, msec);
    }
    static bool WaitForState(u32 state, u32 msec = 60000) {
        return WaitUntil([&] { return VRM_SMM_GetState(VRM_SMM_VAR_MAIN) == state; }, msec);
    }

    std::vector<HostEvent> HostEvents(size_t from = 0) const {
        std::lock_guard lock(m_);
        return from < host_.size()
                   ? std::vector<HostEvent>(host_.begin() + static_cast<long>(from), host_.end())
                   : std::vector<HostEvent>{};
    }
    bool WaitForHostEvent(const HostEvent& wanted, size_t from = 0, u32 msec = 60000) const {
        return WaitUntil(
            [&] {
                for (const HostEvent& e : HostEvents(from))
                    if (e == wanted) return true;
                return false;
            },
            msec);
    }

    // The navigator's own host events: the splash-off ({61, 0}) that stream
    // control sends at each play's first picture left out.
    std::vector<HostEvent> NavigatorEvents(size_t from = 0) const {
        std::vector<HostEvent> out;
        for (const HostEvent& e : HostEvents(from))
            if (!(e.type == USR_EVENT_SPLASH_SCREEN && e.p1 == 0)) out.push_back(e);
        return out;
    }

    // The engine's events of one kind (all with 0), in order.
    std::vector<EngineEvent> EngineEvents(u64 event = 0) const {
        std::lock_guard lock(m_);
        std::vector<EngineEvent> out;
        for (const EngineEvent& e : engineEvents_)
            if (event == 0 || e.event == event) out.push_back(e);
        return out;
    }

    // The navigator's DVD-VR plays since `from` (an index into them).
    static std::vector<Play> Plays(size_t from = 0) {
        std::vector<Play> out;
        for (const navcalls::Call& c : navcalls::Named("DRPlay")) {
            if (c.args.size() != 12) continue;
            const auto& a = c.args;
            out.push_back({a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10],
                           static_cast<uintptr_t>(a[11])});
        }
        out.erase(out.begin(), out.begin() + static_cast<long>(std::min(from, out.size())));
        return out;
    }

    // The disc's description of the cells of program ("P") or playlist ("U")
    // n: the words of its "cell" lines.
    std::vector<std::vector<std::string>> CellsOf(const std::string& kind, u32 n) const {
        std::vector<std::vector<std::string>> out;
        for (const auto& c : layout_.cells)
            if (c.at(0) == kind && std::stoul(c.at(1)) == n) out.push_back(c);
        return out;
    }
    // What the navigator's cell search gives for movie cell `cell` of program
    // (kind 0) or playlist (1) `number`. Only while the navigator waits in
    // INIT or STOP: it moves the disc information's current cell and VOB.
    static Range SearchCell(u32 kind, u8 number, u16 cell) {
        EXPECT_EQ(VRM_IFO_UpdateCellInfo(kind, number, cell), 0u);
        const IFO_CELL_INFO* c = gsIfoHandle.psCellInfo;
        if (!c) return {};
        EXPECT_EQ(VRM_IFO_UpdateMVobi(c->usMVobiNo), 0u);
        VRM_CELL_TIME_RANGE r{};
        EXPECT_EQ(VRM_SRU_CellTimeSearch(&r), 0u);
        return {r.ulStartAddr, r.ulEndAddr, r.ullStartTm, r.ullEndTm};
    }
    // The movie range a program or playlist search found.
    static Range Found(const VRM_SEARCH_RESULT& r) {
        const VRM_SEARCH_MOVIE& m = r.u.sMovie;
        return {m.ulStartAddr, m.ulEndAddr, m.ullStartTm, m.ullEndTm};
    }

    // Every payload is back in the engine's pool.
    static bool PoolFull() { return vrplay::PoolFull(); }

    // One of the navigator's two play contexts, as the engine names it.
    static uintptr_t Context(u32 i) { return reinterpret_cast<uintptr_t>(&gsSmmHandle.asCtx[i]); }

    // ffprobe's view of sectors first .. last of one of the disc's VRO files,
    // as `dd` cuts them; a failure naming the package when ffprobe is
    // missing. `frames`: its parser's pictures and audio frames, with
    // "nofillin" so that it invents no time that no PES header gave (a
    // decoder is never told one either); `pes`: one packet per PES payload
    // ("noparse"), timed by its header alone (again "nofillin": ffprobe
    // would give the LPCM packets the muxer left untimed, every other one, a
    // time of its own reckoning).
    struct Probed {
        std::vector<ffmedia::Fields> streams, frames, pes;

        // The 90 kHz times of one stream's packets (its ffprobe id: "0x1e0",
        // "0x80"), those without one left out.
        std::vector<i64> Times(const std::vector<ffmedia::Fields>& packets, const std::string& id) const {
            for (const ffmedia::Fields& st : streams) {
                if (st.at("id") != id) continue;
                std::vector<ffmedia::Fields> timed;
                for (const ffmedia::Fields& p : packets)
                    if (p.at("stream_index") == st.at("index") && p.at("pts") != "N/A") timed.push_back(p);
                return ffmedia::PesStamps(timed, st);
            }
            return {};
        }
        std::vector<i64> FrameTimes(const std::string& id) const { return Times(frames, id); }
        std::vector<i64> PesTimes(const std::string& id) const { return Times(pes, id); }
        // For each of the stream's frames in order: whether ffprobe marks it
        // a key frame (an I picture of MPEG video).
        std::vector<bool> FrameKeys(const std::string& id) const {
            std::vector<bool> out;
            for (const ffmedia::Fields& st : streams) {
                if (st.at("id") != id) continue;
                for (const ffmedia::Fields& p : frames)
                    if (p.at("stream_index") == st.at("index"))
                        out.push_back(p.at("flags").find('K') != std::string::npos);
            }
            return out;
        }
    };
    Probed ProbeVro(const std::string& file, u64 first, u64 last) const {
        if (const std::string missing = outside::Missing("ffprobe"); !missing.empty()) {
            ADD_FAILURE() << missing;
            return {};
        }
        const std::string cut = Scratch() + "/range.mpg";
        const std::vector<u8> bytes = dvdvr_layout::Dd(dvdvr_layout::File(disc_, file), first, last);
        std::ofstream(cut, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        const auto packets = [&](const char* flag) {
            return ffmedia::Compact(outside::Run(
                std::string("ffprobe -v error -fflags ") + flag +
                " -show_entries packet=stream_index,pts,dts,flags -of compact=p=0 '" + cut + "'"));
        };
        return {ffmedia::ProbeStreams(cut), packets("+nofillin"), packets("+noparse+nofillin")};
    }

    // A folder of the test's own, for files it makes.
    const std::string& Scratch() const { return root_.dir(); }

    dvdvr_layout::Layout layout_;
    void* pe_ = nullptr;
    void* dr_ = nullptr;

private:
    static i32 OnHostEvent(ZEBU_STATUS_EVENT* e, void* self) {
        auto* rig = static_cast<VrmNavRig*>(self);
        std::lock_guard lock(rig->m_);
        rig->host_.push_back({e->type, e->p1, e->p2, e->p3});
        return 0;
    }
    // In front of the navigator's own callback, which it registered behind
    // this one and to which every event goes on unchanged.
    static u32 OnEngineEvent(void* self, u64 event, void* data) {
        auto* rig = static_cast<VrmNavRig*>(self);
        if (data) {
            const vrplay::EventNames names = vrplay::NamesOf(event, data);
            const u32 pts = event == PE_EVENT_PTS ? names.value : 0;
            std::lock_guard lock(rig->m_);
            rig->engineEvents_.push_back({event, names.input, names.context, pts});
        }
        // Between two navigators nobody listens.
        return rig->started_ ? pbmHandlePeEvent(rig->pe_, event, data) : 0;
    }

    LOADER_HANDLE drive_ = nullptr;
    TempRoot root_{"vrm_nav", "root"};
    std::optional<vrplay::Engine> engine_;
    std::atomic<bool> started_{false};
    mutable std::mutex m_;
    std::vector<HostEvent> host_;
    std::vector<EngineEvent> engineEvents_;
};

}  // namespace vrmnav

// Playback control playing BD-ROM playlists end to end, as the BD-ROM
// navigator sets it up: a generated tree in the virtual drive, the playlist
// and clip-information databases, the disc reader identified as a BD-ROM
// reader with its four streams, the presentation engine with its output
// configuration and the BD-ROM consumers on four inputs fed by those
// streams, the stand-in decoders, and the playback-control engine on top.
// What the engine reports (playback-control events, host status events and
// the presentation engine's own events) is kept in order.
//
//   class MyTest : public pbcplay::PlaylistTest {};
//   TEST_F(MyTest, Plays) {
//       ASSERT_EQ(PlayCtrlPlayPLPlayItem(1, 0), 0);
//       ASSERT_TRUE(WaitForEvent(PLAYCTRL_EVENT_PLAYLIST_COMPLETE));
//   }
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "bdmv/clpinfodb/clpinfodb.h"
#include "core/bdrom/mvplaylistdb/mvplaylistdb.h"
#include "core/bdrom/playctrl/api/playctrl.h"
#include "core/bdrom/playctrl/api/playctrl_events.h"
#include "core/bdrom/playctrl/api/playctrl_settings.h"
#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "decoder/standin_decode.h"
#include "dr/dr_base/dr.h"
#include "drive/drive_control.h"
#include "drive/loader.h"
#include "engine_calls_log.h"
#include "os/os.h"
#include "pe/pe_app/pe_events.h"
#include "pe/pe_consumer/cPEConsumer.h"
#include "recorders/log_capture.h"
#include "recorders/os_leak_check.h"
#include "rigs/bdrom_player.h"
#include "rigs/pe_play_harness.h"
#include "rigs/virtual_loader.h"
#include "runtime/temp_root.h"
#include "runtime/wait_until.h"
#include "unit/dr/dr_base/reader/dr_test_support.h"
#include "usrapi/usrapi.h"
#include "util/timing_profiling.h"

namespace pbcplay {

namespace sd = standin::decode;

inline std::string TreePath(const std::string& name) {
    return std::string(METANAV_FIXTURES_DIR) + "/bdmv/" + name;
}

// One report of the engine, in the order of all of them.
struct Report {
    enum Source { PlayCtrl, Status, Pe } source;
    u64 code;
    u32 value;  // the u32 the data points at (playback-control events), p1 (status events)
    u32 item;   // PE begin and end of stream: the context's play item (65535 for a sub path)
    u32 input;  // PE begin and end of stream: the input
    u64 at;     // OS ticks
};

class Reports {
public:
    // The events whose data is one byte: the application type, the offset
    // sequence id, the output mode and the base-view flag.
    static bool ByteEvent(u32 event) {
        return event == PLAYCTRL_EVENT_APPLICATION_TYPE || event == PLAYCTRL_EVENT_OFFSET_ID_CHANGE ||
               event == PLAYCTRL_EVENT_OUTPUT_MODE_CHANGE || event == PLAYCTRL_EVENT_PLAYLIST_3D_INFO;
    }
    static void OnPlayCtrl(void* self, u32 event, void* data) {
        u32 value = 0;
        if (data && ByteEvent(event))
            value = *static_cast<const u8*>(data);
        else if (data && event != PLAYCTRL_EVENT_PROCESS_BOBJ)
            std::memcpy(&value, data, sizeof value);
        static_cast<Reports*>(self)->Add({Report::PlayCtrl, event, value, 0, 0, OS_GetTicks64()});
    }
    static i32 OnStatus(ZEBU_STATUS_EVENT* event, void* self) {
        static_cast<Reports*>(self)->Add(
            {Report::Status, event->type, static_cast<u32>(event->p1), 0, 0, OS_GetTicks64()});
        return 0;
    }
    static u32 OnPe(void* self, u64 event, void* data) {
        Report r{Report::Pe, event, 0, 0, 0, OS_GetTicks64()};
        const void* context = nullptr;
        if (event == PE_EVENT_BEG_OF_STREAM && data) {
            const auto* record = static_cast<const tagPE_CONSUMER_EVENT_BOS*>(data);
            context = record->context;
            r.input = record->input;
        } else if ((event == PE_EVENT_END_OF_STREAM || event == PE_EVENT_ASYNC_PREFILL) && data) {
            const auto* record = static_cast<const tagPE_CONSUMER_EVENT_STREAM*>(data);
            context = record->context;
            r.input = record->input;
        }
        const auto* stream = static_cast<const tagPBC_STREAM_CONTEXT*>(context);
        r.item = stream && stream->subPath == 0 ? stream->playItem : kPbcNoPlayItem;
        static_cast<Reports*>(self)->Add(r);
        return 0;
    }

    static void TapPe(void* self, u64 event, void* data) { (void)OnPe(self, event, data); }

    std::vector<Report> All() const {
        std::lock_guard hold(m_);
        return all_;
    }
    std::vector<Report> Of(Report::Source source, u64 code) const {
        std::vector<Report> out;
        for (const Report& r : All())
            if (r.source == source && r.code == code) out.push_back(r);
        return out;
    }
    // The playback-control event codes in order.
    std::vector<u32> PlayCtrlCodes() const {
        std::vector<u32> out;
        for (const Report& r : All())
            if (r.source == Report::PlayCtrl) out.push_back(static_cast<u32>(r.code));
        return out;
    }
    void Clear() {
        std::lock_guard hold(m_);
        all_.clear();
    }
    // Every report on its own line, for a failure's message.
    std::string Text() const {
        std::string out;
        for (const Report& r : All()) {
            char line[96];
            static const char* const kSources[] = {"playctrl", "status", "pe"};
            std::snprintf(line, sizeof line, "%llu %s 0x%llx value %u item %u input %u\n",
                          static_cast<unsigned long long>(r.at), kSources[r.source],
                          static_cast<unsigned long long>(r.code), r.value, r.item, r.input);
            out += line;
        }
        return out;
    }

private:
    void Add(const Report& r) {
        std::lock_guard hold(m_);
        all_.push_back(r);
    }
    mutable std::mutex m_;
    std::vector<Report> all_;
};

class PlaylistTest : public ::testing::Test {
protected:
    virtual std::string Tree() const { return TreePath("bdrom_play"); }
    sd::Pacing pacing_ = sd::Pacing::Paced;
    // False: the test creates playback control itself, after SetUp.
    bool createPlayCtrl_ = true;

    void SetUp() override {
        ASSERT_TRUE(sd::ResetForTests());
        sd::SetPacing(pacing_);
        (void)cTimingProfiling::Instance();
        leaks_.emplace();
        DriveReset();
        DriveSetTimings(10, 10, 10);
        ASSERT_TRUE(std::filesystem::is_directory(Tree())) << Tree() << " (made by the fixtures target)";
        ASSERT_EQ(DriveInsertDisc(Tree().c_str()), DRIVE_OK) << Tree();
        ASSERT_NO_FATAL_FAILURE(drtest::StartLoader(drive_));
        // The rig's engine listener hears nothing itself (mask 0): playback
        // control's callback, registered after it, gets every event, and the
        // rig reads them on their way in (engine_calls_log.h).
        SetPeEventTap(&Reports::TapPe, &reports_);
        ASSERT_EQ(player_.Start(drive_, {.engine = &Reports::OnPe,
                                         .engineContext = &reports_,
                                         .engineMask = 0,
                                         .status = &Reports::OnStatus,
                                         .statusContext = &reports_,
                                         .playCtrl = &Reports::OnPlayCtrl,
                                         .playCtrlContext = &reports_,
                                         .createPlayCtrl = createPlayCtrl_}),
                  "");
        pe_ = player_.pe();
        dr_ = player_.dr();
    }

    void TearDown() override {
        SetPeEventTap(nullptr, nullptr);
        EXPECT_EQ(player_.Stop(), 0);
        drtest::StopLoader(drive_);
        sd::ResetForTests();
        if (leaks_) leaks_->expectNothingLeft();
    }

    bool WaitForPlayCtrl(u32 code, size_t count = 1, u32 msec = 60000) {
        return WaitUntil([&] { return reports_.Of(Report::PlayCtrl, code).size() >= count; }, msec);
    }
    // Where the data stands: the reader's streams, the inputs and the decoders.
    std::string PathText() {
        std::string out;
        for (u32 s = 0; s < 4; ++s) {
            uintptr_t busy = 0, queues = 0;
            (void)DRGetStatus(dr_, static_cast<_tagDR_STREAM>(s), DR_STAT_BUSY, &busy);
            (void)DRGetStatus(dr_, static_cast<_tagDR_STREAM>(s), DR_STAT_QUEUES, &queues);
            out += "stream " + std::to_string(s) + ": reader busy " + std::to_string(busy) + " queues " +
                   std::to_string(queues) + ", input holds " +
                   std::to_string(OS_MsgQNumMsgs(player_.input(s)->fullList_)) + "\n";
        }
        out += "decoder 1 played " + std::to_string(sd::Playback(1).bytes) + " bytes, state " +
               std::to_string(play::State(pe_)) + "\n";
        return out;
    }
    // The play items whose main-path data began presenting, in order.
    std::vector<u32> ItemsBegun() const {
        std::vector<u32> items;
        for (const Report& r : reports_.Of(Report::Pe, PE_EVENT_BEG_OF_STREAM))
            if (r.input == 0) items.push_back(r.item);
        return items;
    }
    // What a failed wait shows.
    std::string Story() { return reports_.Text() + PathText() + log_.text(); }
    static u32 Psr(u32 n) {
        u32 value = 0xDEADBEEF;
        EXPECT_EQ(PbcRegGetPSR(n, &value), 0) << "PSR " << n;
        return value;
    }

    std::optional<OsLeakCheck> leaks_;
    LogCapture log_;
    TempRoot root_{"pbc_playlist", "root"};
    LOADER_HANDLE drive_ = nullptr;
    bdromplayer::Player player_;
    void* pe_ = nullptr;
    void* dr_ = nullptr;
    Reports reports_;
};

}  // namespace pbcplay

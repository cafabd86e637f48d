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

#include "core/bdrom/clpinfodb/clpinfodb.h"
#include "core/bdrom/mvplaylistdb/mvplaylistdb.h"
#include "core/bdrom/playctrl/pbc_registers.h"
#include "core/bdrom/playctrl/playctrl.h"
#include "core/bdrom/playctrl/playctrl_events.h"
#include "core/bdrom/playctrl/playctrl_settings.h"
#include "core/metanav/timing_profiling.h"
#include "decoder/standin_decode.h"
#include "dr/dr_base/dr.h"
#include "drive/drive_control.h"
#include "drive/loader.h"
#include "engine_calls_log.h"
#include "os/os.h"
#include "pe/pe_app/pe_events.h"
#include "pe/pe_consumer/cPEConsumer.h"
#include "support/log_capture.h"
#include "support/os_leak_check.h"
#include "support/pe_play_harness.h"
#include "support/temp_root.h"
#include "support/virtual_loader.h"
#include "support/wait_until.h"
#include "unit/dr/dr_test_support.h"
#include "usrapi/usrapi.h"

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

inline constexpr std::array<i32, 4> kInputDepths{135, 135, 8, 8};

class PlaylistTest : public ::testing::Test {
protected:
    virtual std::string Tree() const { return TreePath("bdrom_play"); }
    sd::Pacing pacing_ = sd::Pacing::Paced;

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
        ASSERT_EQ(MPLSCreate(), 0);
        databases_ = true;
        ASSERT_EQ(ClpInfoMgrCreate(), 0);

        engine_.emplace(PE_ISTREAMCTRL_STREAM_TYPE_BDROM, nullptr);
        engine_->withConfiguration = true;
        // The rig's listener hears nothing itself: playback control's
        // callback, registered after it, gets every event, and the rig reads
        // them on their way in (engine_calls_log.h).
        ASSERT_TRUE(engine_->Create(&Reports::OnPe, &reports_, 0));
        SetPeEventTap(&Reports::TapPe, &reports_);
        pe_ = engine_->pe_;
        for (u32 s = 0; s < 4; ++s) inputs_[s].emplace(kInputDepths[s], "bdrom input");

        ASSERT_EQ(DRCreate(&dr_), 0);
        ASSERT_EQ(DRAttach(dr_, drive_), 0);
        ASSERT_EQ(DRIdentifyType(dr_, DR_DISK_TYPE_BDROM), 0);
        for (u32 s = 0; s < 4; ++s)
            ASSERT_EQ(DRAttachStream(dr_, inputs_[s]->get(), static_cast<_tagDR_STREAM>(s)), 0);
        ASSERT_EQ(PEiStreamCtrlConfigure(pe_, PE_ISTREAMCTRL_STREAM_TYPE_BDROM, 1), 0);
        // HDMV graphics: presentation graphics, text subtitles and interactive graphics.
        ASSERT_EQ(PEiStreamCtrlSetGraphicsMode(pe_, 1), 0);
        for (u32 s = 0; s < 4; ++s)
            ASSERT_EQ(PEiStreamCtrlAttachInputStream(pe_, inputs_[s]->get(),
                                                     static_cast<_tagPE_ISTREAMCTRL_INPUT>(s)),
                      0);
        ASSERT_EQ(UsrInitialize(), 0);
        usr_ = true;
        ASSERT_EQ(UsrRegisterCallback(&Reports::OnStatus, &reports_), 0);
        ASSERT_EQ(PlayCtrlCreate(dr_, pe_, &Reports::OnPlayCtrl, &reports_), 0);
        created_ = true;
        // The capability registers as BD-ROM navigation writes them for a
        // profile 2 player (version 2.0) with HD and 50 Hz secondary video.
        ASSERT_EQ(PbcRegSetPSR(31, 0x00030200), 0);
        ASSERT_EQ(PbcRegSetPSR(29, 0x3), 0);
    }

    void TearDown() override {
        SetPeEventTap(nullptr, nullptr);
        if (created_) {
            (void)PlayCtrlStop();
            EXPECT_EQ(PlayCtrlDelete(), 0);
        }
        if (usr_) {
            (void)UsrRemoveCallback(&Reports::OnStatus);
            EXPECT_EQ(UsrUninitialize(), 0);
        }
        if (dr_) (void)DRStop(dr_);
        if (pe_ && play::State(pe_) > 0) {
            if (play::State(pe_) == 3) (void)PEiStreamCtrlStop(pe_, 0);
            EXPECT_EQ(PEiStreamCtrlReset(pe_), 0);
        }
        if (dr_) {
            for (int s : {3, 2, 1, 0}) (void)DRDetachStream(dr_, static_cast<_tagDR_STREAM>(s));
            EXPECT_EQ(DRDelete(dr_), 0);
            dr_ = nullptr;
        }
        if (engine_) {
            engine_->Destroy();
            engine_.reset();
        }
        for (auto& s : inputs_) s.reset();
        if (databases_) {
            EXPECT_EQ(ClpInfoMgrDelete(), 0);
            EXPECT_EQ(MPLSDelete(), 0);
        }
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
                   std::to_string(OS_MsgQNumMsgs(inputs_[s]->get()->fullList_)) + "\n";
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
    bool databases_ = false;
    bool created_ = false;
    bool usr_ = false;
    std::optional<play::Engine> engine_;
    std::array<std::optional<drtest::Stream>, 4> inputs_;
    void* pe_ = nullptr;
    void* dr_ = nullptr;
    Reports reports_;
};

}  // namespace pbcplay

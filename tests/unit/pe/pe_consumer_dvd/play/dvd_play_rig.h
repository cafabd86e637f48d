// A DVD-Video title played as the DVD navigator will play it, for the
// end-to-end tests: the engine as the engine core builds it (the factory's
// own DVD consumer), the disc reader on the virtual drive with the DVD
// prefetcher on stream 0 feeding the engine's input, and a listener standing
// in for the navigator that keeps a copy of every NAV pack, the ends of
// stream and, when asked, answers a pack with an ESTD. The listener runs on
// the consumer's tasks and never calls stream control; the test's own task
// makes every call.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "decoder/standin_decode.h"
#include "dr/dr_base/dr.h"
#include "drive/drive_control.h"
#include "drive/loader.h"
#include "fixtures/dvd_ifo.h"
#include "fixtures/media_files.h"
#include "oracles/dr_dvd_nav_oracle.h"
#include "os/os.h"
#include "recorders/os_leak_check.h"
#include "rigs/pe_play_harness.h"
#include "rigs/virtual_loader.h"
#include "runtime/temp_root.h"
#include "runtime/wait_until.h"
#include "util/timing_profiling.h"

namespace dvdplay {

namespace sd = standin::decode;

inline constexpr u32 kSectorBytes = 2048;
// A NAV pack's PCI packet starts behind the pack and system headers; its DSI
// packet behind the PCI packet. The event points at both start codes.
inline constexpr u32 kPciAt = 38;
inline constexpr u32 kPciPartBytes = 986;
inline constexpr u32 kDsiPartBytes = kSectorBytes - kPciAt - kPciPartBytes;
inline constexpr _tagPE_ISTREAMCTRL_STREAM_TYPE kDvd = PE_ISTREAMCTRL_STREAM_TYPE_DVD;

inline std::string Fixture(const std::string& name) { return std::string(METANAV_FIXTURES_DIR) + "/" + name; }

// A NAV pack as the navigator got it, with when (OS ticks, 64 bit).
struct NavPack {
    std::vector<u8> pci;  // from the PCI packet's start code, kPciPartBytes
    std::vector<u8> dsi;  // from the DSI packet's start code to the end of the pack
    u32 reserved = 0;
    u32 input = 0;
    u64 at = 0;
    u64 playbackBytes = 0;  // what the main playback had read when the pack came

    // The pack as a sector again (zeroed pack and system headers), for
    // libdvdread's reading.
    std::vector<u8> AsSector() const {
        std::vector<u8> sector(kSectorBytes, 0);
        std::memcpy(sector.data() + kPciAt, pci.data(), pci.size());
        std::memcpy(sector.data() + kPciAt + kPciPartBytes, dsi.data(), dsi.size());
        return sector;
    }
    u32 vobuStart() const { return dvdtest::ReadNav(AsSector()).pci.pci_gi.vobu_s_ptm; }
    u32 scr() const { return dvdtest::ReadNav(AsSector()).dsi.dsi_gi.nv_pck_scr; }
};

// What the engine told the stand-in navigator, in order.
class NavListener {
public:
    struct Heard {
        u64 event;
        u64 at;
        uintptr_t context;  // of an end of stream
    };

    static u32 OnEvent(void* self, u64 event, void* data) {
        return static_cast<NavListener*>(self)->On(event, data);
    }

    // The context of the end of stream after which the navigator asks for
    // the post-clip record (the title's last cell).
    std::atomic<uintptr_t> postClipContext{0};
    // The pack whose VOBU_S_PTM this is is answered 0x10 (ESTD after it).
    std::atomic<u32> estdAfter{0};

    std::vector<NavPack> Packs() const {
        std::lock_guard hold(m_);
        return packs_;
    }
    std::vector<Heard> All() const {
        std::lock_guard hold(m_);
        return heard_;
    }
    u32 Count(u64 event) const {
        std::lock_guard hold(m_);
        u32 n = 0;
        for (const Heard& h : heard_) n += h.event == event;
        return n;
    }
    void Clear() {
        std::lock_guard hold(m_);
        heard_.clear();
        packs_.clear();
    }

private:
    u32 On(u64 event, void* data) {
        const u64 now = OS_GetTicks64();
        const u64 playbackBytes = event == PE_EVENT_NAV_PACK ? sd::Playback(1).bytes : 0;
        std::lock_guard hold(m_);
        Heard heard{event, now, 0};
        u32 answer = 0;
        if (event == PE_EVENT_NAV_PACK && data) {
            const auto* record = static_cast<const tagPE_CONSUMER_EVENT_NAV_PACK*>(data);
            NavPack pack;
            pack.pci.assign(record->pci, record->pci + kPciPartBytes);
            pack.dsi.assign(record->dsi, record->dsi + kDsiPartBytes);
            pack.reserved = record->reserved;
            pack.input = record->input;
            pack.at = now;
            pack.playbackBytes = playbackBytes;
            if (estdAfter.load() != 0 && pack.vobuStart() == estdAfter.load()) answer = 0x10;
            packs_.push_back(std::move(pack));
        } else if (event == PE_EVENT_END_OF_STREAM && data) {
            heard.context =
                reinterpret_cast<uintptr_t>(static_cast<const tagPE_CONSUMER_EVENT_STREAM*>(data)->context);
            if (heard.context != 0 && heard.context == postClipContext.load())
                answer = PE_STREAM_SEND_POSTCLIP;
        }
        heard_.push_back(heard);
        return answer;
    }

    mutable std::mutex m_;
    std::vector<Heard> heard_;
    std::vector<NavPack> packs_;
};

// A cell of a title as libdvdread reads the disc, with its NAV packs.
struct TitleCell {
    dvdifo::Cell cell;
    std::vector<u32> navPacks;  // sectors of the address map inside the cell
};
struct Title {
    std::vector<TitleCell> cells;
    u32 sectors() const {
        u32 n = 0;
        for (const TitleCell& c : cells) n += c.cell.last - c.cell.first + 1;
        return n;
    }
};

// Every title of the disc, in title-set and program-chain order.
inline std::vector<Title> Titles(const std::string& disc) {
    std::vector<Title> out;
    for (const dvdifo::TitleSet& set : dvdifo::ReadTitleSets(disc))
        for (const dvdifo::Pgc& pgc : set.titlePgcs) {
            Title title;
            for (const dvdifo::Cell& c : pgc.cells) {
                TitleCell cell{c, {}};
                for (u32 start : set.vobuStarts)
                    if (start >= c.first && start <= c.last) cell.navPacks.push_back(start);
                title.cells.push_back(cell);
            }
            out.push_back(title);
        }
    return out;
}

// Sectors of the image as the disc holds them.
inline std::vector<u8> Sectors(const std::string& image, u32 first, u32 last) {
    std::ifstream in(image, std::ios::binary);
    std::vector<u8> bytes(static_cast<size_t>(last - first + 1) * kSectorBytes, 0);
    in.seekg(static_cast<std::streamoff>(first) * kSectorBytes);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

// The title's cells cut out of the image into one file of the scratch
// folder, for ffprobe.
inline std::string TitleFile(const std::string& image, const Title& title, const std::string& name) {
    const std::string path = media::Scratch().path() + "/" + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (const TitleCell& c : title.cells) {
        const std::vector<u8> bytes = Sectors(image, c.cell.first, c.cell.last);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    return path;
}

// The clip record the prefetcher makes of a cell's first NAV pack (45 kHz).
struct ClipTimes {
    u32 start;
    u32 stop;
};
inline ClipTimes CellTimes(const std::string& image, const TitleCell& cell, bool lastOfTitle) {
    const dvdtest::NavOracle nav = dvdtest::ReadNav(Sectors(image, cell.cell.first, cell.cell.first));
    const u32 start = std::min(nav.dsi.dsi_gi.nv_pck_scr / 2, nav.pci.pci_gi.vobu_s_ptm / 2);
    const u32 videoEnd = nav.dsi.sml_pbi.vob_v_e_e_ptm / 2;
    return {start, lastOfTitle && videoEnd >= start ? videoEnd : 0xFFFFFFFFu};
}

// The engine, the disc reader and the drive with `Disc()` in it; the DVD
// consumer configured, attached, its streams selected and running. Every
// test ends with nothing of the OS layer left and every payload back.
class DvdPlayTest : public ::testing::Test {
protected:
    sd::Pacing pacing_ = sd::Pacing::Free;
    bool withConfiguration_ = false;  // the engine's output configuration as well
    virtual std::string Disc() { return Fixture("dvd.iso"); }

    void SetUp() override {
        ASSERT_TRUE(sd::ResetForTests());
        sd::SetPacing(pacing_);
        // The first presentation start that reaches the output configuration
        // makes the process's timing profile, which outlives every engine.
        (void)cTimingProfiling::Instance();
        leaks_.emplace();
        DriveReset();
        DriveSetTimings(10, 10, 10);
        ASSERT_EQ(DriveInsertDisc(Disc().c_str()), DRIVE_OK) << Disc();
        ASSERT_NO_FATAL_FAILURE(drtest::StartLoader(drive_));

        engine_.emplace(kDvd, nullptr);
        engine_->withConfiguration = withConfiguration_;
        ASSERT_TRUE(engine_->Create(&NavListener::OnEvent, &listener_));
        ASSERT_TRUE(engine_->MakeInput(8));
        pe_ = engine_->pe_;

        ASSERT_EQ(DRCreate(&dr_), 0);
        ASSERT_EQ(DRAttachEventHandler(dr_, &DvdPlayTest::OnReaderEvent, this), 0);
        ASSERT_EQ(DRAttach(dr_, drive_), 0);
        ASSERT_EQ(DRIdentifyType(dr_, DR_DISK_TYPE_DVD), 0);
        ASSERT_EQ(DRAttachStream(dr_, engine_->input_, DR_STREAM_0), 0);
        ASSERT_EQ(DRQueueControl(dr_, DR_STREAM_0, DR_QUEUE_ENABLE), 0);

        ASSERT_EQ(PEiStreamCtrlConfigure(pe_, kDvd, 1), 0);
        ASSERT_EQ(PEiStreamCtrlSetGraphicsMode(pe_, 0), 0);
        ASSERT_EQ(PEiStreamCtrlAttachInputStream(pe_, engine_->input_, PE_ISTREAMCTRL_INPUT_MAIN), 0);
        _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES video{};
        PEiStreamCtrlGetDefaultVideoAttributes(pe_, &video);
        _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES audio{};
        PEiStreamCtrlGetDefaultAudioAttributes(pe_, &audio);
        ASSERT_EQ(PEiStreamCtrlDemuxAddVideoPS(pe_, 0xE0, 0, PE_ISTREAMCTRL_INPUT_MAIN, 0, 0, 0, &video), 0);
        ASSERT_EQ(PEiStreamCtrlDemuxAddAudioPS(pe_, 0xBD, 0x80, PE_ISTREAMCTRL_INPUT_MAIN, 5, &audio, 0, 0),
                  0);
        ASSERT_EQ(PEiStreamCtrlDemuxAddSubpicPS(pe_, 0xBD, 0x20), 0);
        ASSERT_EQ(PEiStreamCtrlRun(pe_), 0);
        ASSERT_TRUE(WaitUntil([&] { return play::State(pe_) == 3; })) << "the engine does not run";
    }

    void TearDown() override {
        if (dr_) (void)DRStop(dr_);
        if (pe_ && play::State(pe_) > 0) {
            if (play::State(pe_) == 3) {
                EXPECT_EQ(PEiStreamCtrlStop(pe_, 0), 0);
            }
            EXPECT_EQ(PEiStreamCtrlReset(pe_), 0);
        }
        if (dr_) {
            (void)DRDetachStream(dr_, DR_STREAM_0);
            EXPECT_EQ(DRDelete(dr_), 0);
            dr_ = nullptr;
        }
        if (engine_) {
            engine_->DropInput();
            engine_->Destroy();
            engine_.reset();
        }
        drtest::StopLoader(drive_);
        sd::ResetForTests();
        if (leaks_) leaks_->expectNothingLeft();
    }

    i32 Play(const TitleCell& cell, u32 mode, bool lastOfTitle, uintptr_t context) {
        _tagDR_PARAMS_DVD dvd{};
        dvd.kind = 2;
        dvd.mode = mode;
        dvd.firstSector = cell.cell.first;
        dvd.lastSector = cell.cell.last;
        dvd.trickSector = cell.cell.lastVobuStart;
        dvd.lastCellFlag = lastOfTitle ? 1 : 0;
        return DRPlay(dr_, &dvd, reinterpret_cast<void*>(context));
    }

    // One command per cell (context of cell i: i + 1), as the navigator's
    // cell walk gives them: queued ahead, the next as soon as the reader took
    // the previous one, so that the data run on seamlessly; or, with
    // `queueAhead` false, the next once the navigator heard the end of the
    // previous one. The navigator asks for the post-clip record at the
    // title's end.
    void PlayTitle(const Title& title, bool queueAhead = true, u32 msecPerCell = 60000) {
        const u32 ends = listener_.Count(PE_EVENT_END_OF_STREAM);
        const u32 taken = commandsTaken_.load();
        const size_t n = title.cells.size();
        listener_.postClipContext = n;
        for (size_t i = 0; i < n; ++i) {
            ASSERT_EQ(Play(title.cells[i], i == 0 ? 0 : 1, i + 1 == n, i + 1), 0);
            if (queueAhead) {
                ASSERT_TRUE(WaitUntil([&] { return commandsTaken_.load() > taken + i; }, msecPerCell))
                    << "the reader did not take cell " << i + 1;
            } else {
                ASSERT_TRUE(WaitUntil([&] { return listener_.Count(PE_EVENT_END_OF_STREAM) > ends + i; },
                                      msecPerCell))
                    << "no end of stream for cell " << i + 1;
            }
        }
        ASSERT_TRUE(WaitUntil([&] { return listener_.Count(PE_EVENT_END_OF_STREAM) >= ends + n; },
                              msecPerCell * static_cast<u32>(n)))
            << "the title did not end";
    }

    static u32 OnReaderEvent(void* self, _tagDR_EVENT_CODE code, void*) {
        if (code == DR_EVENT_COMMAND_TAKEN) ++static_cast<DvdPlayTest*>(self)->commandsTaken_;
        return 0;
    }

    bool PoolFull() const { return globalPayloadManager && globalPayloadManager->GetPayloadStatus() == 0; }

    std::optional<OsLeakCheck> leaks_;
    TempRoot root_{"pe_dvd_play", "root"};
    LOADER_HANDLE drive_ = nullptr;
    std::optional<play::Engine> engine_;
    void* pe_ = nullptr;
    void* dr_ = nullptr;
    NavListener listener_;
    std::atomic<u32> commandsTaken_{0};
};

}  // namespace dvdplay

// The audio CD navigator with the table of contents of a disc in the virtual
// drive (cdda.cue unless a test serves its own), its queue made but no task:
// a test posts through the host commands and the event handler and reads
// what they queued, or hands messages to the task's handling itself, and
// compares the reader, engine and host calls recorded by nav_calls.h.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/cdda/cdda_app_internal.h"
#include "core/cdda/cdda_app_nav.h"
#include "drive/drive_control.h"
#include "drive/loader.h"
#include "recorders/log_capture.h"
#include "doubles/nav_calls.h"
#include "os/os.h"
#include "pe/pe_app/pe_events.h"
#include "runtime/temp_root.h"
#include "unit/core/cdda/toc/toc_rig.h"

namespace cdda_nav_test {

using Lines = std::vector<std::string>;

// cdda.cue: track 1 sectors 0-299, track 2 300-449, track 3 450-749.
inline constexpr u32 kTrack2 = 300;
inline constexpr u32 kTrack3 = 450;
inline constexpr u32 kLeadOut = 750;

inline tagCDDAAPPMESSAGE Msg(u8 command, u8 track = 0, i16 speed = 0, u8 queued = 0) {
    tagCDDAAPPMESSAGE m{};
    m.command = command;
    m.track = track;
    m.speed = speed;
    m.queued = queued;
    return m;
}

// A message as a line: command, track, speed, queued, keep-A-B, stop-first.
inline std::string Text(const tagCDDAAPPMESSAGE& m) {
    return std::to_string(m.command) + " " + std::to_string(m.track) + " " + std::to_string(m.speed) + " " +
           std::to_string(m.queued) + " " + std::to_string(m.keepAB) + " " + std::to_string(m.stopFirst);
}

inline void ResetRecord() {
    tagCDDAAPPCONTROL& c = CddaAppControl;
    c.taskRunning = 0;
    c.taskId = 0;
    c.queue = 0;
    c.playState = CDDA_STATE_NOT_STARTED;
    c.repeatMode = CDDA_REPEAT_OFF;
    c.randomFlag = 0;
    c.abState = 0;
    c.speed = 1;
    c.currentTrack = 0;
    c.trackStart = 0;
    c.trackEnd = 0;
    c.ulCurrentPETime = 0;
    c.ulRepeatATime = 0;
    c.repeatBTime = 0;
    c.drive = nullptr;
    c.reader = nullptr;
    c.engine = nullptr;
    c.aTrack = 0;
    c.mutex = 0;
    c.lastPositionTrack = 0;
    c.shufflePosition = 0;
    c.shuffleCount = 0;
    std::memset(&c.toc, 0, sizeof c.toc);
    std::memset(&c.cdText, 0, sizeof c.cdText);
}

// The virtual drive started with cdda.cue inserted, the record cleared and
// the navigator's calls recorded.
class DriveTest : public ::testing::Test {
protected:
    void SetUp() override {
        DriveReset();
        DriveSetTimings(0, 0, 0);
        drive_ = LoaderCreate(LOADER_BUS_TYPE_DEFAULT, 0);
        ASSERT_NE(drive_, nullptr);
        ASSERT_EQ(LoaderStart(drive_), LOADER_SUCCESS);
        ResetRecord();
        ASSERT_EQ(DriveInsertDisc(cdda_toc_test::Fixture("cdda.cue").c_str()), DRIVE_OK);
        navcd::Record();
    }
    void TearDown() override {
        navcd::StopRecording();
        ResetRecord();
        if (drive_) LoaderDestroy(drive_);
        DriveReset();
    }

    // The disc mounts below a root of the test's own, never the machine's /mnt/cdrom.
    TempRoot root_{"cdda_nav", "root"};
    LOADER_HANDLE drive_ = nullptr;
};

class NavTest : public DriveTest {
protected:
    void SetUp() override {
        DriveTest::SetUp();
        LoadToc();
        tagCDDAAPPCONTROL& c = CddaAppControl;
        c.reader = navcd::Reader();
        c.engine = navcd::Engine();
        c.queue = OS_MsgQCreate(2, sizeof(tagCDDAAPPMESSAGE), 0);
        c.mutex = OS_SemBCreate(0, 1);
        navcd::Record();
    }
    void TearDown() override {
        navcd::StopRecording();
        cddaShuffleSetTestSeed(nullptr);
        tagCDDAAPPCONTROL& c = CddaAppControl;
        if (c.queue) OS_MsgQDelete(c.queue);
        if (c.mutex) OS_SemDelete(c.mutex);
        DriveTest::TearDown();
    }
    // The record's TOC from the drive, as the start reads it; current track the first.
    void LoadToc() {
        CddaAppControl.drive = drive_;
        std::memset(&CddaAppControl.toc, 0, sizeof CddaAppControl.toc);
        ASSERT_EQ(cddaRetrieveCddaTOC(), 0);
        ASSERT_EQ(cddaParseCddaTOC(), 0);
        CddaAppControl.currentTrack = CddaAppControl.toc.firstTrack;
        cddaLoadTrackSectors();
    }
    // A served one-session audio TOC of tracks first..last, 2 s each.
    void ServeTracks(u8 first, u8 last) {
        const auto r = cdda_toc_test::TocResponse(cdda_toc_test::AudioSession(first, last));
        ASSERT_EQ(DriveSetTocResponse(LOADER_TOC_FORMAT_FULL, r.data(), u32(r.size())), DRIVE_OK);
        LoadToc();
    }
    // Playing track `track` at `position` (0: its start not yet reported).
    static void Playing(u8 track, u32 position = 0, u32 state = CDDA_STATE_PLAYING) {
        CddaAppControl.currentTrack = track;
        cddaLoadTrackSectors();
        CddaAppControl.ulCurrentPETime = position;
        CddaAppControl.lastPositionTrack = track;
        CddaAppControl.playState = state;
    }
    // What the queue holds, oldest first, taken out.
    static Lines Queued() {
        Lines out;
        tagCDDAAPPMESSAGE m{};
        while (OS_MsgQReceive(CddaAppControl.queue, &m, sizeof m, OS_NO_WAIT) == 0) out.push_back(Text(m));
        return out;
    }
    static void Run(const tagCDDAAPPMESSAGE& m) { cddaRunMessage(m); }
    static Lines Events() {
        Lines out;
        for (const auto& l : navcd::Lines())
            if (l.rfind("event ", 0) == 0 || l.rfind("prohibited ", 0) == 0) out.push_back(l);
        return out;
    }
};

}  // namespace cdda_nav_test

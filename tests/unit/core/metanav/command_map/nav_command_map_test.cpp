// The host's commands against the four disc navigators at once: for each
// format a command it takes, one it has no row for and an argument outside
// its rule, with what the handler answers, what it queues for the
// navigator's task and which prohibited-operation event the host hears.
// Every navigator's queue is made but no task reads it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/bdrom/bdromapp/bdromapp.h"
#include "core/bdrom/bdromapp/bdromapp_internal.h"
#include "core/bdrom/modmgr/manager/modmgr.h"
#include "core/cdda/cdda_app.h"
#include "core/cdda/cdda_app_internal.h"
#include "core/dvd/app/dvd_app.h"
#include "core/dvd/task/nav_task.h"
#include "core/vcd/app/vcd_app.h"
#include "os/os.h"
#include "rigs/modmgr_handle_fixture.h"
#include "unit/core/bdrom/bdromapp/cmd/status_events.h"

namespace {

using Lines = std::vector<std::string>;

enum class Format { DVD, BD, CD, VCD };

std::string Words(uintptr_t a, uintptr_t b) { return std::to_string(a) + " " + std::to_string(b); }

// The four navigators' queues as their initialisation makes them, and the
// state their command handlers read: an audio CD of three tracks playing
// the second, a Video CD at normal speed, a BD-ROM title running.
class CommandMaps : public ::testing::Test {
protected:
    void SetUp() override {
        queue_nav = OS_MsgQCreate(kNavQueueDepth, sizeof(tagNAV_MSG), 0);
        ASSERT_NE(queue_nav.load(), 0u);

        tagCDDAAPPCONTROL& c = CddaAppControl;
        c.queue = OS_MsgQCreate(4, sizeof(tagCDDAAPPMESSAGE), 0);
        ASSERT_NE(c.queue.load(), 0u);
        c.toc.firstTrack = 1;
        c.toc.lastTrack = 3;
        c.currentTrack = 2;

        vcd::queue_vcd = OS_MsgQCreate(vcd::kQueueDepth, sizeof(vcd::VcdMessage), 0);
        ASSERT_NE(vcd::queue_vcd.load(), 0u);
        vcd::ulPlaySpeed = 1000;

        bdromAppInitialized = 1;
        mm_->queue = OS_MsgQCreate(kModMgrQueueDepth, sizeof(tagMODMGR_MSG), 0);
        mm_->postLock = OS_SemBCreate(0, 1);
        ASSERT_NE(mm_->queue, 0u);
    }
    void TearDown() override {
        OS_MsgQDelete(queue_nav.exchange(0));
        tagCDDAAPPCONTROL& c = CddaAppControl;
        OS_MsgQDelete(c.queue.exchange(0));
        c.toc.firstTrack = 0;
        c.toc.lastTrack = 0;
        c.currentTrack = 0;
        OS_MsgQDelete(vcd::queue_vcd.exchange(0));
        bdromAppInitialized = 0;
        OS_MsgQDelete(mm_->queue);
        OS_SemDelete(mm_->postLock);
    }

    static i32 Send(Format format, u32 command, uintptr_t parameter) {
        const auto code = static_cast<ZEBU_COMMAND>(command);
        switch (format) {
            case Format::DVD:
                return DvdAppCommandHandler(code, parameter);
            case Format::BD:
                return BDROMAppCommandHandler(command, parameter);
            case Format::CD:
                return CddaAppCommandHandler(code, static_cast<u32>(parameter));
            case Format::VCD:
                return VcdAppCommandHandler(code, parameter);
        }
        return -100;
    }

    // What the format's queue holds, taken out: the message and its word
    // (DVD: id, first word; BD: user event, argument; CD: command, track,
    // speed; Video CD: key, word).
    Lines Posted(Format format) {
        Lines out;
        switch (format) {
            case Format::DVD: {
                tagNAV_MSG m{};
                while (OS_MsgQReceive(queue_nav, &m, sizeof m, OS_NO_WAIT) == 0)
                    out.push_back(Words(m.id, m.p1));
                break;
            }
            case Format::BD: {
                tagMODMGR_MSG m{};
                while (OS_MsgQReceive(mm_->queue, &m, sizeof m, OS_NO_WAIT) == 0)
                    out.push_back(Words(m.code, m.param));
                break;
            }
            case Format::CD: {
                tagCDDAAPPMESSAGE m{};
                while (OS_MsgQReceive(CddaAppControl.queue, &m, sizeof m, OS_NO_WAIT) == 0)
                    out.push_back(Words(m.command, m.track) + " " + std::to_string(m.speed));
                break;
            }
            case Format::VCD: {
                vcd::VcdMessage m{};
                while (OS_MsgQReceive(vcd::queue_vcd, &m, sizeof m, OS_NO_WAIT) == 0)
                    out.push_back(Words(m.word1, m.word2));
                break;
            }
        }
        return out;
    }

    Lines Prohibited() {
        Lines out;
        for (const ZEBU_STATUS_EVENT& e : status_.Of(USR_EVENT_PROHIBITED)) out.push_back(Words(e.p1, e.p2));
        status_.Clear();
        return out;
    }

    StatusEvents status_;
    ModMgrHandle mm_{MODMGR_TITLE_HDMV_MOVIE, MODMGR_STATE_TITLE_ACTIVE};
};

// One queued message as Posted() shows it.
std::string Cd(u32 command, u32 track, i32 speed) {
    return Words(command, track) + " " + std::to_string(speed);
}

struct Case {
    Format format;
    u32 command;
    uintptr_t parameter;
    i32 result;
    std::string posted;      // the one queued message, or empty
    std::string prohibited;  // "reason command" of the host's event, or empty
};

constexpr u32 kBeyondTheCodes = 200;
const std::string kNone;

TEST_F(CommandMaps, EachNavigatorAnswersItsRowsItsGapsAndItsRanges) {
    using namespace vcd;
    const Case cases[] = {
        // DVD: rates in three steps, A-B points apart from the other repeat
        // modes, streams counted from 1 (0 refused), nothing from random on.
        {Format::DVD, ZEBU_COMMAND_NEXT_CHAPTER, 0, 0, Words(NAV_MSG_NEXT_CHAPTER, 0), kNone},
        {Format::DVD, ZEBU_COMMAND_FWD_PLAY, 999, 0, Words(NAV_MSG_SLOW_FORWARD, 999), kNone},
        {Format::DVD, ZEBU_COMMAND_FWD_PLAY, 1000, 0, Words(NAV_MSG_PLAY, 1000), kNone},
        {Format::DVD, ZEBU_COMMAND_FWD_PLAY, 2000, 0, Words(NAV_MSG_FAST_FORWARD, 2000), kNone},
        {Format::DVD, ZEBU_COMMAND_BWD_PLAY, 1000, 0, Words(NAV_MSG_FAST_BACKWARD, 1000), kNone},
        {Format::DVD, ZEBU_COMMAND_REPEAT, 6, 0, Words(NAV_MSG_AB_REPEAT, 6), kNone},
        {Format::DVD, ZEBU_COMMAND_REPEAT, 4, 0, Words(NAV_MSG_REPEAT, 4), kNone},
        {Format::DVD, ZEBU_COMMAND_AUDIO_STREAM, 2, 0, Words(NAV_MSG_AUDIO_STREAM, 1), kNone},
        {Format::DVD, ZEBU_COMMAND_SUBTITLE_STREAM, 3, 0, Words(NAV_MSG_SUBPICTURE_STREAM, 2), kNone},
        {Format::DVD, ZEBU_COMMAND_SUBTITLE_STREAM, 0, 0, kNone, Words(3, ZEBU_COMMAND_SUBTITLE_STREAM)},
        {Format::DVD, ZEBU_COMMAND_EJECT, 0, 0, kNone, Words(3, ZEBU_COMMAND_EJECT)},
        {Format::DVD, ZEBU_COMMAND_RANDOM, 0, 0, kNone, Words(3, ZEBU_COMMAND_RANDOM)},
        {Format::DVD, kBeyondTheCodes, 0, 0, kNone, Words(3, kBeyondTheCodes)},
        // BD-ROM: the parameter goes on unchanged; the pop-up's sets its way.
        {Format::BD, ZEBU_COMMAND_NEXT_CHAPTER, 2, 0, Words(MODMGR_SKIP_TO_NEXT_POINT, 2), kNone},
        {Format::BD, ZEBU_COMMAND_COLOUR_KEY, 7, 0, Words(MODMGR_COLOUR_KEY, 7), kNone},
        {Format::BD, ZEBU_COMMAND_POPUP, 0, 0, Words(MODMGR_POPUP_OFF, 0), kNone},
        {Format::BD, ZEBU_COMMAND_POPUP, 2, 0, Words(MODMGR_POPUP_ON, 2), kNone},
        {Format::BD, ZEBU_COMMAND_NUMBER, 1, 0, kNone, Words(3, ZEBU_COMMAND_NUMBER)},
        {Format::BD, ZEBU_COMMAND_EJECT, 0, 0, kNone, Words(3, ZEBU_COMMAND_EJECT)},
        {Format::BD, kBeyondTheCodes, 0, 0, kNone, Words(3, kBeyondTheCodes)},
        // Audio CD: rates from normal speed up, known repeat modes only, a
        // chapter past the last track becomes last + 1.
        {Format::CD, ZEBU_COMMAND_PLAY, 3, 0, Cd(CDDA_CMD_PLAY, 3, 1), kNone},
        {Format::CD, ZEBU_COMMAND_FWD_PLAY, 4000, 0, Cd(CDDA_CMD_FAST_FORWARD, 2, 4), kNone},
        {Format::CD, ZEBU_COMMAND_FWD_PLAY, 1000, 0, Cd(CDDA_CMD_PLAY, 2, 1), kNone},
        {Format::CD, ZEBU_COMMAND_FWD_PLAY, 999, 0, kNone, Words(3, ZEBU_COMMAND_FWD_PLAY)},
        {Format::CD, ZEBU_COMMAND_BWD_PLAY, 2000, 0, Cd(CDDA_CMD_FAST_BACKWARD, 2, -2), kNone},
        {Format::CD, ZEBU_COMMAND_BWD_PLAY, 500, 0, kNone, Words(3, ZEBU_COMMAND_BWD_PLAY)},
        {Format::CD, ZEBU_COMMAND_REPEAT, 6, 0, Cd(CDDA_CMD_AB, 0, 1), kNone},
        {Format::CD, ZEBU_COMMAND_REPEAT, 2, 0, Cd(CDDA_CMD_REPEAT_ALL, 0, 1), kNone},
        {Format::CD, ZEBU_COMMAND_REPEAT, 3, 0, kNone, Words(3, ZEBU_COMMAND_REPEAT)},
        {Format::CD, ZEBU_COMMAND_GOTO_CHAPTER, 3, 0, Cd(CDDA_CMD_PLAY_TRACK, 3, 1), kNone},
        {Format::CD, ZEBU_COMMAND_GOTO_CHAPTER, 9, 0, Cd(CDDA_CMD_PLAY_TRACK, 4, 1), kNone},
        {Format::CD, ZEBU_COMMAND_PAUSE_TOGGLE, 0, 0, Cd(CDDA_CMD_PAUSE_TOGGLE, 0, 1), kNone},
        {Format::CD, ZEBU_COMMAND_GOTO_TIME, 60, 0, kNone, Words(3, ZEBU_COMMAND_GOTO_TIME)},
        {Format::CD, kBeyondTheCodes, 0, 0, kNone, Words(3, kBeyondTheCodes)},
        // Video CD: a key per command, the word unchecked; a command without
        // a key posts nothing and the host hears nothing.
        {Format::VCD, ZEBU_COMMAND_STOP, 0, 0, Words(KEY_STOP, 0), kNone},
        {Format::VCD, ZEBU_COMMAND_REPEAT, 5, 0, Words(KEY_A_B, 5), kNone},
        {Format::VCD, ZEBU_COMMAND_REPEAT, 4, 0, Words(KEY_REPEAT, 4), kNone},
        {Format::VCD, ZEBU_COMMAND_FWD_PLAY, 500, 0, Words(KEY_FORWARD, 500), kNone},
        {Format::VCD, ZEBU_COMMAND_GOTO_CHAPTER, 999, 0, Words(KEY_TRACK, 999), kNone},
        {Format::VCD, ZEBU_COMMAND_ANGLE, 1, 0, kNone, kNone},
        {Format::VCD, kBeyondTheCodes, 0, 0, kNone, kNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << int(c.format) << " command " << c.command
                                        << " parameter " << c.parameter);
        EXPECT_EQ(Send(c.format, c.command, c.parameter), c.result);
        EXPECT_EQ(Posted(c.format), c.posted.empty() ? Lines{} : Lines{c.posted});
        EXPECT_EQ(Prohibited(), c.prohibited.empty() ? Lines{} : Lines{c.prohibited});
    }
}

}  // namespace

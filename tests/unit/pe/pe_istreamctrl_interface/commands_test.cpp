// What each posting function sends to the command task (code, arguments,
// whether it waits) and what its own checks refuse before posting.
#include <functional>
#include <string>
#include <vector>

#include "recorders/log_capture.h"
#include "stream_ctrl_fixture.h"

namespace {

// Calls the posting functions one at a time and compares the command that arrives with a table
// row, or, for bad input, checks the returned status and that no command arrived. Posting::Check
// does the comparing and keeps the last command, so a test can look inside the records it carried.
// This value in a row marks an argument whose address the test cannot know; Check skips it. With
// 64-bit pointers it differs from the 0xFFFFFFFF that some rows expect as an ordinary argument.
constexpr uintptr_t kRecord = ~uintptr_t{0};  // an argument holding a record the responder copies
// Only its address matters, and the null value is not read by the test. File scope lets the row's
// lambda take that address without capturing anything.
bdvd_dfb_ext_layer* someLayer = nullptr;      // a layer handle passed by address

// Rows are filled by position, so reordering these fields would shift the meaning of each table
// entry below.
struct PostRow {
    const char* name;
    // Receives the PE handle when Capture runs it, so one row works with whatever handle the
    // fixture built.
    std::function<i32(void*)> call;
    u32 code;
    // Entry 0 is argument 1. An empty list is therefore a full expectation: all six arguments must
    // be 0.
    std::vector<uintptr_t> args;  // a1.. in order; missing ones must be 0
    // Also decides the expected return value: a waiting call hands back the responder's answer, a
    // call that only posts returns 0.
    bool waits;
    // Argument positions, counted from 1, at which the responder finds a record to copy, as in
    // {.syncAt = 5}. Rows whose arguments are all plain leave it out.
    RecordArgs records{};
};

// Adds the row comparison and a memory of the last command to the fixture. Each Check replaces
// that memory, so a test must read it before the next call.
class Posting : public StreamCtrlFixture {
protected:
    // Captures the command one call produces and compares code, arguments, waiting and return
    // value. The trace puts the row's name on each failure, which is needed because all rows fail
    // on the same few lines.
    void Check(const PostRow& row) {
        SCOPED_TRACE(row.name);
        // Starts at a value other than the 0 expected of a call that does not wait, so a result
        // that was never filled in cannot pass such a row.
        i32 result = -1;
        const PostedCommand p = Capture(row.call, &result, row.records);
        // Leaves only this function, not the test: the caller goes on to its next row, and last_
        // still holds the command from the row before.
        ASSERT_TRUE(p.received);
        EXPECT_EQ(p.cmd.code, row.code);
        for (u32 n = 1; n <= 6; ++n) {
            // Example: for {17, 1}, n = 1 wants args[0] = 17, n = 2 wants 1, and n = 3 to 6 want
            // 0. Stray data in an unused argument is thus an error too.
            const uintptr_t want = n <= row.args.size() ? row.args[n - 1] : 0;
            // The address is not known to the row, so only the contents can be checked, through
            // last_ after Check returns.
            if (want == kRecord) continue;
            EXPECT_EQ(p.arg(n), want) << "argument " << n;
        }
        EXPECT_EQ(p.waited(), row.waits);
        // A waiting call must pass the command task's answer through unchanged; a posted one
        // cannot know the answer and reports 0.
        EXPECT_EQ(result, row.waits ? kAnswer : 0);
        // Stored even when one of the EXPECT lines above failed, so the caller's record checks
        // still look at this row's command.
        last_ = p;
    }
    PostedCommand last_;
};

// Turns a pointer into the number that travels as a command argument, so rows can list addresses
// beside plain values.
uintptr_t P(const void* p) { return reinterpret_cast<uintptr_t>(p); }

// Covers commands whose arguments are numbers or caller addresses, which can be compared directly.
// Functions that pack values into a record are tested separately below.
TEST_F(Posting, CommandsWithPlainArguments) {
    // A made-up address that is only compared as a number. It works as long as nothing on the way
    // to the responder reads through it; the bitmap and settings pointers below follow the same
    // rule.
    cStream* stream = reinterpret_cast<cStream*>(0x5000);
    int context = 0;
    // The state rows expect this address as argument 1. GetStreamState takes the stream number
    // before the pointer but sends it after, so its row lists {address, 2}.
    i32 state = 0;
    // Its address is expected as argument 1 by all four rate rows. The calls without a stream
    // argument must behave as stream 0: GetRate sends 0 last where GetRateStream sends 1.
    _tagPE_ISTREAMCTRL_PLAYRATE rate{};
    _tagPE_VIDEO_DECODE_STATUS vds = 0;
    // The two subtext rows that use this record also show an id cut to its low byte: 0x1206
    // arrives as 0x06, and 0x101 as 0x01. Unlike the SSPGTS rows, the id keeps its place as
    // argument 3.
    _tagPE_ISTREAMCTRL_SUBTITLE_ATTRIBUTES subtitle{};
    auto* bitmap = reinterpret_cast<divx_vids_bitmapinfo*>(0x6000);
    auto* settings = reinterpret_cast<divx_subtitle_open_settings*>(0x7000);
    // The capture mode matters. Rows that expect the address of a local capture by reference,
    // because a copy inside the lambda would have another address and fail the comparison; rows
    // that pass a stored pointer may copy it. Signed inputs are expected as 32-bit patterns, so -1
    // arrives as 0xFFFFFFFF and -2 as 0xFFFFFFFE, without sign extension to 64 bits. Some
    // functions share a code and differ only in an argument: Reset and ResetforUnbound both send
    // 2, with 0 and 1. Configure waits for a last argument of 1, but not for 0 or 2.
    const std::vector<PostRow> rows{
        {"Configure wait", [](void* pe) { return PEiStreamCtrlConfigure(pe, 17, 1); }, 1, {17, 1}, true},
        {"Configure async", [](void* pe) { return PEiStreamCtrlConfigure(pe, 4, 2); }, 1, {4, 2}, false},
        {"Configure negative",
         [](void* pe) { return PEiStreamCtrlConfigure(pe, -1, 0); },
         1,
         {0xFFFFFFFF, 0},
         false},
        {"Reset", [](void* pe) { return PEiStreamCtrlReset(pe); }, 2, {0}, true},
        {"ResetforUnbound", [](void* pe) { return PEiStreamCtrlResetforUnbound(pe); }, 2, {1}, true},
        {"SetGraphicsMode", [](void* pe) { return PEiStreamCtrlSetGraphicsMode(pe, 8); }, 3, {8}, true},
        {"AttachInputStream",
         [=](void* pe) { return PEiStreamCtrlAttachInputStream(pe, stream, 3); },
         4,
         {3, P(stream)},
         true},
        {"AddSubpicPS",
         [](void* pe) { return PEiStreamCtrlDemuxAddSubpicPS(pe, 0xBD, 0x20); },
         14,
         {0xBD, 0x20},
         true},
        {"AddPGTS", [](void* pe) { return PEiStreamCtrlDemuxAddPGTS(pe, 0x1200, 1); }, 15, {0x1200, 1}, true},
        {"AddIGTS", [](void* pe) { return PEiStreamCtrlDemuxAddIGTS(pe, 0x1400, 2); }, 17, {0x1400, 2}, true},
        // Offset id: low byte only, moved to the last argument.
        {"AddSSPGTS",
         [](void* pe) { return PEiStreamCtrlDemuxAddSSPGTS(pe, 0x1200, 1, 0x1FE, 0xFFFFFFFF, 4); },
         16,
         {0x1200, 1, 0xFFFFFFFF, 4, 0xFE},
         true},
        {"AddSSIGTS",
         [](void* pe) { return PEiStreamCtrlDemuxAddSSIGTS(pe, 0x1400, 2, 3, 0x1401, 2); },
         18,
         {0x1400, 2, 0x1401, 2, 3},
         true},
        {"AddSubtextTS",
         [&](void* pe) { return PEiStreamCtrlDemuxAddSubtextTS(pe, 0x1800, 3, 0x1206, 900, &subtitle); },
         19,
         {0x1800, 3, 0x06, 900, P(&subtitle)},
         true},
        {"AddSSSubtextTS",
         [&](void* pe) { return PEiStreamCtrlDemuxAddSSSubtextTS(pe, 0x1800, 3, 0x101, 900, 7, &subtitle); },
         20,
         {0x1800, 3, 0x01, 900, 7, P(&subtitle)},
         true},
        {"RemoveVideo", [](void* pe) { return PEiStreamCtrlDemuxRemoveVideo(pe); }, 21, {}, false},
        {"RemoveSecondaryVideo",
         [](void* pe) { return PEiStreamCtrlDemuxRemoveSecondaryVideo(pe); },
         22,
         {},
         false},
        {"RemoveAudio", [](void* pe) { return PEiStreamCtrlDemuxRemoveAudio(pe); }, 23, {}, false},
        {"RemoveSecondaryAudio",
         [](void* pe) { return PEiStreamCtrlDemuxRemoveSecondaryAudio(pe); },
         24,
         {},
         false},
        {"RemoveSubpic", [](void* pe) { return PEiStreamCtrlDemuxRemoveSubpic(pe); }, 25, {}, false},
        {"RemovePG", [](void* pe) { return PEiStreamCtrlDemuxRemovePG(pe); }, 26, {}, false},
        {"RemoveIG", [](void* pe) { return PEiStreamCtrlDemuxRemoveIG(pe); }, 27, {}, false},
        {"RemoveSubtext", [](void* pe) { return PEiStreamCtrlDemuxRemoveSubtext(pe); }, 28, {}, false},
        {"Prefill async", [](void* pe) { return PEiStreamCtrlPrefill(pe, 0, 0); }, 29, {0, 0}, false},
        {"Prefill wait", [](void* pe) { return PEiStreamCtrlPrefill(pe, 0, 1); }, 29, {0, 1}, true},
        {"PrefillParameter",
         [&](void* pe) { return PEiStreamCtrlPrefillParameter(pe, &context, 1, 1); },
         29,
         {1, 1, P(&context)},
         true},
        {"Run", [](void* pe) { return PEiStreamCtrlRun(pe); }, 30, {}, false},
        {"Stop", [](void* pe) { return PEiStreamCtrlStop(pe, 1); }, 31, {1}, true},
        {"StopStream", [](void* pe) { return PEiStreamCtrlStopStream(pe, 2); }, 32, {2}, true},
        {"Pause", [](void* pe) { return PEiStreamCtrlPause(pe); }, 33, {}, true},
        {"PauseStream", [](void* pe) { return PEiStreamCtrlPauseStream(pe, 1); }, 34, {1}, false},
        {"PauseAtPTS", [](void* pe) { return PEiStreamCtrlPauseAtPTS(pe, 0x12345); }, 35, {0x12345}, false},
        {"StillOn", [](void* pe) { return PEiStreamCtrlStillOn(pe); }, 36, {1}, true},
        {"StillOff", [](void* pe) { return PEiStreamCtrlStillOff(pe); }, 36, {0}, false},
        {"Resume", [](void* pe) { return PEiStreamCtrlResume(pe); }, 37, {0, 0}, true},
        {"ResumeFromIdle", [](void* pe) { return PEiStreamCtrlResumeFromIdle(pe, 1); }, 37, {1, 1}, true},
        {"ResumeStream", [](void* pe) { return PEiStreamCtrlResumeStream(pe, 1); }, 38, {1}, true},
        {"Flush", [](void* pe) { return PEiStreamCtrlFlush(pe, 1); }, 39, {1}, true},
        {"RequestDecodeDoneEvent",
         [](void* pe) { return PEiStreamCtrlRequestDecodeDoneEvent(pe, 0); },
         40,
         {0},
         true},
        {"Step", [](void* pe) { return PEiStreamCtrlStep(pe); }, 41, {0}, false},
        {"StepStream", [](void* pe) { return PEiStreamCtrlStepStream(pe, 1); }, 41, {1}, false},
        {"GetState", [&](void* pe) { return PEiStreamCtrlGetState(pe, &state); }, 42, {P(&state)}, true},
        {"GetStreamState",
         [&](void* pe) { return PEiStreamCtrlGetStreamState(pe, 2, &state); },
         43,
         {P(&state), 2},
         true},
        {"GetRate", [&](void* pe) { return PEiStreamCtrlGetRate(pe, &rate); }, 44, {P(&rate), 32, 0}, true},
        {"GetRateStream",
         [&](void* pe) { return PEiStreamCtrlGetRateStream(pe, &rate, 1); },
         44,
         {P(&rate), 32, 1},
         true},
        {"SetRate", [&](void* pe) { return PEiStreamCtrlSetRate(pe, &rate); }, 45, {P(&rate)}, true},
        {"SetRateStream",
         [&](void* pe) { return PEiStreamCtrlSetRateStream(pe, &rate, 1); },
         45,
         {P(&rate), 1},
         true},
        {"peiSetVideoSrcFormat",
         [](void* pe) { return peiStreamCtrlSetVideoSrcFormat(pe, 15); },
         49,
         {15, 0},
         true},
        {"SetSecondaryVideoSrcFormat",
         [](void* pe) { return PEiStreamCtrlSetSecondaryVideoSrcFormat(pe, 9); },
         49,
         {9, 1},
         true},
        {"SetVideoSrcAspectRatio",
         [](void* pe) { return PEiStreamCtrlSetVideoSrcAspectRatio(pe, 3); },
         50,
         {3, 0},
         false},
        {"SetSecondaryVideoSrcAspectRatio",
         [](void* pe) { return PEiStreamCtrlSetSecondaryVideoSrcAspectRatio(pe, 2); },
         50,
         {2, 1},
         false},
        {"SetCustomSrcAspectRatio",
         [](void* pe) { return PEiStreamCtrlSetCustomSrcAspectRatio(pe, 4, 5, 6); },
         51,
         {4, 5, 6},
         false},
        {"SetDisplayLayerAspectRatio",
         [](void* pe) { return PEiStreamCtrlSetDisplayLayerAspectRatio(pe, 3, &someLayer); },
         52,
         {3, reinterpret_cast<uintptr_t>(&someLayer)},
         true},
        {"ConfigDivXtoPES",
         [](void* pe) { return PEiStreamCtrlConfigDivXtoPES(pe, 1, 2, 3); },
         53,
         {1, 2, 3},
         true},
        {"ConfigDivXSubtitle",
         [=](void* pe) { return PEiStreamCtrlConfigDivXSubtitle(pe, 9, bitmap); },
         54,
         {9, P(bitmap)},
         true},
        {"ConfigDivXSubtitleCntl",
         [](void* pe) { return PEiStreamCtrlConfigDivXSubtitleCntl(pe, 9, -2); },
         55,
         {9, 0xFFFFFFFE},
         true},
        {"OpenDivXSubtitle",
         [=](void* pe) { return PEiStreamCtrlOpenDivXSubtitle(pe, settings); },
         57,
         {P(settings)},
         true},
        {"CloseDivXSubtitle", [](void* pe) { return PEiStreamCtrlCloseDivXSubtitle(pe); }, 58, {}, true},
        {"ConfigASFtoPES",
         [](void* pe) { return PEiStreamCtrlConfigASFtoPES(pe, 7, 8, 9); },
         59,
         {7, 8, 9},
         true},
        {"SetVideoFrameRate", [](void* pe) { return PEiStreamCtrlSetVideoFrameRate(pe, 7); }, 60, {7}, true},
        {"SetTSMMode",
         [](void* pe) { return PEiStreamCtrlSetTSMMode(pe, 1, 2, 3, 4, 5); },
         61,
         {1, 2, 3, 4, 5},
         true},
        {"GetVideoDecodeStatus",
         [&](void* pe) { return PEiStreamCtrlGetVideoDecodeStatus(pe, &vds, 0); },
         62,
         {P(&vds), 32, 0},
         true},
        {"CloseCaptureVideo", [](void* pe) { return PEiStreamCtrlCloseCaptureVideo(pe); }, 65, {}, true},
        {"NotifyCurrentTitleTime",
         [](void* pe) { return PEiStreamCtrlNotifyCurrentTitleTime(pe, 3, 45000); },
         68,
         {3, 45000},
         true},
        {"ConfigVideoDecoderMemory",
         [](void* pe) { return PEiStreamCtrlConfigVideoDecoderMemory(pe, 1, 5); },
         69,
         {1, 5},
         true},
        {"SetPipMode", [](void* pe) { return PEiStreamCtrlSetPipMode(pe, 2); }, 70, {2}, true},
    };
    // The lambdas refer to locals of this test, so the rows have to be run before it returns.
    for (const PostRow& row : rows) Check(row);
}

// The functions here take a sync mode and value as two parameters but send them as one record.
// Each row marks the record's place twice: kRecord keeps Check from comparing its address, and
// syncAt tells the responder which argument to copy. The two must name the same position.
TEST_F(Posting, StreamSelectionsCarryTheirRecords) {
    // Both attribute records are sent by address, not by content, so each row expects the address
    // of this very object.
    const _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES va{1};
    const _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES aa{};
    // Holds the same mode and value, 2 and 0x99, that the first call passes as separate
    // parameters, so the copied record can be compared field by field.
    const _tagPE_ISTREAMCTRL_SYNC syncA{2, 0x99};

    // Eight parameters after the handle would be seven values; packing mode and value together
    // brings them down to six, the number of arguments Check compares. The record takes place 5
    // and pushes the attributes to 6.
    Check({"AddVideoPS",
           [&](void* pe) { return PEiStreamCtrlDemuxAddVideoPS(pe, 0xE0, 0xFFFFFFFF, 0, 3, 2, 0x99, &va); },
           5,
           {0xE0, 0xFFFFFFFF, 0, 3, kRecord, P(&va)},
           true,
           {.syncAt = 5}});
    // Check has already confirmed the plain arguments; this looks at the copy made while the
    // command was being answered.
    EXPECT_EQ(last_.sync.mode, syncA.mode);
    EXPECT_EQ(last_.sync.value, syncA.value);

    // Same layout as the primary call under a code of its own. Mode 1 differs from the 2 used
    // above, so a record left over from the previous row would be noticed.
    Check({"AddSecondaryVideoPS",
           [&](void* pe) { return PEiStreamCtrlDemuxAddSecondaryVideoPS(pe, 0xE1, 0, 0, 1, 1, 0, &va); },
           6,
           {0xE1, 0, 0, 1, kRecord, P(&va)},
           true,
           {.syncAt = 5}});
    EXPECT_EQ(last_.sync.mode, 1);

    // A transport stream is named by one PID instead of a stream and sub-stream id, so there is
    // one argument fewer and the record moves from place 5 to place 4.
    Check({"AddVideoTS",
           [&](void* pe) { return PEiStreamCtrlDemuxAddVideoTS(pe, 0x1011, 0, 1, 1, 7, &va); },
           7,
           {0x1011, 0, 1, kRecord, P(&va)},
           true,
           {.syncAt = 4}});
    EXPECT_EQ(last_.sync.mode, 1);
    // The non-zero value shows that both halves of the record arrive, not just the mode.
    EXPECT_EQ(last_.sync.value, 7u);

    // Code 9, not 8: the stereoscopic selection below sits between the primary and secondary
    // transport-stream codes.
    Check({"AddSecondaryVideoTS",
           [&](void* pe) { return PEiStreamCtrlDemuxAddSecondaryVideoTS(pe, 0x1B00, 0, 1, 2, 0, &va); },
           9,
           {0x1B00, 0, 1, kRecord, P(&va)},
           true,
           {.syncAt = 4}});
    EXPECT_EQ(last_.sync.mode, 2);

    // The dependent view travels as {PID, input}; the second argument is the reserved word.
    Check({"AddSSVideoTS",
           [&](void* pe) { return PEiStreamCtrlDemuxAddSSVideoTS(pe, 0x1011, 0, 0x1012, 1, 11, 1, 0, &va); },
           8,
           {0x1011, 0, kRecord, 11, kRecord, P(&va)},
           true,
           {.syncAt = 5, .dependentAt = 3}});
    // The parameters 0x1012 and 1 were folded into the record at argument 3, which leaves 11 as
    // argument 4 and the sync record as argument 5.
    EXPECT_EQ(last_.dependent.pid, 0x1012u);
    EXPECT_EQ(last_.dependent.input, 1);
    EXPECT_EQ(last_.sync.mode, 1);

    // The primary program-stream audio sends its ids as a record, and the sub-stream id again.
    Check({"AddAudioPS",
           [&](void* pe) { return PEiStreamCtrlDemuxAddAudioPS(pe, 0xBD, 0x80, 0, 5, &aa, 1, 3); },
           10,
           {kRecord, 0x80, 0, 5, P(&aa), kRecord},
           true,
           {.syncAt = 6, .idsAt = 1}});
    // Two records travel in this command, ids at argument 1 and sync at argument 6, so both
    // positions are given to the responder.
    EXPECT_EQ(last_.ids.streamId, 0xBDu);
    EXPECT_EQ(last_.ids.subStreamId, 0x80u);
    EXPECT_EQ(last_.sync.mode, 1);
    EXPECT_EQ(last_.sync.value, 3u);

    // Unlike the primary call, the secondary one sends both ids as plain numbers, so idsAt stays
    // unset and 0xBD is compared directly.
    Check({"AddSecondaryAudioPS",
           [&](void* pe) { return PEiStreamCtrlDemuxAddSecondaryAudioPS(pe, 0xBD, 0x81, 0, 5, &aa, 2, 0); },
           11,
           {0xBD, 0x81, 0, 5, P(&aa), kRecord},
           true,
           {.syncAt = 6}});
    EXPECT_EQ(last_.sync.mode, 2);

    // For audio the attributes come before the sync record, the reverse of the video commands:
    // address at 4, record at 5.
    Check({"AddAudioTS",
           [&](void* pe) { return PEiStreamCtrlDemuxAddAudioTS(pe, 0x1100, 0, 8, &aa, 0, 5); },
           12,
           {0x1100, 0, 8, P(&aa), kRecord},
           true,
           {.syncAt = 5}});
    // A mode of 0 does not suppress the value: the 5 must still arrive.
    EXPECT_EQ(last_.sync.mode, 0);
    EXPECT_EQ(last_.sync.value, 5u);

    Check({"AddSecondaryAudioTS",
           [&](void* pe) { return PEiStreamCtrlDemuxAddSecondaryAudioTS(pe, 0x1A00, 0, 14, &aa, 1, 0); },
           13,
           {0x1A00, 0, 14, P(&aa), kRecord},
           true,
           {.syncAt = 5}});
    EXPECT_EQ(last_.sync.mode, 1);
}

// Shows how a button record is spread over four arguments, which fields are dropped for some
// commands, and how the HD DVD call picks one of two codes.
TEST_F(Posting, ButtonsAndIgCommands) {
    // Start goes into the upper 16 bits and end into the lower: 0x0010 and 0x0020 become
    // 0x00100020, while 0x0300 and 0x0400 become 0x03000400. Four different values make a swapped
    // axis or a swapped start and end visible.
    const PEStreamCtrlDvdButton area{.command = 1,
                                     .xStart = 0x0010,
                                     .xEnd = 0x0020,
                                     .yStart = 0x0300,
                                     .yEnd = 0x0400,
                                     .colourContrast = 0xABCD};
    Check({"DVD area",
           [&](void* pe) { return PEiStreamCtrlSendDVDButtonCmd(pe, &area); },
           46,
           {1, 0xABCD, 0x00100020, 0x03000400},
           false});
    // Only command 1 carries an area. For 0 and 2 the coordinates and colour must be sent as 0,
    // although the record below fills them with 1 to 5.
    for (u32 command : {0u, 2u}) {
        const PEStreamCtrlDvdButton b{command, 1, 2, 3, 4, 5};
        Check({"DVD off/stream",
               [&](void* pe) { return PEiStreamCtrlSendDVDButtonCmd(pe, &b); },
               46,
               {command, 0, 0, 0},
               false});
    }

    // With extra at 0 the HD DVD call sends the same code 46 as the DVD call, with the colour word
    // 0x77 as argument 2.
    const PEStreamCtrlHdDvdButton plain{1, 1, 2, 3, 4, 0x77, 0};
    Check({"HD DVD colour",
           [&](void* pe) { return PEiStreamCtrlSendHDDVDButtonCmd(pe, &plain); },
           46,
           {1, 0x77, 0x00010002, 0x00030004},
           false});
    // The same area with a non-zero extra switches to code 47, and 0x88 takes the place of the
    // colour word, which is not sent at all.
    const PEStreamCtrlHdDvdButton extra{
        .command = 1, .xStart = 1, .xEnd = 2, .yStart = 3, .yEnd = 4, .colourContrast = 0x77, .extra = 0x88};
    Check({"HD DVD extra",
           [&](void* pe) { return PEiStreamCtrlSendHDDVDButtonCmd(pe, &extra); },
           47,
           {1, 0x88, 0x00010002, 0x00030004},
           false});
    // The code is chosen by extra and not by the command: command 2 with extra 0x88 still goes out
    // as 47, while its other arguments are cleared as in the DVD case.
    const PEStreamCtrlHdDvdButton off{2, 1, 2, 3, 4, 0x77, 0x88};
    Check({"HD DVD stream",
           [&](void* pe) { return PEiStreamCtrlSendHDDVDButtonCmd(pe, &off); },
           47,
           {2, 0, 0, 0},
           false});

    // The four fields are sent in record order with no packing, and this call waits, unlike the
    // button calls above.
    const PEStreamCtrlIgCommand ig{12, 0x2000, 5, 1};
    Check({"IG", [&](void* pe) { return PEiStreamCtrlSendIGCmd(pe, &ig); }, 48, {12, 0x2000, 5, 1}, true});
}

// The image record is the first parameter of the capture calls but the last argument of their
// commands, so a wrapper that forwards its parameters in order would fail here.
TEST_F(Posting, CaptureAndImageRecords) {
    u32 pixels = 0;
    // 40000 is exactly 100 x 100 x 4, the smallest size that passes for these dimensions; 39999 is
    // refused further down. The buffer is really one word, which is enough because only the
    // record's address is looked at.
    _tagPE_ISTREAMCTRL_THUMBNAIL_IMAGE image{&pixels, 40000, 100, 100};
    char bytes[4] = {};
    int clip = 0;
    Check({"OpenCaptureVideoPS",
           [&](void* pe) { return PEiStreamCtrlOpenCaptureVideoPS(pe, &image, 0xE0, 0, 0, 0); },
           63,
           {0xE0, 0, 0, 0, P(&image)},
           true});
    // One id fewer than the program-stream form, so the image address moves from argument 5 to
    // argument 4.
    Check({"OpenCaptureVideoTS",
           [&](void* pe) { return PEiStreamCtrlOpenCaptureVideoTS(pe, &image, 0x1011, 0, 1); },
           64,
           {0x1011, 0, 1, P(&image)},
           true});
    // Here the parameters do go out in the order they were given: data, length, image, clip.
    Check({"DecodeImage",
           [&](void* pe) { return PEiStreamCtrlDecodeImage(pe, bytes, 4, &image, &clip); },
           66,
           {P(bytes), 4, P(&image), P(&clip)},
           true});
}

// ---- refusals: nothing is posted ---------------------------------------------

class Refusing : public StreamCtrlFixture {};

// Samples functions of different kinds, waiting, posting, reading and packing, to show that they
// give the same answer to a null handle.
TEST_F(Refusing, NullPeHandle) {
    i32 state = 0;
    _tagPE_ISTREAMCTRL_PLAYRATE rate{};
    const PEStreamCtrlDvdButton button{};
    // Some entries have a second fault, such as the null image record in DecodeImage, which alone
    // would give PE_INVALID_PARAM. Expecting PE_INVALID_HANDLE for them fixes the order: the
    // handle is checked first.
    const std::vector<std::function<i32()>> calls{
        [] { return PEiStreamCtrlConfigure(nullptr, 4, 1); },
        [] { return PEiStreamCtrlReset(nullptr); },
        [] { return PEiStreamCtrlRun(nullptr); },
        [] { return PEiStreamCtrlDemuxRemoveAudio(nullptr); },
        [] { return PEiStreamCtrlDemuxAddVideoTS(nullptr, 1, 0, 1, 1, 0, nullptr); },
        [&] { return PEiStreamCtrlGetState(nullptr, &state); },
        [&] { return PEiStreamCtrlSetRate(nullptr, &rate); },
        [&] { return PEiStreamCtrlSendDVDButtonCmd(nullptr, &button); },
        [] { return PEiStreamCtrlSetVideoSrcFormat(nullptr, 15); },
        [] { return peiStreamCtrlSetVideoSrcFormat(nullptr, 15); },
        [] { return PEiStreamCtrlConfigVideoDecoderMemory(nullptr, 1, 0); },
        [] { return PEiStreamCtrlDecodeImage(nullptr, nullptr, 0, nullptr, nullptr); },
    };
    // The helper passes a handle to whatever it calls; the wrapping lambda ignores it, because
    // each entry already has its null handle built in.
    for (std::size_t i = 0; i < calls.size(); ++i)
        EXPECT_EQ(CallExpectingNothingPosted([&](void*) { return calls[i](); }),
                  static_cast<i32>(PE_INVALID_HANDLE))
            << "call " << i;
}

// Each row uses a good PE handle and a bad argument, so the status comes from the function's own
// check and must be returned without the command task seeing anything.
TEST_F(Refusing, OwnChecks) {
    struct Row {
        const char* name;
        std::function<i32(void*)> call;
        u32 status;
    };
    u32 pixels = 0;
    // One byte short of the 100 x 100 x 4 = 40000 that the dimensions need, with the other fields
    // in order.
    _tagPE_ISTREAMCTRL_THUMBNAIL_IMAGE small{&pixels, 39999, 100, 100};
    // Size and dimensions fit, so only the null buffer can cause the refusal.
    _tagPE_ISTREAMCTRL_THUMBNAIL_IMAGE noBuffer{nullptr, 40000, 100, 100};
    // 0x8000 x 0x8000 x 4 is 2^32: taken in 32 bits it would wrap to 0 and pass.
    _tagPE_ISTREAMCTRL_THUMBNAIL_IMAGE huge{&pixels, 40000, 0x8000, 0x8000};
    // The first command past the range 0 to 2 that the posting test sends.
    const PEStreamCtrlDvdButton three{3, 0, 0, 0, 0, 0};
    // Non-null, so in the row that uses it the zero first argument is the only reason to refuse.
    auto* bitmap = reinterpret_cast<divx_vids_bitmapinfo*>(0x6000);
    // Several rows sit just past a limit that the posting test accepts: Configure takes 17 and
    // refuses 18, and decoder memory takes 5 and refuses 6. The status is not uniform for null
    // pointers: state and rate calls give PE_NULL_POINTER, button and image calls
    // PE_INVALID_PARAM, and DivX subtitle calls PE_INVALID_HANDLE. Callers may tell these apart,
    // so keep each one when changing a check.
    const std::vector<Row> rows{
        {"Configure 18", [](void* pe) { return PEiStreamCtrlConfigure(pe, 18, 1); }, PE_NOT_SUPPORTED},
        {"Configure 1000", [](void* pe) { return PEiStreamCtrlConfigure(pe, 1000, 0); }, PE_NOT_SUPPORTED},
        {"Attach null stream", [](void* pe) { return PEiStreamCtrlAttachInputStream(pe, nullptr, 0); },
         PE_NULL_POINTER},
        {"GetState null", [](void* pe) { return PEiStreamCtrlGetState(pe, nullptr); }, PE_NULL_POINTER},
        {"GetStreamState null", [](void* pe) { return PEiStreamCtrlGetStreamState(pe, 0, nullptr); },
         PE_NULL_POINTER},
        {"GetRate null", [](void* pe) { return PEiStreamCtrlGetRate(pe, nullptr); }, PE_NULL_POINTER},
        {"SetRate null", [](void* pe) { return PEiStreamCtrlSetRate(pe, nullptr); }, PE_NULL_POINTER},
        {"IG null", [](void* pe) { return PEiStreamCtrlSendIGCmd(pe, nullptr); }, PE_NULL_POINTER},
        {"VideoDecodeStatus null", [](void* pe) { return PEiStreamCtrlGetVideoDecodeStatus(pe, nullptr, 0); },
         PE_NULL_POINTER},
        {"DVD button 3", [&](void* pe) { return PEiStreamCtrlSendDVDButtonCmd(pe, &three); },
         PE_INVALID_PARAM},
        {"DVD button null", [](void* pe) { return PEiStreamCtrlSendDVDButtonCmd(pe, nullptr); },
         PE_INVALID_PARAM},
        {"DecodeImage 39999",
         [&](void* pe) { return PEiStreamCtrlDecodeImage(pe, nullptr, 0, &small, nullptr); },
         PE_INVALID_PARAM},
        {"DecodeImage no buffer",
         [&](void* pe) { return PEiStreamCtrlDecodeImage(pe, nullptr, 0, &noBuffer, nullptr); },
         PE_INVALID_PARAM},
        {"DecodeImage no record",
         [](void* pe) { return PEiStreamCtrlDecodeImage(pe, nullptr, 0, nullptr, nullptr); },
         PE_INVALID_PARAM},
        {"DecodeImage wrapping size",
         [&](void* pe) { return PEiStreamCtrlDecodeImage(pe, nullptr, 0, &huge, nullptr); },
         PE_INVALID_PARAM},
        {"CapturePS 39999",
         [&](void* pe) { return PEiStreamCtrlOpenCaptureVideoPS(pe, &small, 0xE0, 0, 0, 0); },
         PE_INVALID_PARAM},
        {"CaptureTS no record",
         [](void* pe) { return PEiStreamCtrlOpenCaptureVideoTS(pe, nullptr, 1, 0, 0); }, PE_INVALID_PARAM},
        {"DecoderMemory 6", [](void* pe) { return PEiStreamCtrlConfigVideoDecoderMemory(pe, 1, 6); },
         PE_INVALID_PARAM},
        {"DivXSubtitle zero", [&](void* pe) { return PEiStreamCtrlConfigDivXSubtitle(pe, 0, bitmap); },
         PE_INVALID_HANDLE},
        {"DivXSubtitle no bitmap", [](void* pe) { return PEiStreamCtrlConfigDivXSubtitle(pe, 1, nullptr); },
         PE_INVALID_HANDLE},
        {"DivXSubtitleCntl zero", [](void* pe) { return PEiStreamCtrlConfigDivXSubtitleCntl(pe, 0, 1); },
         PE_INVALID_HANDLE},
        {"OpenDivXSubtitle null", [](void* pe) { return PEiStreamCtrlOpenDivXSubtitle(pe, nullptr); },
         PE_INVALID_HANDLE},
    };
    for (const Row& r : rows)
        EXPECT_EQ(CallExpectingNothingPosted(r.call), static_cast<i32>(r.status)) << r.name;
}

// Each case has a scope and a capture of its own, so a message logged by an earlier case cannot
// satisfy a later one.
TEST_F(Refusing, LoggedRefusals) {
    {
        LogCapture cap;
        // The stream pointer is non-null, so the missing PE handle is the only fault. It is not
        // read through.
        EXPECT_EQ(PEiStreamCtrlAttachInputStream(nullptr, reinterpret_cast<cStream*>(0x10), 0),
                  static_cast<i32>(PE_INVALID_HANDLE));
        EXPECT_TRUE(cap.contains("PEiStreamCtrlAttachInputStream() - invalid handle"));
    }
    {
        LogCapture cap;
        EXPECT_EQ(PEiStreamCtrlSetPipMode(nullptr, 1), static_cast<i32>(PE_INVALID_HANDLE));
        EXPECT_TRUE(cap.contains("PEiStreamCtrlSetPipMode(): Invalid handle\n"));
    }
    {
        LogCapture cap;
        // The button is a valid pointer, which leaves the null handle as the only thing to
        // complain about.
        const PEStreamCtrlHdDvdButton b{};
        EXPECT_EQ(PEiStreamCtrlSendHDDVDButtonCmd(nullptr, &b), static_cast<i32>(PE_INVALID_HANDLE));
        EXPECT_TRUE(cap.contains("*** ERROR: PEiStreamCtrlSendHDDVDButtonCmd() - (handle == NULL)\n"));
    }
    {
        LogCapture cap;
        // This case uses the fixture's live handle, so the helper is needed to prove that nothing
        // reached the command task.
        EXPECT_EQ(
            CallExpectingNothingPosted([](void* pe) { return PEiStreamCtrlSendHDDVDButtonCmd(pe, nullptr); }),
            static_cast<i32>(PE_INVALID_PARAM));
        EXPECT_TRUE(cap.contains("*** ERROR: PEiStreamCtrlSendHDDVDButtonCmd() - (ptButton == NULL)\n"));
    }
    {
        LogCapture cap;
        // Command 5 is out of range, and the non-zero extra puts it on the path that would
        // otherwise send code 47.
        const PEStreamCtrlHdDvdButton b{5, 0, 0, 0, 0, 0, 1};
        EXPECT_EQ(
            CallExpectingNothingPosted([&](void* pe) { return PEiStreamCtrlSendHDDVDButtonCmd(pe, &b); }),
            static_cast<i32>(PE_INVALID_PARAM));
        EXPECT_TRUE(cap.contains("*** ERROR: PEiStreamCtrlSendHDDVDButtonCmd() - Invalid button command\n"));
    }
}

// The output configuration is asked first; its refusal comes back unchanged
// and stream control is not told.
TEST_F(Refusing, SourceFormatStopsAtTheOutputConfiguration) {
    LogCapture cap;
    // The lower-case function of the same name posts code 49 with this same format 15; this one
    // must pass the output configuration first.
    const i32 result =
        CallExpectingNothingPosted([](void* pe) { return PEiStreamCtrlSetVideoSrcFormat(pe, 15); });
    // Asking the output configuration directly supplies the expected status, so the test does not
    // depend on which refusal it gives.
    EXPECT_EQ(result, static_cast<i32>(PEiConfigureSetSrcVideoFormat(pe(), 15)));
    // Without this, two successes would compare equal and the refusal would go untested.
    EXPECT_NE(result, 0);
    EXPECT_TRUE(cap.contains("PEiConfigureSetSrcVideoFormat"));
}

}  // namespace

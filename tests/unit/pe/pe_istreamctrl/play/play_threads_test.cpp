// A whole DVD playback with every engine task, the reader and the stand-in's
// threads running at once (on the real clock under ThreadSanitizer):
// decode done, then flush, stop and reset with every payload back.
#include <gtest/gtest.h>

#include "recorders/os_leak_check.h"
#include "rigs/pe_play_harness.h"

namespace {

using namespace play;
namespace sd = standin::decode;

// Runs one engine through a complete DVD title: it configures a stream control, attaches the
// input, selects one video and one audio stream, then lets a reader task feed the whole file while
// the test waits for decode done. Flush, stop and reset follow in that order, and the leak check
// runs only after everything in the inner scope has been destroyed.
TEST(PlayThreads, DvdPlaysToDecodeDoneAndComesApartCleanly) {
    ASSERT_TRUE(sd::ResetForTests());
    sd::SetPacing(sd::Pacing::Free);
    OsLeakCheck leaks;
    {
        Engine e(5);
        ASSERT_TRUE(e.Create());
        ASSERT_TRUE(e.MakeInput());
        _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES video{};
        _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES audio{};
        PEiStreamCtrlGetDefaultVideoAttributes(e.pe_, &video);
        PEiStreamCtrlGetDefaultAudioAttributes(e.pe_, &audio);
        ASSERT_EQ(PEiStreamCtrlConfigure(e.pe_, 5, 1), 0);
        ASSERT_EQ(PEiStreamCtrlAttachInputStream(e.pe_, e.input_, PE_ISTREAMCTRL_INPUT_MAIN), 0);
        ASSERT_EQ(PEiStreamCtrlDemuxAddVideoPS(e.pe_, 0xE0, 0, PE_ISTREAMCTRL_INPUT_MAIN, 0, 0, 0, &video), 0);
        ASSERT_EQ(PEiStreamCtrlDemuxAddAudioPS(e.pe_, 0xBD, 0x80, PE_ISTREAMCTRL_INPUT_MAIN, 5, &audio, 0, 0), 0);
        ASSERT_EQ(PEiStreamCtrlRun(e.pe_), 0);

        Reader reader;
        reader.stream = e.input_;
        reader.bytes = media::ReadFile(media::VobPath());
        reader.chunk = 2048 * 4;
        ASSERT_FALSE(reader.bytes.empty());
        // The task works on a stack object, so it must be joined before the scope ends. The wait
        // below is therefore an EXPECT: an ASSERT would return past the join on a timeout.
        const u32 task = OS_TaskSpawnParam("reader", 150, 0, &Reader::Run, &reader);
        EXPECT_TRUE(e.WaitFor(PE_EVENT_DECODE_DONE, 1, 60000));
        OS_TaskJoin(task);
        OS_TaskDelete(task);
        EXPECT_EQ(sd::Playback(1).bytes, reader.bytes.size());
        EXPECT_LE(sd::Playback(1).most_in_flight, 4u);

        ASSERT_EQ(PEiStreamCtrlFlush(e.pe_, PE_ISTREAMCTRL_INPUT_MAIN), 0);
        ASSERT_EQ(PEiStreamCtrlStop(e.pe_, 0), 0);
        // Read between stop and reset, so a payload that only reset would hand back counts as a
        // failure.
        EXPECT_EQ(globalPayloadManager->GetPayloadStatus(), 0u);
        ASSERT_EQ(PEiStreamCtrlReset(e.pe_), 0);
        e.DropInput();
        e.Destroy();
    }
    sd::ResetForTests();
    leaks.expectNothingLeft();
}

}  // namespace

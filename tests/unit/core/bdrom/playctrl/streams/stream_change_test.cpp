// The audio, secondary audio and IG changes (engine codes 22, 23, 24, 33)
// against the loaded playlist of streams_fixture.h: what they choose, what
// they ask of the reader and the decoders and in which order, the registers
// and contexts they rewrite, and what they refuse or ignore.
#include <gtest/gtest.h>

#include "core/bdrom/playctrl/engine/pbc_commands.h"
#include "streams_fixture.h"

namespace {

using stfix::StreamsTest;

// The change helpers are public because the case tables call them from captureless lambdas through
// a StreamChange reference; a protected member could not be reached that way from a test's own
// derived class.
class StreamChange : public StreamsTest {
public:
    int Audio(u32 n) { return PbcAvPresAudioChange(&*handle_, n, 0, 0); }
    // With forced 0 a choice that finds nothing admitted leaves the secondary audio in force; with
    // forced 1 it takes it away.
    int SecondaryAudio(u32 n, u32 forced) { return PbcAvPresSecondaryAudioChange(&*handle_, n, forced, 0); }
    int IG(u32 n) { return PbcAvPresIGChange(&*handle_, n, 0, 0); }
    // Every queue the change held was opened again, after the last hold.
    void ExpectQueuesOpenedAgain() {
        // For each of the four queues the holds and releases must balance; a queue that was not
        // touched passes with zero of each.
        for (u32 q = 0; q < 4; ++q) {
            const std::string s = std::to_string(q);
            EXPECT_EQ(CallsOf("queue " + s + " disable").size(), CallsOf("queue " + s + " enable").size())
                << q;
        }
        // Equal counts alone would also accept a release that came before its hold, so the last
        // queue call must be an enable. With no queue call at all, last stays -1 and nothing more
        // is checked.
        int last = -1;
        for (size_t i = 0; i < calls().size(); ++i)
            if (calls()[i].rfind("queue", 0) == 0) last = static_cast<int>(i);
        if (last >= 0) {
            EXPECT_NE(calls()[static_cast<size_t>(last)].find("enable"), std::string::npos);
        }
    }
};

TEST_F(StreamChange, AnAudioChangeConfiguresUnderTheHoldThenChoosesTheSecondaryAudioAgain) {
    // The change runs in two rounds, each with its own hold: the audio is configured, its queue
    // opened and event 13 told before the secondary audio is chosen. The second round holds queue
    // 1 as well, because reader stream 1 is moved to another sub path.
    ASSERT_EQ(Audio(2), 0);
    // Secondary audio 2 goes with audio 1 only; audio 2 admits secondary
    // audio 1, which is on sub path 2: reader stream 1 starts reading it.
    EXPECT_EQ(calls(), (std::vector<std::string>{
                           "queue 0 disable",
                           "audio item 0 stream 2",
                           "queue 0 enable",
                           "event 13 2",
                           "queue 0 disable",
                           "queue 1 disable",
                           "stop 1",
                           "resume 1",
                           "flush 1",
                           "sub kind 5 stream 1 item 0 time 5000 connection 1 prefill 0",
                           "secondary-audio item 0 stream 1",
                           "queue 0 enable",
                           "queue 1 enable",
                           "event 14 1",
                       }));
    // Only the low byte of PSR 14 carries the secondary audio number: 0xFF02 becomes 0xFF01, and
    // the secondary video byte above it keeps 0xFF.
    EXPECT_EQ(Psr(1) & 0xFF, 2u);
    EXPECT_EQ(Psr(14) & 0xFFFF, 0xFF01u);
    // The presented context takes the numbers; the queued one (item 1, one
    // audio stream and one secondary audio for it) what its own table gives.
    EXPECT_EQ(current_.audioStream, 2u);
    EXPECT_EQ(current_.secondaryAudioStream, 1u);
    EXPECT_EQ(next_.audioStream, 1u);
    EXPECT_EQ(next_.secondaryAudioStream, 1u);
}

TEST_F(StreamChange, AnAudioStreamOnASubPathIsReadByReaderStream1) {
    // The audio itself needs the sub path here, so queues 0 and 1 are held together from the
    // start, and reader stream 1 is running again before the decoder is configured.
    ASSERT_EQ(Audio(3), 0);
    const std::vector<std::string> first(calls().begin(), calls().begin() + 7);
    EXPECT_EQ(first, (std::vector<std::string>{"queue 0 disable", "queue 1 disable", "stop 1", "resume 1", "flush 1",
                                               "sub kind 1 stream 3 item 0 time 5000 connection 1 prefill 0",
                                               "audio item 0 stream 3"}));
    // No secondary audio goes with audio 3: the forced choice takes it away.
    EXPECT_EQ(CallsOf("secondary-audio"), std::vector<std::string>{"secondary-audio item 0 stream 0"});
    // Taking the secondary audio away is stream 0 to the decoders but 0xFF in the register, so PSR
    // 14 goes from 0xFF02 to 0xFFFF.
    EXPECT_EQ(Psr(1) & 0xFF, 3u);
    EXPECT_EQ(Psr(14) & 0xFFFF, 0xFFFFu);
    ExpectQueuesOpenedAgain();
}

// An ignored request returns 0, not an error, and leaves registers and contexts as they were. Each
// case therefore starts from the same state, though the loop does not set the registers again.
TEST_F(StreamChange, RequestsThatNameNoPlayableStreamOrTheOneInForceAreIgnored) {
    struct Case {
        const char* name;
        int (*change)(StreamChange&);
        bool holds;  // the queues were held (the chosen stream was compared with the register)
    };
    // The number 255 asks for an automatic choice of secondary audio: with audio 1 it comes out as
    // 2, which PSR 14 already holds, so the queue is held and released for nothing. For IG, 255 is
    // just a number beyond the table and is dropped before any hold.
    const Case cases[] = {
        {"audio beyond the table", [](StreamChange& t) { return t.Audio(5); }, false},
        {"audio that cannot be played", [](StreamChange& t) { return t.Audio(4); }, false},
        {"the audio in force", [](StreamChange& t) { return t.Audio(1); }, true},
        {"secondary audio beyond the table", [](StreamChange& t) { return t.SecondaryAudio(3, 0); }, false},
        {"secondary audio not admitted with audio 1", [](StreamChange& t) { return t.SecondaryAudio(1, 0); },
         false},
        {"the secondary audio in force", [](StreamChange& t) { return t.SecondaryAudio(255, 0); }, true},
        {"IG beyond the table", [](StreamChange& t) { return t.IG(5); }, false},
        {"IG 255 is no automatic value", [](StreamChange& t) { return t.IG(255); }, false},
        {"the IG in force", [](StreamChange& t) { return t.IG(1); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stdoubles::Reset();
        // The contexts are scripted anew after each reset, since a change needs the presented one:
        // without it the audio change returns -1.
        stdoubles::script().current[0] = &current_;
        stdoubles::script().next[0] = &next_;
        EXPECT_EQ(c.change(*this), 0);
        EXPECT_EQ(Psr(0), 1u);
        EXPECT_EQ(Psr(1), 1u);
        EXPECT_EQ(Psr(14), 0xFF02u);
        if (c.holds) {
            EXPECT_EQ(calls(), (std::vector<std::string>{"queue 0 disable", "queue 0 enable"}));
        } else {
            EXPECT_TRUE(calls().empty());
        }
        EXPECT_EQ(current_.audioStream, 1u);
        EXPECT_EQ(current_.igStream, 1u);
        EXPECT_EQ(current_.secondaryAudioStream, 2u);
    }
}

TEST_F(StreamChange, TheAutomaticValueChoosesByThePlayersLanguage) {
    // PSR 16 takes the language as three letters, the first in the highest of the three bytes:
    // "fra" is 0x667261.
    ASSERT_EQ(PbcRegSetPSR(16, 'f' << 16 | 'r' << 8 | 'a'), 0);
    ASSERT_EQ(Audio(255), 0);
    // The register gets the stream that was chosen, 2, and not the 255 that was asked for.
    EXPECT_EQ(Psr(1) & 0xFF, 2u);
    EXPECT_EQ(CallsOf("audio"), std::vector<std::string>{"audio item 0 stream 2"});
}

TEST_F(StreamChange, InATrickModeOnlyTheRegistersContextsAndEventsChange) {
    // Compared with the same change at normal speed, the holds and events stay in their order, but
    // the decoder calls and the stop, resume, flush and start of reader stream 1 are gone.
    stdoubles::script().trick = 1;
    ASSERT_EQ(Audio(2), 0);
    EXPECT_EQ(calls(), (std::vector<std::string>{"queue 0 disable", "queue 0 enable", "event 13 2",
                                                 "queue 0 disable", "queue 1 disable", "queue 0 enable",
                                                 "queue 1 enable", "event 14 1"}));
    EXPECT_EQ(Psr(1) & 0xFF, 2u);
    EXPECT_EQ(Psr(14) & 0xFF, 1u);
    EXPECT_EQ(current_.audioStream, 2u);
    // The queued item has a single audio stream, so its context stays at 1 although 2 was asked
    // for.
    EXPECT_EQ(next_.audioStream, 1u);
}

TEST_F(StreamChange, AFailureLeavesTheRegisterAndOpensTheQueuesAgain) {
    struct Case {
        const char* name;
        u32 audio;
        void (*fail)();
        const char* logged;
    };
    // Each case waits for a different message, so a line logged by an earlier case cannot satisfy
    // a later one.
    const Case cases[] = {
        {"decoders refuse", 2, [] { stdoubles::script().config = -1; },
         "PbcAvPresAudioChange: Failed to config primary audio"},
        {"sub path does not start", 3, [] { stdoubles::script().subPlayItem = -1; },
         "PbcAvPresAudioChange: Failed to start/stop secondary subpath!"},
        {"no presented context", 2, [] { stdoubles::script().current[0] = nullptr; },
         "PbcAvPresAudioChange: DRGetStatus Failure!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stdoubles::Reset();
        stdoubles::script().current[0] = &current_;
        stdoubles::script().next[0] = &next_;
        // The failure is set up after the contexts; before them, the null context of the last case
        // would be overwritten and the change would find a presented context after all.
        c.fail();
        EXPECT_EQ(Audio(c.audio), -1);
        EXPECT_TRUE(log_.contains(c.logged));
        EXPECT_EQ(Psr(1), 1u);
        // A failure of the primary audio ends the change before the secondary audio is chosen, so
        // PSR 14 keeps its value too and no event is told.
        EXPECT_EQ(Psr(14), 0xFF02u);
        EXPECT_TRUE(CallsOf("event").empty());
        ExpectQueuesOpenedAgain();
    }
}

// The register and the decoders have the new stream, so the change is told
// and the secondary audio follows, even when the queued item cannot be read.
TEST_F(StreamChange, AQueuedItemThatCannotBeReadFailsTheChangeAfterItIsMade) {
    // The result -1 does not by itself mean that nothing changed: here PSR 1 already holds 2 and
    // event 13 has been told, whereas the failures in the test above leave the register at 1.
    next_.playItem = 9;
    EXPECT_EQ(Audio(2), -1);
    EXPECT_EQ(Psr(1) & 0xFF, 2u);
    EXPECT_EQ(CallsOf("event 13"), std::vector<std::string>{"event 13 2"});
    EXPECT_EQ(Psr(14) & 0xFF, 1u);
    ExpectQueuesOpenedAgain();
}

TEST_F(StreamChange, AForcedSecondaryAudioChoiceWithNothingAdmittedRemovesIt) {
    ASSERT_EQ(PbcRegSetPSR(1, 3), 0);  // no secondary audio goes with audio 3
    ASSERT_EQ(SecondaryAudio(255, 0), 0);
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(Psr(14), 0xFF02u);
    // The forced removal goes straight to the decoders: it holds no queue and tells no event 14,
    // unlike a change to another secondary audio.
    ASSERT_EQ(SecondaryAudio(255, 1), 0);
    EXPECT_EQ(calls(), std::vector<std::string>{"secondary-audio item 0 stream 0"});
    EXPECT_EQ(Psr(14), 0xFFFFu);
}

TEST_F(StreamChange, SecondaryAudioEnableTouchesOnlyItsBit) {
    // Enabling sets bit 30 of PSR 14, 0xFF02 to 0x4000FF02, and disabling clears it; the stream
    // numbers in the low 16 bits stay, and neither reader nor decoders are called.
    ASSERT_EQ(PbcAvPresSecondaryAudioEnable(&*handle_, 1, 0, 0), 0);
    EXPECT_EQ(Psr(14), 0x4000FF02u);
    ASSERT_EQ(PbcAvPresSecondaryAudioEnable(&*handle_, 0, 0, 0), 0);
    EXPECT_EQ(Psr(14), 0xFF02u);
    EXPECT_TRUE(calls().empty());
}

TEST_F(StreamChange, AnAsynchronousMenuIsStartedOnItsOwnReaderStream) {
    // Playback is paused here, so this also shows that an IG change is carried out in that state
    // and not merely recorded.
    handle_->engineState = PBC_STATE_PAUSED;
    ASSERT_EQ(IG(2), 0);
    // The asynchronous menu is read from time 0 under queue 2, and reader stream 1 is neither
    // stopped nor flushed. An IG change tells no event, unlike the audio changes.
    EXPECT_EQ(calls(), (std::vector<std::string>{"queue 0 disable", "queue 2 disable",
                                                 "sub kind 3 stream 2 item 0 time 0 connection 1 prefill 0",
                                                 "ig item 0 stream 2", "queue 0 enable", "queue 2 enable"}));
    EXPECT_EQ(Psr(0) & 0xFF, 2u);
    EXPECT_EQ(current_.igStream, 2u);
    EXPECT_EQ(next_.igStream, 2u);

    // A menu on a synchronous sub path comes through the secondary input.
    stdoubles::Reset();
    stdoubles::script().current[0] = &current_;
    ASSERT_EQ(IG(3), 0);
    // The synchronous menu starts at the presented time, 5000, instead of 0, and takes over reader
    // stream 1 with the same stop, resume and flush as an audio stream on a sub path.
    EXPECT_EQ(calls(),
              (std::vector<std::string>{"queue 0 disable", "queue 1 disable", "stop 1", "resume 1", "flush 1",
                                        "sub kind 3 stream 3 item 0 time 5000 connection 1 prefill 0",
                                        "ig item 0 stream 3", "queue 0 enable", "queue 1 enable"}));
}

TEST_F(StreamChange, WhileStoppedOrHeldTheNumberIsOnlyRecorded) {
    struct Kind {
        const char* name;
        int (*change)(StreamChange&, u32);
        u32 psr;
        const char* event;
    };
    const Kind kinds[] = {
        {"audio", [](StreamChange& t, u32 n) { return t.Audio(n); }, 1, "event 13 "},
        {"secondary audio", [](StreamChange& t, u32 n) { return t.SecondaryAudio(n, 0); }, 14, "event 14 "},
    };
    for (const u32 state : {PBC_STATE_STOPPED, PBC_STATE_HELD}) {
        for (const Kind& k : kinds) {
            SCOPED_TRACE(std::string(k.name) + " in state " + std::to_string(state));
            // The registers are put back for every round, because the one before leaves 255 in the
            // low byte.
            stfix::SetPresentingRegisters();
            handle_->engineState = state;
            const u32 high = Psr(k.psr) & ~0xFFu;
            // Any number, unchecked, its low 8 bits; told only when it changed.
            for (const u32 n : {9u, 9u, 0u, 300u, 255u}) {
                // From audio 1, the first 9 is told and the second is silent; 0 is stored here
                // although it is refused during play; 300 is stored and told as 44, its low 8
                // bits; 255 is stored as it stands, without an automatic choice.
                stdoubles::Reset();
                const u32 before = Psr(k.psr) & 0xFF;
                EXPECT_EQ(k.change(*this, n), 0);
                EXPECT_EQ(Psr(k.psr), high | (n & 0xFF));
                const std::vector<std::string> told =
                    (n & 0xFF) == before ? std::vector<std::string>{}
                                         : std::vector<std::string>{k.event + std::to_string(n & 0xFF)};
                EXPECT_EQ(calls(), told) << n;
            }
        }
    }
}

TEST_F(StreamChange, AnIGChangeWhileStoppedAsksForTheMenuToBeLoadedAgain) {
    handle_->engineState = PBC_STATE_STOPPED;
    ASSERT_EQ(IG(1), 0);
    // IG 1 is already in force, so asking for it again must not request a reload; only the move to
    // 2 sets the flag.
    EXPECT_EQ(handle_->igReloadPending, 0u);
    ASSERT_EQ(IG(2), 0);
    EXPECT_EQ(Psr(0) & 0xFF, 2u);
    EXPECT_EQ(handle_->igReloadPending, 1u);
    EXPECT_TRUE(calls().empty());
}

TEST_F(StreamChange, ANullHandleAndStream0AreRefused) {
    // A null handle gives -2, which sets it apart from the -1 of a refused stream number.
    EXPECT_EQ(PbcAvPresAudioChange(nullptr, 1, 0, 0), -2);
    EXPECT_EQ(PbcAvPresSecondaryAudioChange(nullptr, 1, 0, 0), -2);
    EXPECT_EQ(PbcAvPresSecondaryAudioEnable(nullptr, 1, 0, 0), -2);
    EXPECT_EQ(PbcAvPresIGChange(nullptr, 1, 0, 0), -2);
    EXPECT_TRUE(log_.contains("PbcAvPresAudioChange: NULL handle!"));

    for (const u32 state : {PBC_STATE_PLAYING, PBC_STATE_PAUSED}) {
        handle_->engineState = state;
        EXPECT_EQ(Audio(0), -1);
        EXPECT_EQ(SecondaryAudio(0, 0), -1);
        EXPECT_EQ(IG(0), -1);
    }
    // Stream 0 is no IG stream in any state.
    handle_->engineState = PBC_STATE_STOPPED;
    // IG 0 is tried while stopped as well because the two audio changes accept 0 in that state and
    // record it.
    EXPECT_EQ(IG(0), -1);
    EXPECT_TRUE(log_.contains("PbcAvPresIGChange: Invalid Param!"));
    // These checks cover all the calls above at once: no refusal has touched a register, the
    // reader or the decoders.
    EXPECT_EQ(Psr(0), 1u);
    EXPECT_EQ(Psr(1), 1u);
    EXPECT_EQ(Psr(14), 0xFF02u);
    EXPECT_TRUE(calls().empty());
}

}  // namespace

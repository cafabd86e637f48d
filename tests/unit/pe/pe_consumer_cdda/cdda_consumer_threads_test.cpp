// The CD audio consumer on the engine's tasks: samples to its sound with the
// payloads' positions, the DTS-CD switch within a stream's first second, the
// restart delay, the pause wait and DTS fast play.
#include <algorithm>
#include <utility>

#include "cd_consumer_rig.h"

namespace {

using namespace cdplay;

// Eight sectors, or 18816 bytes. The tests step positions by 8 from one payload of this size to
// the next.
constexpr size_t kBufferBytes = 8 * 2352;  // what the prefetcher reads at a time
// One second of 16-bit stereo at 44.1 kHz: 44100 * 2 * 2 = 176400 bytes. A DTS payload behind this
// many bytes of samples is expected to stay with the sound.
constexpr i32 kScanBytes = 176400;

using Words = std::vector<u16>;

// A DTS-CD payload as the disc holds it: frame headers of the packing, the
// 16-bit words little-endian, each frame `frameWords` long.
std::vector<u8> DtsPayload(bool fourteenBit, u16 blocks, size_t frames, size_t frameWords, size_t size) {
    // The low bits of the header carry `blocks`, and a frame holds (blocks + 1) * 32 samples, so
    // 15 gives 512 and 31 gives 1024. With 15, the 16-bit packing's third word is 0xFC3C; the
    // 14-bit packing splits the value over two words, 0x07F0 and 0x3C00.
    Words words;
    for (size_t f = 0; f < frames; ++f) {
        Words frame = fourteenBit ? Words{0x1FFF, 0xE800, static_cast<u16>(0x07F0 | (blocks >> 4)),
                                          static_cast<u16>((blocks & 0xF) << 10)}
                                  : Words{0x7FFE, 0x8001, static_cast<u16>(0xFC00 | (blocks << 2))};
        // The filler 0x0101 resembles no header word, so headers lie exactly `frameWords` apart.
        // `frameWords` must be at least 4, or the resize would cut the longer header short.
        frame.resize(frameWords, 0x0101);
        words.insert(words.end(), frame.begin(), frame.end());
    }
    // Bytes behind the last frame stay zero: 4 frames of 1000 words fill 8000 of 18816 bytes.
    // Frames that exceed `size` are cut off by the loop's second condition.
    std::vector<u8> out(size, 0);
    for (size_t i = 0; i < words.size() && 2 * i + 1 < size; ++i) {
        out[2 * i] = static_cast<u8>(words[i] & 0xFF);
        out[2 * i + 1] = static_cast<u8>(words[i] >> 8);
    }
    return out;
}
// Takes its argument by value, so the caller's bytes keep the disc's order. The disc's FE 7F
// becomes 7F FE; an odd last byte would stay where it is.
std::vector<u8> Swapped(std::vector<u8> bytes) {
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) std::swap(bytes[i], bytes[i + 1]);
    return bytes;
}
// Starts from the same value as a fresh digest, so it can equal the playback's digest only when
// these bytes are all that the playback has been fed.
u64 Digest(const std::vector<u8>& bytes) { return sd::DigestBytes(sd::kDigestStart, bytes); }
bdvd_audio_format_e AudioFormat() { return sd::Decoder(1).audio.format; }

class CddaConsumer : public CdConsumerTest {};

TEST_F(CddaConsumer, PlaysSamplesThroughItsSoundStartedAtTheSecondPayloadWithEachPosition) {
    ASSERT_NO_FATAL_FAILURE(StartCdda());
    ASSERT_NO_FATAL_FAILURE(Run());
    const std::vector<u32> positions = {150, 158, 166, 174};
    // The comparison at the end is exact, so anything recorded earlier has to go first.
    sa::ClearPlayedPcm();
    std::vector<u8> sent;
    u64 total = 0;
    for (size_t i = 0; i < positions.size(); ++i) {
        Message m{Pattern(kBufferBytes, static_cast<u8>(i)), positions[i]};
        m.begin = i == 0;
        m.end = i + 1 == positions.size();
        total += m.bytes.size();
        sent.insert(sent.end(), m.bytes.begin(), m.bytes.end());
        ASSERT_NO_FATAL_FAILURE(Send(m));
        if (i == 0) {
            // Waiting until the first payload is queued makes the next check meaningful: the sound
            // had its chance to start with one payload and did not. Sending the second payload
            // sooner would hide a premature start.
            ASSERT_TRUE(WaitUntil([&] { return sa::Sound(kCdSound).bytes_added == kBufferBytes; }));
            EXPECT_TRUE(StartsSinceRun().empty()) << "started with one payload queued";
        }
    }
    ASSERT_TRUE(WaitUntil([&] { return listener_.Count(PE_EVENT_END_OF_STREAM) == 1; }));
    ASSERT_TRUE(Drained());
    EXPECT_EQ(listener_.Positions(), positions);
    EXPECT_EQ(sa::Sound(kCdSound).bytes_added, total);
    // Queued bytes are played later than they are added, so a drained input does not yet mean that
    // the sound has played everything.
    ASSERT_TRUE(WaitUntil([&] { return sa::PlayedPcm(kCdSound).size() == total; }));
    EXPECT_TRUE(sa::PlayedPcm(kCdSound) == sent) << "the sound played other bytes";
    ASSERT_EQ(StartsSinceRun().size(), 1u);
    EXPECT_EQ(StartsSinceRun()[0].sound, kCdSound);
    EXPECT_EQ(sa::Sound(kCdSound).settings.sampling_rate, 44100u);
    EXPECT_EQ(sa::Sound(kCdSound).settings.channels, 2u);
    EXPECT_EQ(sa::Sound(kCdSound).settings.bits_per_sample, 16u);
    EXPECT_EQ(sd::Playback(kMainPlayback).bytes, 0u) << "samples reached the decoder";
    EXPECT_NE(AudioFormat(), kBdvdAudioFormatDtsCd);
}

// Where in the first second the DTS frames lie, and in which packing.
struct DtsCase {
    const char* name;
    bool fourteenBit;
    size_t pcmBefore;  // bytes of samples in the stream before the DTS payload
    // Whether the decoder, not the sound, is expected to receive the DTS payload.
    bool switches;
};
// GoogleTest finds this overload by the argument's type and prints the case's name in place of the
// raw bytes of the struct.
void PrintTo(const DtsCase& c, std::ostream* os) { *os << c.name; }

class CddaDtsSwitch : public CddaConsumer, public ::testing::WithParamInterface<DtsCase> {};

TEST_P(CddaDtsSwitch, TheSecondHeaderWithinTheFirstSecondFeedsTheDecoderByteSwapped) {
    const DtsCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartCdda());
    ASSERT_NO_FATAL_FAILURE(Run());
    const size_t pcmPayload = 44100;
    // The loop below sends whole payloads only. Another amount would be rounded up, and the
    // expected byte count of the sound would no longer match.
    ASSERT_EQ(c.pcmBefore % pcmPayload, 0u);
    u32 position = 150;
    // 44100 bytes are 18.75 sectors, so the position moves on by 19. This test does not check
    // positions.
    for (size_t sent = 0; sent < c.pcmBefore; sent += pcmPayload, position += 19) {
        Message m{std::vector<u8>(pcmPayload, 0), position};
        m.begin = sent == 0;
        ASSERT_NO_FATAL_FAILURE(Send(m));
    }
    const std::vector<u8> dts = DtsPayload(c.fourteenBit, 15, 4, 1000, kBufferBytes);
    Message m{dts, position};
    // Exactly one payload opens the stream: the first one of samples or, when there are none, the
    // DTS payload itself. A second begin would make the DTS payload the start of another stream.
    m.begin = c.pcmBefore == 0;
    ASSERT_NO_FATAL_FAILURE(Send(m));
    // The consumer works on its own task; its fields are read only after every payload has been
    // released.
    ASSERT_TRUE(Drained());
    auto* consumer = Consumer<cPEConsumer_CDDA>();
    EXPECT_EQ(consumer->m_bDtsMode.load(), c.switches ? 1u : 0u);
    if (c.switches) {
        EXPECT_EQ(AudioFormat(), kBdvdAudioFormatDtsCd);
        EXPECT_EQ(consumer->m_DtsFrameSamples, 512);
        EXPECT_EQ(consumer->m_DtsScanBudget, 0);
        // The sound is closed while the decoder has the stream, and the playback below has
        // received the DTS payload only.
        EXPECT_EQ(sa::Sound(kCdSound).play, sa::SoundPlay::Closed);
        EXPECT_EQ(sd::Playback(kMainPlayback).bytes, dts.size());
        EXPECT_EQ(sd::Playback(kMainPlayback).digest, Digest(Swapped(dts)));
    } else {
        EXPECT_EQ(sd::Playback(kMainPlayback).bytes, 0u);
        // In the late case all of the stream goes to the sound, the DTS payload included: 176400 +
        // 18816 = 195216 bytes.
        EXPECT_EQ(sa::Sound(kCdSound).bytes_added, c.pcmBefore + dts.size());
        EXPECT_LE(consumer->m_DtsScanBudget, 0);
    }
}

// The second header lies 2000 bytes into the DTS payload. In the third case that is 132300 + 2000
// = 134300, still below 176400, so the consumer switches; in the last case the payload only begins
// at 176400, when the scan is over.
INSTANTIATE_TEST_SUITE_P(
    Streams, CddaDtsSwitch,
    ::testing::Values(DtsCase{"16-bit packing at the start", false, 0, true},
                      DtsCase{"14-bit packing at the start", true, 0, true},
                      DtsCase{"14-bit packing late in the first second", true, 3 * 44100, true},
                      DtsCase{"16-bit packing after the first second", false, kScanBytes, false}));

TEST_F(CddaConsumer, AStreamWithoutDtsReturnsToTheSoundAndAnotherFrameSizeReconfigures) {
    ASSERT_NO_FATAL_FAILURE(StartCdda());
    ASSERT_NO_FATAL_FAILURE(Run());
    Message dts{DtsPayload(false, 15, 4, 1000, kBufferBytes), 150, true};
    ASSERT_NO_FATAL_FAILURE(Send(dts));
    ASSERT_TRUE(Drained());
    auto* consumer = Consumer<cPEConsumer_CDDA>();
    ASSERT_EQ(consumer->m_bDtsMode.load(), 1u);

    // The next stream's first payload holds no DTS: samples again.
    Message pcm{Pattern(kBufferBytes, 3), 300, true};
    ASSERT_NO_FATAL_FAILURE(Send(pcm));
    // The sound starts at its second payload, so one payload alone would not show that it was
    // started again.
    Message pcm2{Pattern(kBufferBytes, 4), 308};
    ASSERT_NO_FATAL_FAILURE(Send(pcm2));
    ASSERT_TRUE(Drained());
    EXPECT_EQ(consumer->m_bDtsMode.load(), 0u);
    EXPECT_EQ(AudioFormat(), bdvd_audio_format_lpcm_dvd);
    EXPECT_EQ(sa::Sound(kCdSound).bytes_added, 2 * kBufferBytes);
    EXPECT_EQ(StartsSinceRun().size(), 1u) << "the reopened sound was not started";

    // DTS with 1024 samples a frame, then with the same size again.
    Message big{DtsPayload(true, 31, 4, 2000, kBufferBytes), 450, true};
    ASSERT_NO_FATAL_FAILURE(Send(big));
    ASSERT_TRUE(Drained());
    EXPECT_EQ(consumer->m_DtsFrameSamples, 1024);
    // Taken after the drain, so the configuration for 1024 samples is already in the log and only
    // calls caused by the next stream are searched.
    const size_t callsBefore = sd::CallLog().size();
    Message same{DtsPayload(true, 31, 4, 2000, kBufferBytes), 600, true};
    ASSERT_NO_FATAL_FAILURE(Send(same));
    ASSERT_TRUE(Drained());
    const std::vector<std::string> log = sd::CallLog();
    EXPECT_TRUE(
        std::none_of(log.begin() + static_cast<long>(callsBefore), log.end(),
                     [](const std::string& line) { return line.find("select_audio") != std::string::npos; }))
        << "the same frame size reconfigured the decoder";
    // The three DTS payloads, 3 * 18816 = 56448 bytes; the two payloads of samples between them
    // are not counted.
    EXPECT_EQ(sd::Playback(kMainPlayback).bytes, 3 * kBufferBytes);
}

TEST_F(CddaConsumer, DtsFastPlayDropsEachPayloadAfter200MsWhileSamplesKeepPlaying) {
    ASSERT_NO_FATAL_FAILURE(StartCdda());
    ASSERT_NO_FATAL_FAILURE(Run());
    ASSERT_NO_FATAL_FAILURE(Send({DtsPayload(false, 15, 4, 1000, kBufferBytes), 150, true}));
    ASSERT_TRUE(Drained());
    // The first payload went through at normal rate. This count must not grow while the fast ones
    // are dropped.
    const u64 fed = sd::Playback(kMainPlayback).bytes;
    ASSERT_NO_FATAL_FAILURE(SetRate(4000, 1));
    for (u32 i = 1; i <= 3; ++i)
        ASSERT_NO_FATAL_FAILURE(Send({DtsPayload(false, 15, 4, 1000, kBufferBytes), 150 + 8 * i}));
    ASSERT_TRUE(Drained());
    EXPECT_EQ(sd::Playback(kMainPlayback).bytes, fed) << "fast DTS reached the decoder";
    const auto positions = listener_.All(PE_EVENT_POSITION);
    ASSERT_EQ(positions.size(), 4u);
    // Starts at 2 because only the gaps between two fast payloads are sure to hold a full wait;
    // entry 0 belongs to the payload sent before the rate change.
    for (size_t i = 2; i < positions.size(); ++i)
        EXPECT_GE(positions[i].atMsec - positions[i - 1].atMsec, 200u);

    // Samples at the same rate go on to the sound.
    ASSERT_NO_FATAL_FAILURE(Send({Pattern(kBufferBytes, 1), 400, true}));
    ASSERT_NO_FATAL_FAILURE(Send({Pattern(kBufferBytes, 2), 408}));
    ASSERT_TRUE(Drained());
    EXPECT_EQ(sa::Sound(kCdSound).bytes_added, 2 * kBufferBytes);
}

TEST_F(CddaConsumer, RateChangesReachNoDecoder) {
    ASSERT_NO_FATAL_FAILURE(StartCdda());
    ASSERT_NO_FATAL_FAILURE(Run());
    // Configuring and starting the engine make decoder calls of their own, so only the log behind
    // this point counts.
    const size_t callsBefore = sd::CallLog().size();
    ASSERT_NO_FATAL_FAILURE(SetRate(2000, 1));
    ASSERT_NO_FATAL_FAILURE(SetRate(1000));
    const std::vector<std::string> log = sd::CallLog();
    EXPECT_TRUE(std::none_of(
        log.begin() + static_cast<long>(callsBefore), log.end(),
        [](const std::string& line) { return line.find("bdvd_decode_set") != std::string::npos; }));
    EXPECT_EQ(Consumer<cPEConsumer_CDDA>()->PlayRate().rate, 1000u);
}

TEST_F(CddaConsumer, TheFirstStartAndEachStartAfterAStopWait1200Ms) {
    ASSERT_NO_FATAL_FAILURE(StartCdda());
    // SetUp cleared this flag, so it is set here, before Run, for the start to find it.
    cPEConsumer_CDDA::s_bCddaRestartDelay = 1;
    // Read before Run, so the measured time covers the whole delay wherever between the request
    // and the first position it is spent.
    const u64 asked = NowMsec();
    ASSERT_NO_FATAL_FAILURE(Run());
    ASSERT_NO_FATAL_FAILURE(Send({Pattern(kBufferBytes, 1), 150, true}));
    ASSERT_NO_FATAL_FAILURE(Send({Pattern(kBufferBytes, 1), 158}));
    ASSERT_TRUE(WaitUntil([&] { return listener_.Count(PE_EVENT_POSITION) == 2; }));
    EXPECT_GE(listener_.All(PE_EVENT_POSITION)[0].atMsec - asked, 1200u);
    // The start has used up the flag; the stop below is expected to set it again.
    EXPECT_EQ(cPEConsumer_CDDA::s_bCddaRestartDelay.load(), 0);
    ASSERT_TRUE(Drained());

    // A run while running waits no more; one after a stop waits again.
    ASSERT_EQ(PEiStreamCtrlStop(pe_, 0), 0);
    EXPECT_EQ(cPEConsumer_CDDA::s_bCddaRestartDelay.load(), 1);
    const u64 restarted = NowMsec();
    ASSERT_NO_FATAL_FAILURE(Run());
    ASSERT_NO_FATAL_FAILURE(Send({Pattern(kBufferBytes, 2), 300, true}));
    ASSERT_NO_FATAL_FAILURE(Send({Pattern(kBufferBytes, 2), 308}));
    ASSERT_TRUE(WaitUntil([&] { return listener_.Count(PE_EVENT_POSITION) == 4; }));
    // Entries 0 and 1 come from the first run, so entry 2 is the first position after the restart.
    EXPECT_GE(listener_.All(PE_EVENT_POSITION)[2].atMsec - restarted, 1200u);
    ASSERT_TRUE(Drained());
}

TEST_F(CddaConsumer, WithoutTheRestartFlagRunStartsAtOnce) {
    ASSERT_NO_FATAL_FAILURE(StartCdda());
    const u64 asked = NowMsec();
    ASSERT_NO_FATAL_FAILURE(Run());
    ASSERT_NO_FATAL_FAILURE(Send({Pattern(kBufferBytes, 1), 150, true}));
    ASSERT_NO_FATAL_FAILURE(Send({Pattern(kBufferBytes, 1), 158}));
    ASSERT_TRUE(WaitUntil([&] { return listener_.Count(PE_EVENT_POSITION) == 2; }));
    EXPECT_LT(listener_.All(PE_EVENT_POSITION)[0].atMsec - asked, 1200u);
    ASSERT_TRUE(Drained());
}

TEST_F(CddaConsumer, APausedPayloadWaitsUntilResumeAndAFlushDropsIt) {
    ASSERT_NO_FATAL_FAILURE(StartCdda());
    ASSERT_NO_FATAL_FAILURE(Run());
    ASSERT_EQ(PEiStreamCtrlPause(pe_), 0);
    ASSERT_NO_FATAL_FAILURE(Send({Pattern(kBufferBytes, 1), 150, true}));
    // Leaves the consumer ample time to handle the payload if the pause did not hold it back;
    // without the delay the zero counts below would prove nothing.
    OS_TaskDelayMsec(500);
    EXPECT_EQ(listener_.Count(PE_EVENT_POSITION), 0u) << "a paused payload was handled";
    EXPECT_EQ(sa::Sound(kCdSound).bytes_added, 0u);
    ASSERT_EQ(PEiStreamCtrlResume(pe_), 0);
    ASSERT_NO_FATAL_FAILURE(Send({Pattern(kBufferBytes, 2), 158}));
    ASSERT_TRUE(Drained());
    EXPECT_EQ(listener_.Positions(), (std::vector<u32>{150, 158}));
    EXPECT_EQ(sa::Sound(kCdSound).bytes_added, 2 * kBufferBytes);

    ASSERT_EQ(PEiStreamCtrlPause(pe_), 0);
    ASSERT_NO_FATAL_FAILURE(Send({Pattern(kBufferBytes, 3), 166}));
    // Gives the consumer time to take the payload from the input, so that the flush meets one
    // waiting in the pause and not one still queued.
    OS_TaskDelayMsec(300);
    ASSERT_EQ(PEiStreamCtrlFlush(pe_, PE_ISTREAMCTRL_INPUT_MAIN), 0);
    // There is no resume here, so the payload can return to the pool only through the flush.
    ASSERT_TRUE(Drained()) << "the waiting payload did not go back";
    EXPECT_EQ(listener_.Positions(), (std::vector<u32>{150, 158})) << "the flushed payload was handled";
}

}  // namespace

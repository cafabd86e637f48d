// Primary and secondary audio selection over STN tables read from playlist
// bytes: the classes of the user's language and surround output, the
// LPCM 192 kHz rule, what a secondary video or primary audio admits, and the
// stereoscopic rule.
#include "stn_fixture.h"

using namespace stnfix;
using mplsfix::audio;

namespace {

// Feeds the audio selectors a table and a register snapshot and compares the stream number they
// store. Each case fills an Stn, which table() turns into playlist bytes and loads into the
// database, and adjusts the snapshot from player(), so no engine or live register takes part.
// Stream numbers count from 1, and 255 stands for no stream. The selectors return 0 even when they
// find nothing, so the stored number has to be checked as well.
constexpr u8 kLpcm = 0x80, kAc3 = 0x81, kDts = 0x82, kTrueHd = 0x83, kEac3 = 0x84, kDtsHdMa = 0x86;
constexpr u8 kStereo = 3, kMulti = 6, kStereoAndMulti = 12;
constexpr u8 k48k = 1, k96k = 4, k192k = 5;

// current and expected are stream numbers, so 2 means streams[1]; a current of 0 matches no stream
// and forces a fresh choice.
struct AudioCase {
    const char* name;
    std::vector<Stream> streams;
    u32 psr15;
    const char* preferred;
    u32 current;
    u32 expected;
};

class StnAudio : public StnTest {};

TEST_F(StnAudio, ChoosesByLanguageSurroundAndCapability) {
    const Stream ac3Stereo = audio(0x1100, kAc3, kStereo, k48k, "fra");
    // The order of preference is language with surround, language, surround, then the first
    // playable stream. In the second case streams 1, 2 and 3 match by language, by surround and by
    // both, so 3 wins. A playable current stream comes before all of these. AC-3 stays playable
    // even with psr15 at 0; the bits decide only whether it counts as surround.
    const std::vector<AudioCase> cases = {
        {"surround beats stereo when no stream has the language",
         {ac3Stereo, audio(0x1101, kAc3, kMulti, k48k, "fra"), audio(0x1102, kAc3, kStereo, k48k, "deu")},
         0x20,
         "eng",
         0,
         2},
        {"language and surround beat language alone",
         {audio(0x1100, kAc3, kStereo, k48k, "eng"), audio(0x1101, kAc3, kMulti, k48k, "fra"),
          audio(0x1102, kAc3, kMulti, k48k, "eng")},
         0x20,
         "eng",
         0,
         3},
        {"language alone beats surround alone",
         {audio(0x1100, kAc3, kMulti, k48k, "fra"), audio(0x1101, kAc3, kStereo, k48k, "eng")},
         0x20,
         "eng",
         0,
         2},
        {"without surround output the first playable stream",
         {ac3Stereo, audio(0x1101, kAc3, kMulti, k48k, "deu")},
         0x10,
         "eng",
         0,
         1},
        {"a playable current stream is kept",
         {ac3Stereo, audio(0x1101, kAc3, kMulti, k48k, "eng")},
         0x20,
         "eng",
         1,
         1},
        {"a current number above the count is replaced", {ac3Stereo}, 0, "eng", 2, 1},
        {"current LPCM 192 kHz without its capability is replaced",
         {audio(0x1100, kLpcm, kStereo, k192k, "eng"), ac3Stereo},
         0x1,
         "eng",
         1,
         2},
        {"current LPCM 192 kHz with its capability is kept",
         {audio(0x1100, kLpcm, kStereo, k192k, "eng"), ac3Stereo},
         0x4,
         "fra",
         1,
         1},
        {"nothing playable gives no stream",
         {audio(0x1100, kLpcm, kMulti, k192k, "eng")},
         0x2,
         "eng",
         0,
         255},
        {"no audio entries keep the current number", {}, 0xAAAA, "eng", 255, 255},
    };
    for (const AudioCase& c : cases) {
        SCOPED_TRACE(c.name);
        Stn stn;
        stn.pa = c.streams;
        // The pointer leads into the playlist database, which table() loads anew on each call, so
        // it is used only within its own iteration.
        const tagSTN_TABLE_db* t = table(stn);
        ASSERT_NE(t, nullptr);
        tagPBC_STN_PSRS psrs = player();
        psrs.audioCapability = c.psr15;
        psrs.audioLanguage = lang(c.preferred);
        // No case expects this value, so it shows that the selector stored a result even when it
        // just keeps the current number.
        u32 result = 0xDEAD;
        EXPECT_EQ(PbcStnSelectAudioFrom(psrs, c.current, t, &result), 0);
        EXPECT_EQ(result, c.expected);
    }
}

struct SurroundCase {
    const char* name;
    u8 coding, presentation, frequency;
    u32 psr15;
    bool surround;
};

// Two streams of one language, a stereo AC-3 first: the second is chosen
// exactly when it counts as surround-capable.
TEST_F(StnAudio, SurroundFieldsOfEachCoding) {
    // Each coding reads a two-bit field of psr15, and its upper bit means surround: 0x20 is the
    // upper bit of bits 4-5, 0x10 the lower. 0xAAAA sets the upper bit of all eight fields, so a
    // false beside it must come from the presentation, frequency or coding. E-AC-3 passes with
    // either its own field or that of AC-3.
    const std::vector<SurroundCase> cases = {
        {"LPCM 48 kHz by bits 0-1", kLpcm, kMulti, k48k, 0x2, true},
        {"LPCM 96 kHz needs bits 0-1", kLpcm, kMulti, k96k, 0x8, false},
        {"LPCM 192 kHz by bits 2-3", kLpcm, kMulti, k192k, 0x8, true},
        {"LPCM at another frequency never", kLpcm, kMulti, 3, 0xAAAA, false},
        {"stereo is never surround", kAc3, kStereo, k48k, 0xAAAA, false},
        {"AC-3 by bits 4-5", kAc3, kStereoAndMulti, k48k, 0x20, true},
        {"AC-3 needs the upper bit", kAc3, kMulti, k48k, 0x10, false},
        {"DTS by bits 8-9", kDts, kMulti, k48k, 0x200, true},
        {"E-AC-3 by bits 6-7", kEac3, kMulti, k48k, 0x80, true},
        {"E-AC-3 through its AC-3 core", kEac3, kMulti, k48k, 0x20, true},
        {"DTS-HD 6 channels through the DTS core", kDtsHdMa, kMulti, k48k, 0x200, true},
        {"DTS-HD stereo plus multi needs bits 10-11", kDtsHdMa, kStereoAndMulti, k48k, 0x200, false},
        {"DTS-HD by bits 10-11", kDtsHdMa, kStereoAndMulti, k48k, 0x800, true},
        {"TrueHD 6 channels by bits 12-13", kTrueHd, kMulti, k48k, 0x2000, true},
        {"TrueHD stereo plus multi needs bits 14-15", kTrueHd, kStereoAndMulti, k48k, 0x2000, false},
        {"TrueHD by bits 14-15", kTrueHd, kStereoAndMulti, k48k, 0x8000, true},
        {"an unknown coding never", 0xA1, kMulti, k48k, 0xAAAA, false},
    };
    for (const SurroundCase& c : cases) {
        SCOPED_TRACE(c.name);
        Stn stn;
        // Both streams share the preferred language, so only surround can lift the second above
        // the first; without it the tie goes to stream 1.
        stn.pa = {audio(0x1100, kAc3, kStereo, k48k, "eng"),
                  audio(0x1101, c.coding, c.presentation, c.frequency, "eng")};
        const tagSTN_TABLE_db* t = table(stn);
        ASSERT_NE(t, nullptr);
        tagPBC_STN_PSRS psrs = player();
        psrs.audioCapability = c.psr15;
        psrs.audioLanguage = lang("eng");
        LogCapture log;
        u32 result = 0;
        EXPECT_EQ(PbcStnSelectAudioFrom(psrs, 0, t, &result), 0);
        EXPECT_EQ(result, c.surround ? 2u : 1u);
        // An unknown coding is logged but is no error: the call still returns 0 and the stereo
        // stream is chosen. The capture is new for each case, so the line belongs to this one.
        if (c.coding == 0xA1) {
            EXPECT_TRUE(log.contains("pbcstnselectCheckAudioCapability: UNKNOWN STREAM_CODING_TYPE (0xa1)"));
        }
    }
}

// The reference lists count from 0 while the stream numbers count from 1: a videoAudioRefs of {1}
// admits secondary audio 2, and a secondary audio with refs {0} is admitted by primary audio 1. A
// secondaryVideo of 0 means none is selected.
struct SecondaryAudioCase {
    const char* name;
    std::vector<SecAudio> secondary;
    std::vector<u8> videoAudioRefs;  // refs of the one secondary video entry
    u32 current, secondaryVideo, primaryAudio;
    u32 psr22, psr24;
    u32 expected;
};

TEST_F(StnAudio, SecondaryAudioAdmissionLanguageAndStereoRule) {
    // Coding 0xA1 is unknown to the primary surround check but is an ordinary choice for secondary
    // audio.
    const Stream eng = audio(0x1A00, 0xA1, kStereo, k48k, "eng");
    const Stream fra = audio(0x1A01, 0xA1, kStereo, k48k, "fra");
    // With a secondary video selected its list alone decides: in the second case the entry refers
    // to the primary audio in use, yet the empty list gives 255. The stereoscopic rule comes last
    // and overrides even a kept number; 0x3F against 0x40 shows that bit 6 of psr24 is the one
    // that lifts it.
    const std::vector<SecondaryAudioCase> cases = {
        {"the secondary video's list admits", {{eng, {0}}, {fra, {0}}}, {1}, 255, 1, 1, 0, 0, 2},
        {"an empty secondary video list admits nothing", {{eng, {0}}}, {}, 255, 1, 1, 0, 0, 255},
        {"without secondary video the primary audio's reference admits",
         {{eng, {0}}, {fra, {1}}},
         {},
         255,
         0,
         2,
         0,
         0,
         2},
        {"the primary audio's language wins", {{eng, {1}}, {fra, {1}}}, {}, 255, 0, 2, 0, 0, 2},
        {"else the first admitted", {{fra, {0}}, {fra, {0}}}, {}, 255, 0, 1, 0, 0, 1},
        {"an admitted current number is kept", {{fra, {1}}, {eng, {1}}}, {}, 2, 0, 2, 0, 0, 2},
        {"an unadmitted current number is replaced", {{eng, {0}}, {fra, {1}}}, {}, 1, 0, 2, 0, 0, 2},
        {"an invalid primary audio admits nothing", {{eng, {0}}}, {}, 255, 0, 9, 0, 0, 255},
        {"no entries keep the current number", {}, {}, 7, 0, 1, 0, 0, 7},
        {"stereoscopic output removes it", {{eng, {0}}}, {}, 255, 0, 1, 1, 0, 255},
        {"stereoscopic output removes even the kept number", {}, {}, 7, 0, 1, 1, 0x3F, 255},
        {"unless the player mixes it in 3D", {{eng, {0}}}, {}, 255, 0, 1, 1, 0x40, 1},
    };
    for (const SecondaryAudioCase& c : cases) {
        SCOPED_TRACE(c.name);
        Stn stn;
        // Primary audio 1 eng, 2 fra.
        stn.pa = {audio(0x1100, kAc3, kStereo, k48k, "eng"), audio(0x1101, kAc3, kStereo, k48k, "fra")};
        stn.sa = c.secondary;
        // The table has a secondary video entry in every case; whether its list counts depends on
        // the number passed to the selector.
        stn.sv = {SecVideo{.s = mplsfix::video(0x1B00, 3, 1), .audioRefs = c.videoAudioRefs}};
        const tagSTN_TABLE_db* t = table(stn);
        ASSERT_NE(t, nullptr);
        tagPBC_STN_PSRS psrs = player();
        psrs.stereoStatus = c.psr22;
        psrs.stereoCapability = c.psr24;
        u32 result = 0xDEAD;
        EXPECT_EQ(
            PbcStnSelectSecondaryAudioFrom(psrs, c.current, t, &result, c.secondaryVideo, c.primaryAudio), 0);
        EXPECT_EQ(result, c.expected);
    }
}

TEST_F(StnAudio, SecondaryAudioNeedsAProfileWithSecondaryStreams) {
    Stn stn;
    stn.pa = {audio(0x1100, kAc3, kStereo, k48k, "eng")};
    stn.sa = {SecAudio{.s = audio(0x1A00, 0xA1, kStereo, k48k, "eng"), .refs = {0}}};
    const tagSTN_TABLE_db* t = table(stn);
    ASSERT_NE(t, nullptr);
    // The profile sits in the upper 16 bits, so 2 becomes 0x20000. The only entry is admitted by
    // primary audio 1, which leaves the profile as the sole reason for the -1, and a refusal must
    // not touch the result.
    for (u32 profile : {0u, 2u, 4u}) {
        tagPBC_STN_PSRS psrs = player();
        psrs.profile = profile << 16;
        u32 result = 0xDEAD;
        EXPECT_EQ(PbcStnSelectSecondaryAudioFrom(psrs, 255, t, &result, 0, 1), -1);
        EXPECT_EQ(result, 0xDEADu);
    }
    tagPBC_STN_PSRS psrs = player();
    // Profile 3 is accepted like the 1 that player() sets, although 2 and 4 are refused, so the
    // rule is not a simple minimum.
    psrs.profile = 3u << 16;
    u32 result = 0;
    EXPECT_EQ(PbcStnSelectSecondaryAudioFrom(psrs, 255, t, &result, 0, 1), 0);
    EXPECT_EQ(result, 1u);
}

}  // namespace

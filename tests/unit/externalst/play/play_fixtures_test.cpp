// Every side subtitle fixture in every encoding played through the whole
// engine on the virtual clock, its cues against ffprobe's listing of the
// file through ffmpeg's own demuxer: each entry drawn within a step of its
// start and erased at its end, the frame-timed kinds at every frame-rate
// code, and a skip into the third entry making it current.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "doubles/externalst_doubles.h"
#include "doubles/next_symbol.h"
#include "externalst/Source/ExternalST_render.h"
#include "side_play.h"

extern "C" i32 ExternalSTRenderErase(void) {
    static auto real = NextSymbol<i32 (*)(void)>("ExternalSTRenderErase");
    sideplay::NoteErase();
    return real();
}

namespace {

using sidesubs::Encoding;
using sidesubs::Kind;
using sidesubs::Rate;

int g_pe;  // the PE handle the engine passes to the video-time query; never read

u32 VirtualVideoTime() { return externalst_test::VideoTimeNow(); }
void StartVirtualVideo(u32 at) { externalst_test::VideoTimeRunsFrom(at); }

const Rate& RateOf(u32 code) {
    for (const Rate& r : sidesubs::kRates)
        if (r.code == code) return r;
    return sidesubs::kRates[2];
}

std::vector<u8> Image(const Encoding& e, const Kind& k) {
    const std::vector<u8> image = media::ReadFile(sidesubs::Path(e.folder, k.file));
    EXPECT_FALSE(image.empty()) << sidesubs::Path(e.folder, k.file) << " is missing: build the fixtures target";
    return image;
}

bool Utf16(const Encoding& e) { return e.engineEncoding == 1 || e.engineEncoding == 2; }
bool Named(const Kind& k, const char* file) { return std::string(k.file) == file; }

// ffmpeg's SubRip, SubViewer 2, MicroDVD and bracket packets are the entry's
// own bytes (SAMI's hold their tags, SSA's the event's other fields): in the
// encodings that keep those bytes, the engine's entry text is the packet's.
bool SameTextAsPacket(const Encoding& e, const Kind& k) {
    const std::string folder = e.folder;
    return (folder == "utf8" || folder == "utf8bom") && k.type != sidesubs::kSmi && k.type != sidesubs::kSsa;
}

// What the engine makes of the fixtures where it does not show every cue:
// SubViewer 1's parse reads nothing, so its entries have no text and each due
// draw finds none, and its UTF-16 kind is refused. (SubViewer 2's header, as
// subs writes it, ends in "[STYLE]" and "[SIZE]" with no "[FONT]" line: the
// reader starts at the first stamp line after it, so that every cue shows.)
enum class Shows { All, NoText, Refused };
Shows WhatShows(const Encoding& e, const Kind& k) {
    if (Named(k, "subviewer1.sub")) return Utf16(e) ? Shows::Refused : Shows::NoText;
    return Shows::All;
}

struct Case {
    const Kind* kind;
    const Encoding* encoding;
    u32 rateCode;
};

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    std::string n = std::string(info.param.encoding->folder) + "_" + info.param.kind->file + "_rate" +
                    std::to_string(info.param.rateCode);
    for (char& c : n)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return n;
}

class SideFixturePlay : public ::testing::TestWithParam<Case> {
protected:
    void TearDown() override { externalst_test::VideoTimeOff(); }
    sideplay::World world_;
};

TEST_P(SideFixturePlay, DrawsEachCueAtItsStartAndErasesItAtItsEnd) {
    const Case& c = GetParam();
    const Rate& rate = RateOf(c.rateCode);
    const std::vector<sideplay::Cue> cues = sideplay::ExpectedCues(*c.kind, rate);
    ASSERT_EQ(cues.size(), 8u) << "ffprobe's listing of " << c.kind->oracle;
    const std::vector<u8> image = Image(*c.encoding, *c.kind);
    const sideplay::Played p = sideplay::Play(image, c.kind->type, c.rateCode, 0, sideplay::PlayMsFor(cues, 0), &g_pe,
                                              &StartVirtualVideo, &VirtualVideoTime);
    ASSERT_EQ(p.created, 0);
    switch (WhatShows(*c.encoding, *c.kind)) {
    case Shows::Refused:
        EXPECT_EQ(p.parseInit, -1);
        EXPECT_TRUE(p.events.empty());
        return;
    case Shows::NoText:
        ASSERT_EQ(p.parseInit, 0);
        EXPECT_FALSE(p.events.empty()) << "the engine passes through its states";
        for (const sideplay::Event& ev : p.events) EXPECT_EQ(ev.text, "");
        return;
    case Shows::All:
        break;
    }
    ASSERT_EQ(p.parseInit, 0);
    ASSERT_EQ(p.started, 0);
    sideplay::ExpectTimeline(p, cues, std::string(c.encoding->folder) + "/" + c.kind->file,
                             SameTextAsPacket(*c.encoding, *c.kind));
}

TEST_P(SideFixturePlay, ASkipIntoTheThirdEntryMakesItCurrent) {
    const Case& c = GetParam();
    const Shows shows = WhatShows(*c.encoding, *c.kind);
    const Rate& rate = RateOf(c.rateCode);
    const std::vector<sideplay::Cue> cues = sideplay::ExpectedCues(*c.kind, rate);
    ASSERT_EQ(cues.size(), 8u);
    const u32 middle = cues[2].start + (cues[2].end - cues[2].start) / 2;
    // At the fastest rates the third entry's whole seconds are empty: the
    // skip then makes the first entry that ends after its time current.
    size_t current = 0;
    while (current < cues.size() && cues[current].end <= middle) ++current;
    ASSERT_LT(current, cues.size());
    const std::vector<u8> image = Image(*c.encoding, *c.kind);
    const sideplay::Played p = sideplay::Play(image, c.kind->type, c.rateCode, middle,
                                              sideplay::PlayMsFor(cues, middle), &g_pe, &StartVirtualVideo,
                                              &VirtualVideoTime);
    if (shows == Shows::Refused) {
        EXPECT_EQ(p.parseInit, -1);
        return;
    }
    if (shows == Shows::NoText) {
        // SubViewer 1's skip succeeds without reading.
        ASSERT_EQ(p.parseInit, 0);
        EXPECT_EQ(p.skip, 0);
        EXPECT_EQ(p.afterSkip.pui8Text, nullptr);
        for (const sideplay::Event& ev : p.events) EXPECT_EQ(ev.text, "");
        return;
    }
    ASSERT_EQ(p.parseInit, 0);
    ASSERT_EQ(p.skipInit, 0);
    ASSERT_EQ(p.skip, 0);
    EXPECT_EQ(p.afterSkip.ui32ParseState, 1u);
    EXPECT_EQ(p.afterSkip.ui32StartTime, cues[current].start);
    EXPECT_EQ(p.afterSkip.ui32EndTime, cues[current].end);
    if (cues[2].end > cues[2].start) {
        EXPECT_EQ(current, 2u);
    }
    ASSERT_EQ(p.started, 0);
    sideplay::ExpectTimeline(p, std::vector<sideplay::Cue>(cues.begin() + static_cast<std::ptrdiff_t>(current), cues.end()),
                             std::string("from the third entry of ") + c.encoding->folder + "/" + c.kind->file);
}

std::vector<Case> EveryFixture() {
    std::vector<Case> v;
    for (const Encoding& e : sidesubs::kEncodings) {
        if (std::string(e.folder) == "utf16") continue;  // SideFixtureUnmarked
        for (const Kind& k : sidesubs::kKinds) v.push_back({&k, &e, 3});
    }
    return v;
}
INSTANTIATE_TEST_SUITE_P(AtTwentyFive, SideFixturePlay, ::testing::ValuesIn(EveryFixture()), CaseName);

// The frame-timed kinds at every other frame-rate code, in a byte and a
// UTF-16 encoding: whole seconds of each rate.
std::vector<Case> FrameKindsAtEveryRate() {
    std::vector<Case> v;
    for (const Encoding& e : sidesubs::kEncodings) {
        if (std::string(e.folder) != "utf8" && std::string(e.folder) != "utf16be") continue;
        for (const Kind& k : sidesubs::kKinds)
            if (k.frames)
                for (const Rate& r : sidesubs::kRates)
                    if (r.code != 3) v.push_back({&k, &e, r.code});
    }
    return v;
}
INSTANTIATE_TEST_SUITE_P(FrameRates, SideFixturePlay, ::testing::ValuesIn(FrameKindsAtEveryRate()), CaseName);

// UTF-16 without a byte-order mark is read as bytes: whatever it shows, the
// play ends, the engine is deleted, and nothing is read past the image.
class SideFixtureUnmarked : public ::testing::TestWithParam<const Kind*> {
protected:
    void TearDown() override { externalst_test::VideoTimeOff(); }
    sideplay::World world_;
};

TEST_P(SideFixtureUnmarked, ShowsWhatItCanAndEnds) {
    const Kind& k = *GetParam();
    const Encoding& e = sidesubs::kEncodings[4];
    ASSERT_EQ(std::string(e.folder), "utf16");
    const std::vector<u8> image = Image(e, k);
    const sideplay::Played p =
        sideplay::Play(image, k.type, 3, 0, 15000, &g_pe, &StartVirtualVideo, &VirtualVideoTime);
    ASSERT_EQ(p.created, 0);
    size_t draws = 0;
    for (const sideplay::Event& ev : p.events) draws += ev.draw;
    EXPECT_LE(draws, 8u);
}

INSTANTIATE_TEST_SUITE_P(Utf16WithoutMark, SideFixtureUnmarked,
                         ::testing::Values(&sidesubs::kKinds[0], &sidesubs::kKinds[1], &sidesubs::kKinds[2],
                                           &sidesubs::kKinds[3], &sidesubs::kKinds[4], &sidesubs::kKinds[5],
                                           &sidesubs::kKinds[6], &sidesubs::kKinds[7], &sidesubs::kKinds[8]),
                         [](const ::testing::TestParamInfo<const Kind*>& info) {
                             std::string n = info.param->file;
                             for (char& c : n)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return n;
                         });

}  // namespace

// Showing, hiding and switching forced subtitles off: which decoder each
// stream type reaches, with which handle and visibility, and how its answer
// becomes the status, over decoders answered by this binary.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "mst/mst.h"
#include "pe/pe_app/pe_app.h"
#include "pe/pe_app/pe_status.h"
#include "pe/pe_iconfig/windows/pe_iconfig_subpic.h"
#include "pe/pe_istreamctrl/pe_istreamctrl.h"
#include "pg_decode/pg_decode.h"

namespace {

// Distinct stand-in handles, so that a call with the wrong decoder's handle shows.
int gSpu = 0, gMst = 0, gTextST = 0;
char gPgDecoder = 0;
tag_PGInfo* const gPg = reinterpret_cast<tag_PGInfo*>(&gPgDecoder);

// One switch for both answer conventions: ZeroAnswer and WordAnswer turn it into their own success
// or refusal value. SetUp leaves it and gPgState alone, so a test that depends on them has to set
// both itself, as the two parameterised tests do.
bool gDecoderOk = true;
u32 gPgState = PG_STATE_RUNNING;
// Calls in the order they arrive. Tests compare the whole list, so an extra call, a missing one or
// a changed order fails just as a wrong decoder does.
std::vector<std::string> gCalls;

// Turns a handle back into a readable name, so a mix-up appears in the log as, say,
// "SPUShow(mst)". Null has no name of its own and comes out as "other".
std::string Handle(const void* h) {
    if (h == &gSpu) return "spu";
    if (h == &gMst) return "mst";
    if (h == gPg) return "pg";
    if (h == &gTextST) return "textst";
    return "other";
}

// Answer of the SPU and TextST calls, where 0 is success and a refusal is negative. The call is
// logged before the answer is chosen, so a refused call still appears in the expected lists.
int ZeroAnswer(std::string call) {
    gCalls.push_back(std::move(call));
    return gDecoderOk ? 0 : -8;
}
// A refusal answers 0: success is 0x70000 alone, not "anything but a refusal".
u32 WordAnswer(std::string call) {
    gCalls.push_back(std::move(call));
    return gDecoderOk ? 0x70000u : 0u;
}

}  // namespace

// These definitions need external C linkage, and so stand outside the unnamed namespace, for the
// calls of the code under test to link to them. They can still use the helpers above, which are
// visible throughout this source file.
extern "C" int SPUShow(void* d) { return ZeroAnswer("SPUShow(" + Handle(d) + ")"); }
extern "C" int SPUHide(void* d) { return ZeroAnswer("SPUHide(" + Handle(d) + ")"); }
extern "C" int SPUDisableForced(void* d) { return ZeroAnswer("SPUDisableForced(" + Handle(d) + ")"); }
extern "C" int TextSTShow(void* d) { return ZeroAnswer("TextSTShow(" + Handle(d) + ")"); }
extern "C" int TextSTForceHide(void* d) { return ZeroAnswer("TextSTForceHide(" + Handle(d) + ")"); }
extern "C" int TextSTHide(void* d) { return ZeroAnswer("TextSTHide(" + Handle(d) + ")"); }
// The visibility is logged as a plain number, which lets the tables tell the requests apart: 0 for
// a show, 1 for a hide, 2 for switching forced subtitles off. PGShowHide is logged the same way.
extern "C" u32 MSTShowHide(void* d, u32 visibility) {
    return WordAnswer("MSTShowHide(" + Handle(d) + ", " + std::to_string(visibility) + ")");
}
extern "C" u32 PGShowHide(tag_PGInfo* d, u32 mode) {
    return WordAnswer("PGShowHide(" + Handle(d) + ", " + std::to_string(mode) + ")");
}
// The state query is logged too, so the tables also prove when the graphics decoder is consulted
// and that this happens before the show or hide. Its answer comes from gPgState and is not
// affected by gDecoderOk.
extern "C" u32 PGGetState(tag_PGInfo* d) {
    gCalls.push_back("PGGetState(" + Handle(d) + ")");
    return gPgState;
}

namespace {

using Strings = std::vector<std::string>;

// One row drives a show and then a hide under the same stream type, graphics state and decoder
// answer, and both must end in the same status.
struct ShowHideCase {
    const char* name;
    _tagPE_ISTREAMCTRL_STREAM_TYPE type;
    u32 pgState;
    bool decoderOk;
    Strings show;  // the calls of a show; a hide makes the same with its own names
    Strings hide;
    u32 result;  // of both
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in failures instead
// of the raw bytes of the struct.
void PrintTo(const ShowHideCase& c, std::ostream* os) { *os << c.name; }

class SubtitleDecoders : public ::testing::Test {
protected:
    // All four decoders are present in every case, so a decoder left uncalled was passed over for
    // the stream type or state and not because its handle was missing. The engine object gets a
    // plain pointer while streamCtrl_ keeps ownership. The call log is global and outlives a test,
    // hence the clear.
    void SetUp() override {
        streamCtrl_ = std::make_unique<tagISTREAMCTRLHANDLE>();
        streamCtrl_->hSPUDecoder = &gSpu;
        streamCtrl_->hMSTDecoder = &gMst;
        streamCtrl_->hPGDecoder = gPg;
        streamCtrl_->hTextSTDecoder = &gTextST;
        pe_.hIStreamCtrl = streamCtrl_.get();
        gCalls.clear();
    }

    tagPEHANDLE pe_{};
    std::unique_ptr<tagISTREAMCTRLHANDLE> streamCtrl_;
};

class ShowHide : public SubtitleDecoders, public ::testing::WithParamInterface<ShowHideCase> {};

TEST_P(ShowHide, TheStreamTypesDecoderIsAskedAndItsAnswerMapped) {
    const ShowHideCase& c = GetParam();
    streamCtrl_->StreamType.store(c.type);
    gPgState = c.pgState;
    gDecoderOk = c.decoderOk;

    EXPECT_EQ(PEiConfigureShowSubPic(&pe_), c.result);
    EXPECT_EQ(gCalls, c.show);
    // Without this the hide would be compared against a list that still starts with the calls of
    // the show.
    gCalls.clear();
    EXPECT_EQ(PEiConfigureHideSubPic(&pe_), c.result);
    EXPECT_EQ(gCalls, c.hide);
}

// kNone is the status expected when no decoder serves the request; in those rows nothing is called
// beyond, at most, the graphics state query.
constexpr u32 kOk = PE_SUCCESS, kFail = PE_FAILURE, kNone = PE_INVALID_STATE;
constexpr u32 kRunning = PG_STATE_RUNNING, kStopped = PG_STATE_STOPPED;

// Types 5 to 8 go to the SPU decoder, and 10 and 12 to 15 to MST whatever the graphics state. Type
// 4 asks the graphics state first: running leads to PGShowHide, otherwise the text decoder takes
// over. With type 4, stopped and an accepting decoder, a show logs PGGetState(pg), then
// TextSTShow(textst), whose 0 becomes kOk. Type 17 asks the state too but has no text fallback, so
// a stopped decoder ends in kNone. The last five rows reach no decoder at all.
INSTANTIATE_TEST_SUITE_P(
    StreamTypes, ShowHide,
    ::testing::Values(
        ShowHideCase{"Dvd", 5, kRunning, true, {"SPUShow(spu)"}, {"SPUHide(spu)"}, kOk},
        ShowHideCase{"DvdVrRefused", 6, kRunning, false, {"SPUShow(spu)"}, {"SPUHide(spu)"}, kFail},
        ShowHideCase{"Type7", 7, kRunning, true, {"SPUShow(spu)"}, {"SPUHide(spu)"}, kOk},
        ShowHideCase{"Type8Refused", 8, kRunning, false, {"SPUShow(spu)"}, {"SPUHide(spu)"}, kFail},
        ShowHideCase{"MediaPs", 10, kRunning, true, {"MSTShowHide(mst, 0)"}, {"MSTShowHide(mst, 1)"}, kOk},
        ShowHideCase{"MediaTs", 12, kStopped, true, {"MSTShowHide(mst, 0)"}, {"MSTShowHide(mst, 1)"}, kOk},
        ShowHideCase{
            "MediaSpRefused", 13, kRunning, false, {"MSTShowHide(mst, 0)"}, {"MSTShowHide(mst, 1)"}, kFail},
        ShowHideCase{"Divx", 14, kRunning, true, {"MSTShowHide(mst, 0)"}, {"MSTShowHide(mst, 1)"}, kOk},
        ShowHideCase{"Asf", 15, kRunning, true, {"MSTShowHide(mst, 0)"}, {"MSTShowHide(mst, 1)"}, kOk},
        ShowHideCase{"BdRomGraphics",
                     4,
                     kRunning,
                     true,
                     {"PGGetState(pg)", "PGShowHide(pg, 0)"},
                     {"PGGetState(pg)", "PGShowHide(pg, 1)"},
                     kOk},
        ShowHideCase{"BdRomGraphicsRefused",
                     4,
                     kRunning,
                     false,
                     {"PGGetState(pg)", "PGShowHide(pg, 0)"},
                     {"PGGetState(pg)", "PGShowHide(pg, 1)"},
                     kFail},
        ShowHideCase{"BdRomText",
                     4,
                     kStopped,
                     true,
                     {"PGGetState(pg)", "TextSTShow(textst)"},
                     {"PGGetState(pg)", "TextSTHide(textst)"},
                     kOk},
        ShowHideCase{"BdRomTextRefused",
                     4,
                     1,
                     false,
                     {"PGGetState(pg)", "TextSTShow(textst)"},
                     {"PGGetState(pg)", "TextSTHide(textst)"},
                     kFail},
        ShowHideCase{"Bdav",
                     17,
                     kRunning,
                     true,
                     {"PGGetState(pg)", "PGShowHide(pg, 0)"},
                     {"PGGetState(pg)", "PGShowHide(pg, 1)"},
                     kOk},
        ShowHideCase{
            "BdavGraphicsStopped", 17, kStopped, true, {"PGGetState(pg)"}, {"PGGetState(pg)"}, kNone},
        ShowHideCase{"MediaEs", 11, kRunning, true, {}, {}, kNone},
        ShowHideCase{"AsfEs", 16, kRunning, true, {}, {}, kNone},
        ShowHideCase{"Vcd", 0, kRunning, true, {}, {}, kNone},
        ShowHideCase{"NoStream", 18, kRunning, true, {}, {}, kNone},
        ShowHideCase{"Negative", -1, kRunning, true, {}, {}, kNone}),
    [](const auto& info) { return std::string(info.param.name); });

// A single call list is enough, because switching forced subtitles off is one request with no
// counterpart in this test.
struct ForcedOffCase {
    const char* name;
    _tagPE_ISTREAMCTRL_STREAM_TYPE type;
    u32 pgState;
    bool decoderOk;
    Strings calls;
    u32 result;
};

void PrintTo(const ForcedOffCase& c, std::ostream* os) { *os << c.name; }

class ForcedOff : public SubtitleDecoders, public ::testing::WithParamInterface<ForcedOffCase> {};

TEST_P(ForcedOff, TheStreamTypesDecoderHidesItsForcedSubtitles) {
    const ForcedOffCase& c = GetParam();
    streamCtrl_->StreamType.store(c.type);
    gPgState = c.pgState;
    gDecoderOk = c.decoderOk;
    // SetUp has just emptied the log and this is the single request made, so the list holds its
    // calls alone.
    EXPECT_EQ(PEiConfigureDisableForcedSubPics(&pe_), c.result);
    EXPECT_EQ(gCalls, c.calls);
}

// Same routing as for show and hide in the rows for types 4, 5, 6, 10 and 15, but with mode 2 for
// MST and PG, and with TextSTForceHide, not TextSTHide, for text subtitles. Type 17 differs: here
// it ends in kNone without even the state query.
INSTANTIATE_TEST_SUITE_P(
    StreamTypes, ForcedOff,
    ::testing::Values(
        ForcedOffCase{"Dvd", 5, kRunning, true, {"SPUDisableForced(spu)"}, kOk},
        ForcedOffCase{"DvdVrRefused", 6, kRunning, false, {"SPUDisableForced(spu)"}, kFail},
        ForcedOffCase{"MediaPs", 10, kRunning, true, {"MSTShowHide(mst, 2)"}, kOk},
        ForcedOffCase{"AsfRefused", 15, kRunning, false, {"MSTShowHide(mst, 2)"}, kFail},
        ForcedOffCase{"BdRomGraphics", 4, kRunning, true, {"PGGetState(pg)", "PGShowHide(pg, 2)"}, kOk},
        ForcedOffCase{"BdRomText", 4, kStopped, true, {"PGGetState(pg)", "TextSTForceHide(textst)"}, kOk},
        ForcedOffCase{
            "BdRomTextRefused", 4, kStopped, false, {"PGGetState(pg)", "TextSTForceHide(textst)"}, kFail},
        // BDAV has no forced subtitles: not even its running decoder is asked.
        ForcedOffCase{"BdavRunning", 17, kRunning, true, {}, kNone},
        ForcedOffCase{"BdavStopped", 17, kStopped, true, {}, kNone},
        ForcedOffCase{"MediaEs", 11, kRunning, true, {}, kNone}),
    [](const auto& info) { return std::string(info.param.name); });

// A null engine and an engine without stream control are told apart by status. The log is checked
// once at the end and so covers all six calls.
TEST_F(SubtitleDecoders, NoEngineOrNoStreamControlReachesNoDecoder) {
    EXPECT_EQ(PEiConfigureShowSubPic(nullptr), u32{PE_INVALID_HANDLE});
    EXPECT_EQ(PEiConfigureHideSubPic(nullptr), u32{PE_INVALID_HANDLE});
    EXPECT_EQ(PEiConfigureDisableForcedSubPics(nullptr), u32{PE_INVALID_HANDLE});
    // Clears just the engine's pointer; streamCtrl_ still owns the object and frees it with the
    // fixture.
    pe_.hIStreamCtrl = nullptr;
    EXPECT_EQ(PEiConfigureShowSubPic(&pe_), u32{PE_INVALID_STATE});
    EXPECT_EQ(PEiConfigureHideSubPic(&pe_), u32{PE_INVALID_STATE});
    EXPECT_EQ(PEiConfigureDisableForcedSubPics(&pe_), u32{PE_INVALID_STATE});
    EXPECT_EQ(gCalls, Strings{});
}

}  // namespace

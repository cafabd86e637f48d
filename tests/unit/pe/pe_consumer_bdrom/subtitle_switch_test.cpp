// A navigator switching the subtitle between a PG stream and a text-subtitle
// stream, through the whole engine: stream control in graphics mode 1 with
// its PG and TextST decoders on the one PG layer, the four BD-ROM consumers,
// the PG stream of a clip on input 0 and a text-subtitle clip preloaded on
// input 3 as the disc reader sends them. After each switch the plane holds
// nothing of the subtitle it left, and the new one shows at its time pixel
// for pixel as it showed the first time.
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "bdrom_clip.h"
#include "pg_decode/pg_decode.h"
#include "plane_readback.h"
#include "runtime/temp_root.h"
#include "textst/textst_info.h"
#include "unit/pe/pe_consumer_bdrom/transitions_rig.h"
#include "unit/pe/pe_istreamctrl/istreamctrl/config_fixture.h"
#include "runtime/wait_until.h"

namespace {

using bdromrig::Inked;
using bdromrig::Plane;

constexpr u32 kPgPid = 0x1200;
constexpr u32 kTextSTPid = 0x1800;
constexpr auto kPgLayer = bdvd_dfb_ext_layer_pg;
constexpr u32 kCommandPG = 15, kCommandTextST = 19, kCommandGraphicsMode = 3, kCommandRun = 30;
constexpr u32 kUtf8 = 1;
// The text-subtitle clip's time line starts with its first picture (PTS
// 126480 at 90 kHz); with the time base at the clip's in-time, dialogs show
// at their own PTS. The first dialog runs from 171480 to 261480.
constexpr u32 kClipIn = 126480 / 2, kClipOut = 700000 / 2;
constexpr u32 kBeforeFirstDialog = 160000 / 2, kFirstDialogShown = 200000 / 2;

std::string Fixture(const std::string& file) { return std::string(METANAV_FIXTURES_DIR) + "/bdmv/" + file; }

// The PG layer's buffering: triple, or the front buffer alone that a single
// graphics feeder in the 256 MB memory mode leaves.
struct Buffering {
    const char* name;
    bool frontOnly;
};

class SubtitleSwitch : public ctrl2_test::StrmFixture, public ::testing::WithParamInterface<Buffering> {
protected:
    void SetUp() override {
        StrmFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(outside::Missing("ffprobe"), "");
        pgClip_ = pectest::ReadFileBytes(Fixture("hdmv/BDMV/STREAM/00001.m2ts"));
        textClip_ = pectest::ReadFileBytes(Fixture("bdrom_play/BDMV/STREAM/00034.m2ts"));
        ASSERT_FALSE(pgClip_.empty() || textClip_.empty()) << "build the 'fixtures' target";
        // The fonts of the text subtitles come from the disc.
        std::filesystem::create_directories(root_.host("/mnt"));
        std::filesystem::create_directory_symlink(Fixture("bdrom_play"), root_.host("/mnt/cdrom"));
        ASSERT_NE(globalPayloadManager, nullptr) << "the engine's payload pool";
        (void)peiStrmSetConsumerMaker(PE_ISTREAMCTRL_STREAM_TYPE_BDROM,
                                      RealMaker(PE_ISTREAMCTRL_STREAM_TYPE_BDROM));
        ASSERT_EQ(Configure(PE_ISTREAMCTRL_STREAM_TYPE_BDROM), PE_SUCCESS);
        if (GetParam().frontOnly) {
            ASSERT_EQ(EnvSet("no_multi_gfxfeeder", "1"), 0);
            fMemoryMode256MB = 1;
        }
        ASSERT_EQ(Send(kCommandGraphicsMode, 1), PE_SUCCESS);
        ASSERT_EQ(standin::graphics::Layer(kPgLayer).buffermode,
                  static_cast<u32>(GetParam().frontOnly ? DLBM_FRONTONLY : DLBM_TRIPLE));
        ASSERT_NE(h->hPGDecoder, nullptr);
        ASSERT_NE(h->hTextSTDecoder, nullptr);
        for (u32 input = 0; input < PE_ISTREAMCTRL_INPUT_COUNT; ++input) {
            ASSERT_EQ(Send(4, input, reinterpret_cast<uintptr_t>(InputStream(input))), PE_SUCCESS);
        }
        ASSERT_EQ(Send(kCommandRun), PE_SUCCESS);
        // The output configuration shows all subtitles of both kinds.
        ASSERT_EQ(PGShowHide(h->hPGDecoder, PG_SHOW), PG_STATUS_OK);
        ASSERT_EQ(TextSTShow(h->hTextSTDecoder), 0);
    }
    void TearDown() override {
        if (h && h->EngineState != PE_ENGINE_STATE_NOT_CONFIGURED) {
            EXPECT_EQ(Send(kCommandGraphicsMode, 10), PE_SUCCESS);
            EXPECT_EQ(Send(2, 0), PE_SUCCESS);
        }
        (void)EnvUnset("no_multi_gfxfeeder");
        fMemoryMode256MB = 0;
        StrmFixture::TearDown();
    }

    // ---- what the disc reader sends -------------------------------------------------

    void Post(u32 input, const cPEStreamMessage& m) {
        u8* slot = InputStream(input)->GetMsg(OS_WAIT_FOREVER);
        ASSERT_NE(slot, nullptr);
        std::memcpy(slot, &m, sizeof m);
        ASSERT_EQ(InputStream(input)->SendMsg(slot, OS_WAIT_FOREVER), 0);
    }
    void Marker(u32 input, bool begin) {
        cPEStreamMessage m{};
        m.beginOfStream = begin ? 1 : 0;
        m.endOfStream = begin ? 0 : 1;
        Post(input, m);
    }
    void Info(u32 input, std::span<const u8> record) {
        cPEStreamMessage m{};
        m.infoFlag = 1;
        m.payload = pectest::PayloadFrom(globalPayloadManager, record);
        Post(input, m);
    }
    // The stream in payload-sized pieces; begin and end of stream on messages of their own.
    void Stream(u32 input, std::span<const u8> bytes, const std::vector<std::vector<u8>>& records = {}) {
        Marker(input, true);
        for (const auto& record : records) Info(input, record);
        const size_t unit = globalPayloadManager->size;
        for (size_t at = 0; at < bytes.size(); at += unit) {
            cPEStreamMessage m{};
            m.payload = pectest::PayloadFrom(globalPayloadManager,
                                             bytes.subspan(at, std::min(unit, bytes.size() - at)));
            Post(input, m);
        }
        Marker(input, false);
    }

    // ---- the navigator's switches and the times that follow ------------------------

    // The PG stream of the clip, selected on the main input and played through it.
    void SwitchToPg() {
        ASSERT_EQ(Send(kCommandPG, kPgPid, PE_ISTREAMCTRL_INPUT_MAIN), PE_SUCCESS);
        const u64 before = standin::decode::Playback(1).bytes;
        Stream(PE_ISTREAMCTRL_INPUT_MAIN, pgClip_);
        ASSERT_TRUE(
            WaitUntil([&] { return standin::decode::Playback(1).bytes >= before + pgClip_.size(); }, 60000));
        ASSERT_TRUE(WaitUntil([] {
            for (const auto& p : standin::decode::Packets())
                if (p.open && p.released < p.bytes) return false;
            return true;
        }));
    }
    // The text-subtitle clip, selected on input 3 and preloaded as the reader
    // sends a sub-path clip: fonts, the clip's window, its packets; its end
    // of stream loads and runs the decoder.
    void SwitchToTextST() {
        ASSERT_EQ(Send(kCommandTextST, kTextSTPid, PE_ISTREAMCTRL_INPUT_TS, kUtf8, kClipIn,
                       reinterpret_cast<uintptr_t>(&attributes_)),
                  PE_SUCCESS);
        Stream(PE_ISTREAMCTRL_INPUT_TS, textClip_,
               {bdtrans::FontRecord(2, {"00000", "00001"}), bdtrans::PreClipRecord(1, 1, kClipIn, kClipOut)});
        ASSERT_TRUE(
            WaitUntil([&] { return TextSTGetState(h->hTextSTDecoder) == TEXTST_STATE_RUNNING; }, 60000));
    }
    // The first time stamp starts the decoder at the dialog due; the
    // presentation then shows it once its start has come.
    void TextSTAt(u32 time) {
        auto* info = static_cast<tag_TextSTInfo*>(h->hTextSTDecoder);
        ASSERT_EQ(TextSTUpdateTimeStamp(info, kBeforeFirstDialog), 0);
        ASSERT_TRUE(WaitUntil([&] {
            EXPECT_EQ(TextSTUpdateTimeStamp(info, time), 0);
            return info->shownDialogEnd.load() != 0xFFFFFFFF;
        }));
    }

    TempRoot root_{"subtitle_switch"};
    std::vector<u8> pgClip_, textClip_;
    _tagPE_ISTREAMCTRL_SUBTITLE_ATTRIBUTES attributes_{};
};

// Text subtitles, PG, text subtitles, PG: each switch first leaves an empty
// plane, then the new subtitle at its time, pixel for pixel as the same
// subtitle showed before on a plane the other had drawn on (the first text
// dialog on a plane nothing had drawn on; the caption, a 320 x 40 bar,
// checked by its size).
TEST_P(SubtitleSwitch, EachSwitchLeavesNoneOfTheOthersPixels) {
    const std::vector<u64> pts = bdromrig::ProbePts(Fixture("hdmv/BDMV/STREAM/00001.m2ts"), kPgPid);
    ASSERT_GE(pts.size(), 2u);
    const u32 captionShown = static_cast<u32>(pts.front() / 2) + 450;

    SwitchToTextST();
    TextSTAt(kFirstDialogShown);
    const pngfile::Rgba dialog = Plane(kPgLayer, "dialog");
    ASSERT_GT(Inked(dialog), 0u) << "the first dialog draws something";

    pngfile::Rgba caption;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        SwitchToPg();
        EXPECT_EQ(Inked(Plane(kPgLayer, "pg_before")), 0u) << "the dialog is gone";
        ASSERT_EQ(PGUpdateTimeStamp(h->hPGDecoder, captionShown, 0), PG_STATUS_OK);
        const pngfile::Rgba shown = Plane(kPgLayer, "pg_shown");
        EXPECT_EQ(Inked(shown), 320u * 40u);
        if (round == 0) caption = shown;
        EXPECT_TRUE(shown.pixels == caption.pixels);

        SwitchToTextST();
        EXPECT_EQ(Inked(Plane(kPgLayer, "text_before")), 0u) << "the caption is gone";
        TextSTAt(kFirstDialogShown);
        EXPECT_TRUE(Plane(kPgLayer, "text_shown").pixels == dialog.pixels);
    }
}

INSTANTIATE_TEST_SUITE_P(PgLayer, SubtitleSwitch,
                         ::testing::Values(Buffering{"Triple", false}, Buffering{"FrontOnly", true}),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace

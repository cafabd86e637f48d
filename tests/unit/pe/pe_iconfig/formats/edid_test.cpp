// The sink record: filled from the platform's capability record (hand-built
// or decoded from the committed EDIDs), the host's queries on it, and its
// diagnostic print.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "formats_fixture.h"
#include "recorders/log_capture.h"
#include "pe/pe_app/pe_status.h"
#include "pe/pe_iconfig/hdmi/pe_iconfig_edid.h"
#include "pe/pe_iconfig/display/pe_iconfig_formats.h"
#include "pe/pe_iconfig/hdmi/pe_iconfig_hdmi_audio.h"

namespace {

using formats_test::CapsOf;
using formats_test::ConfigTest;
using formats_test::SinkListing;
using formats_test::SwitchGuard;

// An HDMI sink that lists no video format, no audio and no preference. Tests add only the entries
// they are about, so anything further in the filled record must come from the fill.
bdvd_hdmi_capabilities HdmiCaps() {
    bdvd_hdmi_capabilities caps{};
    caps.is_hdmi = 1;
    caps.preferred_format = bdvd_video_format_invalid;
    return caps;
}

TEST(SinkRecordFill, PreferredFormatIsCheckedBeforeItIndexesAnything) {
    struct Row {
        u32 platformPreferred;
        bool flagged;  // the platform's own flag of that format
        u32 stored;
        const char* logged;
    };
    // A preference missing from the platform's own list is logged but still stored, as with
    // 1080p24. A stereo preference is stored as its 2D base, so 720p50_3d becomes 720P_50. A
    // number that has no format, such as 22 or 5000, is logged and stored as INVALID.
    const Row rows[] = {
        {bdvd_video_format_invalid, false, PE_ICONFIGURE_VIDEO_FORMAT_INVALID, nullptr},
        {bdvd_video_format_720p, true, PE_ICONFIGURE_VIDEO_FORMAT_720P, nullptr},
        {bdvd_video_format_1080p24, false, PE_ICONFIGURE_VIDEO_FORMAT_1080P_24,
         "peiConfigHDMIHotplug: preferred format, 1080p24, is not a supported format!"},
        {bdvd_video_format_720p50_3d, true, PE_ICONFIGURE_VIDEO_FORMAT_720P_50, nullptr},
        {22, false, PE_ICONFIGURE_VIDEO_FORMAT_INVALID, "unsupported format '22'"},
        {5000, false, PE_ICONFIGURE_VIDEO_FORMAT_INVALID, "unsupported format '5000'"},
        {0x7FFFFFFF, false, PE_ICONFIGURE_VIDEO_FORMAT_INVALID, "unsupported format '2147483647'"},
    };
    for (const Row& r : rows) {
        bdvd_hdmi_capabilities caps = HdmiCaps();
        // As raw bytes: the platform's word may hold values outside its enumeration.
        std::memcpy(&caps.preferred_format, &r.platformPreferred, sizeof caps.preferred_format);
        // The row's number is used as an index without a check, so only rows whose number is a
        // real entry of formats may be flagged.
        if (r.flagged) caps.formats[r.platformPreferred] = 1;
        _tagPE_ICONFIGURE_HDMI_TX_INFO tx{};
        LogCapture cap;
        peiConfigFillHdmiTxInfo(&tx, &caps);
        EXPECT_EQ(tx.preferredFormat, r.stored) << r.platformPreferred;
        EXPECT_EQ(tx.connected, 1u);
        if (r.logged)
            EXPECT_TRUE(cap.contains(r.logged)) << cap.text();
        else
            EXPECT_FALSE(cap.contains("preferred format")) << cap.text();
    }
}

TEST(SinkRecordFill, StereoFormatsMarkTheirBaseAndOnlyThe720pOnesSetTheFlags) {
    // The switches written below are process-wide, so the guard stays in scope until the test
    // ends.
    SwitchGuard keep;
    g_peTvSupports720p60_3d = g_peTvSupports720p50_3d = 0;
    bdvd_hdmi_capabilities caps = HdmiCaps();
    caps.formats[bdvd_video_format_1080p24_3d] = 1;
    _tagPE_ICONFIGURE_HDMI_TX_INFO tx{};
    peiConfigFillHdmiTxInfo(&tx, &caps);
    EXPECT_EQ(tx.supportedFormats[PE_ICONFIGURE_VIDEO_FORMAT_1080P_24], 1u);
    EXPECT_EQ(tx.tv3D60, 0u);
    EXPECT_EQ(tx.tv3D50, 0u);

    g_peTvSupports720p50_3d = 1;  // the switch stands in for the missing flag
    // Same record and same capabilities as before; only the switch has changed, so the new tv3D50
    // can come from nothing else.
    peiConfigFillHdmiTxInfo(&tx, &caps);
    EXPECT_EQ(tx.tv3D60, 0u);
    EXPECT_EQ(tx.tv3D50, 1u);

    g_peTvSupports720p50_3d = 0;
    // The capabilities start afresh but tx is kept on purpose. It still holds the 1080P_24 mark
    // and tv3D50 = 1 from the fill before, and both must be gone after the next one, which shows
    // that a fill recomputes them and does not add to them.
    caps = HdmiCaps();
    caps.formats[bdvd_video_format_720p60_3d] = 1;  // without the 2D 720p timing
    peiConfigFillHdmiTxInfo(&tx, &caps);
    EXPECT_EQ(tx.tv3D60, 1u);
    EXPECT_EQ(tx.tv3D50, 0u);
    EXPECT_EQ(tx.supportedFormats[PE_ICONFIGURE_VIDEO_FORMAT_720P], 1u);
    EXPECT_EQ(tx.supportedFormats[PE_ICONFIGURE_VIDEO_FORMAT_1080P_24], 0u) << "the old list is cleared";
}

TEST(SinkRecordFill, EveryFieldFromItsOwnByte) {
    bdvd_hdmi_capabilities caps{};
    // The fields that follow count up from 1, so two swapped copies would show. They also show
    // that these bytes are copied as they are: deep_color_y444 = 2 arrives as 2, not as 1.
    caps.is_hdmi = 0;
    caps.ycbcr = 1;
    caps.deep_color_y444 = 2;
    caps.xvycc_sd = 3;
    caps.xvycc_hd = 4;
    caps.deep_color_30 = 5;
    caps.deep_color_36 = 6;
    // Wider than one byte, so that a copy cut down to eight bits would be noticed.
    caps.max_tmds_mhz = 0x1234;
    caps.max_horizontal_size_cm = 0xAB;
    caps.preferred_format = bdvd_video_format_invalid;
    // The two tables get separate ranges, 1 to 10 and 21 to 30, so that neither can be mistaken
    // for the other.
    for (u32 i = 0; i < 10; ++i) {
        caps.sd_4x3[i] = static_cast<u8>(i + 1);
        caps.sd_16x9[i] = static_cast<u8>(i + 21);
    }
    caps.formats[bdvd_video_format_480i] = 7;  // any non-zero flag is written as 1
    // The fields are the supported flag, the channel count, the sample rates and the third byte.
    // The flag is reduced to 1, as the 9 of WMA Pro shows; the other three are copied unchanged.
    caps.audio[bdvd_edid_audio_pcm] = {1, 2, 0x07, 0x07};
    caps.audio[bdvd_edid_audio_wma_pro] = {9, 8, 0x7F, 0x33};
    caps.audio[bdvd_edid_audio_ac3] = {0, 6, 0x07, 80};  // not supported: not copied

    _tagPE_ICONFIGURE_HDMI_TX_INFO tx{};
    // The record is filled over what an earlier sink left, not over zeros. These values are
    // planted to tell what a fill overwrites from what it leaves alone.
    tx.edidValid = 1;
    tx.audioFormats[PE_ICONFIGURE_EDID_AUDIO_TYPE_RESERVED] = {1, 5, 5, 5, 0};
    tx.audioFormats[6] = {1, 9, 9, 9, 0};  // AAC of an earlier TV
    peiConfigFillHdmiTxInfo(&tx, &caps);

    // The sense is reversed here: is_hdmi = 0 becomes isDVI = 1.
    EXPECT_EQ(tx.isDVI, 1u);
    EXPECT_EQ(tx.edidValid, 1u) << "left as it was";
    EXPECT_EQ(tx.ycbcr, 1u);
    EXPECT_EQ(tx.deepColorY444, 2u);
    EXPECT_EQ(tx.xvYCC601, 3u);
    EXPECT_EQ(tx.xvYCC709, 4u);
    EXPECT_EQ(tx.deepColor30, 5u);
    EXPECT_EQ(tx.deepColor36, 6u);
    EXPECT_EQ(tx.maxTmdsRate, 0x1234);
    EXPECT_EQ(tx.maxHorizontalSizeCm, 0xAB);
    for (u32 i = 0; i < 10; ++i) {
        EXPECT_EQ(tx.sd4x3[i], i + 1);
        EXPECT_EQ(tx.sd16x9[i], i + 21);
    }
    EXPECT_EQ(tx.supportedFormats[PE_ICONFIGURE_VIDEO_FORMAT_NTSC], 1u);

    const auto& pcm = tx.audioFormats[PE_ICONFIGURE_EDID_AUDIO_TYPE_PCM];
    EXPECT_EQ(pcm.supported, 1u);
    EXPECT_EQ(pcm.maxChannels, 2);
    EXPECT_EQ(pcm.sampleRates, 0x07);
    EXPECT_EQ(pcm.thirdByte, 0x07);
    const auto& wma = tx.audioFormats[PE_ICONFIGURE_EDID_AUDIO_TYPE_WMA_PRO];
    EXPECT_EQ(wma.supported, 1u);
    EXPECT_EQ(wma.maxChannels, 8);
    EXPECT_EQ(wma.thirdByte, 0x33);
    EXPECT_EQ(tx.audioFormats[2].supported, 0u);
    // Only the supported fields are cleared; entry 0 is never set.
    EXPECT_EQ(tx.audioFormats[0].supported, 0u);
    EXPECT_EQ(tx.audioFormats[6].supported, 0u);
    // The old channel count stays behind a cleared flag, so the other audio fields mean something
    // only while supported is set.
    EXPECT_EQ(tx.audioFormats[6].maxChannels, 9);
}

TEST(SinkRecordFill, FullHdTvFromItsEdid) {
    _tagPE_ICONFIGURE_HDMI_TX_INFO tx{};
    const bdvd_hdmi_capabilities caps = CapsOf("tv_1080p.edid");
    peiConfigFillHdmiTxInfo(&tx, &caps);
    EXPECT_EQ(tx.isDVI, 0u);
    EXPECT_EQ(tx.preferredFormat, PE_ICONFIGURE_VIDEO_FORMAT_1080P);
    std::string listed;
    // Walks the formats by number, so the expected string follows the engine's numbering and not
    // the order of the EDID. Each name is followed by a comma, the last one too.
    for (u32 f = 0; f < kPeFormatCount; ++f)
        if (tx.supportedFormats[f]) listed += std::string(PeVideoFormatName(f)) + ",";
    EXPECT_EQ(listed, "480P,1080I,1080I_25,720P,720P_50,1080P,1080P_50,1080P_24,1080P_29_97,");
    EXPECT_EQ(tx.audioFormats[PE_ICONFIGURE_EDID_AUDIO_TYPE_PCM].maxChannels, 2);
    EXPECT_EQ(tx.audioFormats[2].supported, 1u);  // AC-3
    EXPECT_EQ(tx.audioFormats[7].supported, 1u);  // DTS
    // For compressed audio such as DTS, the EDID's third byte holds the maximum bit rate in units
    // of 8 kbit/s, so 1536 kbit/s is stored as 192.
    EXPECT_EQ(tx.audioFormats[7].thirdByte, 1536 / 8);
    EXPECT_EQ(tx.maxTmdsRate, 225);
    EXPECT_EQ(tx.tv3D60 | tx.tv3D50, 0u);
}

// ---- host queries ----------------------------------------------------------

class SinkQueries : public ConfigTest {};

TEST_F(SinkQueries, BeforeAnyHotplugEverythingAnswersAsForNoSink) {
    EXPECT_EQ(PEiConfigureIsHDMIConnected(pe()), 0u);
    for (u32 f : {0u, 15u, 20u}) EXPECT_EQ(PEiConfigureDoesTVSupportVideoFormat(pe(), f), 0u);
    _tagPE_ICONFIGURE_HDMI_TX_INFO out;
    // Filled with a pattern first, so that bytes the query fails to write differ from the expected
    // record.
    std::memset(&out, 0xEE, sizeof out);
    ASSERT_EQ(PEiConfigureGetHDMITXInfo(pe(), &out), PE_SUCCESS);
    _tagPE_ICONFIGURE_HDMI_TX_INFO expected{};
    expected.preferredFormat = PE_ICONFIGURE_VIDEO_FORMAT_INVALID;
    // Compares the entire record byte by byte. Any field that starts out as something other than
    // zero has to be set in expected, as preferredFormat is.
    EXPECT_EQ(std::memcmp(&out, &expected, sizeof out), 0);
}

TEST_F(SinkQueries, ConnectedSinkAndAfterDisconnect) {
    ConnectSink(SinkListing({PE_ICONFIGURE_VIDEO_FORMAT_720P, PE_ICONFIGURE_VIDEO_FORMAT_1080P_25}));
    EXPECT_EQ(PEiConfigureIsHDMIConnected(pe()), 1u);
    EXPECT_EQ(PEiConfigureDoesTVSupportVideoFormat(pe(), PE_ICONFIGURE_VIDEO_FORMAT_720P), 1u);
    EXPECT_EQ(PEiConfigureDoesTVSupportVideoFormat(pe(), PE_ICONFIGURE_VIDEO_FORMAT_1080P_25), 1u);
    EXPECT_EQ(PEiConfigureDoesTVSupportVideoFormat(pe(), PE_ICONFIGURE_VIDEO_FORMAT_1080P), 0u);
    // Numbers that name no format get the plain answer 0; the query has no separate error value
    // for them.
    for (u32 f : {21u, 22u, 23u, 0xFFFFFFFFu})
        EXPECT_EQ(PEiConfigureDoesTVSupportVideoFormat(pe(), f), 0u) << f;

    // Only this flag changes, and the support query turns to 0 although the 720P mark is still in
    // the record. Whoever reads a copy of the record must therefore look at connected before the
    // formats.
    config().hdmiTxInfo.connected = 0;  // what a disconnect does
    EXPECT_EQ(PEiConfigureIsHDMIConnected(pe()), 0u);
    EXPECT_EQ(PEiConfigureDoesTVSupportVideoFormat(pe(), PE_ICONFIGURE_VIDEO_FORMAT_720P), 0u);
    _tagPE_ICONFIGURE_HDMI_TX_INFO out{};
    ASSERT_EQ(PEiConfigureGetHDMITXInfo(pe(), &out), PE_SUCCESS);
    EXPECT_EQ(out.supportedFormats[PE_ICONFIGURE_VIDEO_FORMAT_720P], 1u) << "the last TV's formats stay";
    // The platform mutex was given back.
    EXPECT_EQ(OS_SemTakeMsec(bdvdMutex_, 0), 0);
    // Undoes the test's own take on the line above, which would otherwise leave the mutex held.
    OS_SemGive(bdvdMutex_);
}

TEST_F(SinkQueries, HandleChecks) {
    // An engine handle without a configuration. It counts as a wrong state, whereas a null handle
    // is an invalid one.
    tagPEHANDLE bare{};
    _tagPE_ICONFIGURE_HDMI_TX_INFO out{};
    EXPECT_EQ(PEiConfigureGetHDMITXInfo(nullptr, &out), PE_INVALID_HANDLE);
    // With both arguments null the handle is reported, so it is checked before the output pointer.
    // The two queries further down return an answer and no status, and for a bad handle that
    // answer is 0.
    EXPECT_EQ(PEiConfigureGetHDMITXInfo(nullptr, nullptr), PE_INVALID_HANDLE);
    EXPECT_EQ(PEiConfigureGetHDMITXInfo(pe(), nullptr), PE_NULL_POINTER);
    EXPECT_EQ(PEiConfigureGetHDMITXInfo(&bare, &out), PE_INVALID_STATE);
    EXPECT_EQ(PEiConfigureIsHDMIConnected(nullptr), 0u);
    EXPECT_EQ(PEiConfigureIsHDMIConnected(&bare), 0u);
    EXPECT_EQ(PEiConfigureDoesTVSupportVideoFormat(nullptr, 0), 0u);
    EXPECT_EQ(PEiConfigureDoesTVSupportVideoFormat(&bare, 0), 0u);
}

// ---- diagnostic print ------------------------------------------------------

class EdidPrint : public ConfigTest {
protected:
    // The capture lives only as long as this call, so the returned text holds the print alone and
    // nothing logged while the test set up its sink.
    std::string Print() {
        LogCapture cap;
        peiConfigPrintEDID(pe());
        return cap.text();
    }
};

TEST_F(EdidPrint, Unplugged) {
    EXPECT_EQ(Print(), "\nPE iConfig EDID\n--------------------\nHDMI Unplugged!\n\n");
}

// The preferred format is marked with a star in the list and gets no line of its own. For a DVI
// sink no audio heading is printed, not even with NONE under it.
TEST_F(EdidPrint, DviMonitorEndsAfterTheColorimetries) {
    const bdvd_hdmi_capabilities caps = CapsOf("monitor_720p.edid");
    peiConfigFillHdmiTxInfo(&config().hdmiTxInfo, &caps);
    EXPECT_EQ(Print(),
              "\nPE iConfig EDID\n--------------------\n"
              "DVI Monitor Connected\n"
              "Supported Video Formats:\n"
              "* 720P\n"
              "Supported Colorimetries:\n"
              "  RGB      (8-bit)\n"
              "\n");
}

TEST_F(EdidPrint, TimingMarksDepthsThreeDAndAudio) {
    // Listed out of order on purpose: the print goes by format number, so SECAM comes before 480P.
    _tagPE_ICONFIGURE_HDMI_TX_INFO tx = SinkListing(
        {PE_ICONFIGURE_VIDEO_FORMAT_NTSC, PE_ICONFIGURE_VIDEO_FORMAT_480P, PE_ICONFIGURE_VIDEO_FORMAT_SECAM});
    tx.preferredFormat = PE_ICONFIGURE_VIDEO_FORMAT_1080P;  // not in the list: printed apart
    tx.sd4x3[0] = tx.sd16x9[1] = 1;                         // 480i 4:3 2x, 16:9 4x
    tx.sd4x3[2] = tx.sd4x3[4] = tx.sd16x9[3] = 1;           // 480p 4:3, 4:3 4x, 16:9 2x
    tx.sd16x9[6] = 1;                                       // 576i 16:9 4x
    // This one flag yields two [3D] lines, 720P50 and 1080P_24, although neither format is in the
    // list above.
    tx.tv3D50 = 1;
    tx.maxTmdsRate = 165;
    // Adds 10-bit to the RGB line by itself. The YCbCr line gets it only together with
    // deepColorY444 below; the NothingListed test has the case without it.
    tx.deepColor30 = 1;
    tx.ycbcr = 1;
    tx.xvYCC709 = 1;
    tx.deepColorY444 = 1;
    // The rates are a bit mask: 0x45 is binary 1000101, so bits 0, 2 and 6 are set, and these
    // print as 32, 48 and 192.
    tx.audioFormats[PE_ICONFIGURE_EDID_AUDIO_TYPE_PCM] = {1, 2, 0x45, 7, 0};
    // Index 16 prints as RESERVED_FORMAT_15, one less than its place in the array. The empty rate
    // mask gives an empty list, and the entry is still printed.
    tx.audioFormats[16] = {1, 2, 0x00, 0, 0};
    config().hdmiTxInfo = tx;
    EXPECT_EQ(Print(),
              "\nPE iConfig EDID\n--------------------\n"
              "HDMI Monitor Connected\n"
              "Supported Video Formats:\n"
              "  NTSC (480I) 4:3[2x] 16:9[4x]\n"
              "  SECAM 16:9[4x]\n"
              "  480P 4:3 4:3[4x] 16:9[2x]\n"
              "  VIDEO_FORMAT_720P50 [3D]\n"
              "  VIDEO_FORMAT_1080P_24 [3D]\n"
              "   PreferredFormat = 1080P\n"
              "Supported Colorimetries [maxPixelRate: 165 Mhz]:\n"
              "  RGB      (8-bit,10-bit)\n"
              "  YCbCr    (8-bit,10-bit)\n"
              "  HD xvYCC (8-bit,10-bit)\n"
              "Supported Audio Formats:\n"
              "  EDID_AUDIO_TYPE_PCM [SR:0x45 => 32 48 192 ]\n"
              "  EDID_AUDIO_TYPE_RESERVED_FORMAT_15 [SR:0x00 => ]\n"
              "\n");
}

TEST_F(EdidPrint, NothingListed) {
    // With nothing to list, each section keeps its heading and says NONE, and so does the
    // preferred format. The pixel rate in brackets, printed for 165 in the test above, is absent
    // here.
    _tagPE_ICONFIGURE_HDMI_TX_INFO tx = SinkListing({});
    tx.deepColor36 = 1;  // without Y444 the YCbCr line stays 8-bit
    tx.ycbcr = 1;
    config().hdmiTxInfo = tx;
    EXPECT_EQ(Print(),
              "\nPE iConfig EDID\n--------------------\n"
              "HDMI Monitor Connected\n"
              "Supported Video Formats:\n"
              "  NONE\n"
              "   PreferredFormat = NONE\n"
              "Supported Colorimetries:\n"
              "  RGB      (8-bit,12-bit)\n"
              "  YCbCr    (8-bit)\n"
              "Supported Audio Formats:\n"
              "  NONE\n"
              "\n");
}

}  // namespace

// The decoder platform's headers compile together as C++, and the parts of the
// contract with a fixed shape keep it: the repackager header that travels
// through stream data as bytes, the packed HDMI audio capability record, the
// packet-channel binding record and the numeric codes both sides rely on.
#include <gtest/gtest.h>

#include <cstddef>

#include "decoder/batom.h"
#include "decoder/bdvd.h"
#include "decoder/bdvd_audio.h"
#include "decoder/bdvd_cec.h"
#include "decoder/bdvd_crypto.h"
#include "decoder/bdvd_decode.h"
#include "decoder/bdvd_display.h"
#include "decoder/bdvd_graphics.h"
#include "decoder/bdvd_hdmi.h"
#include "decoder/bdvd_playback.h"
#include "decoder/bdvd_power.h"
#include "decoder/bdvd_repackage.h"
#include "decoder/bdvd_vbi.h"
#include "decoder/bkni.h"
#include "decoder/bmedia.h"
#include "decoder/bmem.h"
#include "decoder/bsettop.h"

namespace {

// Checking against the constant alone would still pass if the struct and the constant changed
// together, so the next assertion also holds the size to a literal number. Both stop the build
// rather than fail a test.
static_assert(sizeof(bdvd_repackage_header) == BDVD_REPACKAGE_HEADER_BYTES);
// The total follows from the last array: header_data starts at 4244, which leaves 4228 bytes, or
// 352 entries of 12 with 4 bytes over. The size stays a multiple of 8.
static_assert(sizeof(bdvd_repackage_header) == 8472);
// This size is the stride of the streams array. The header leaves 3656 - 56 = 3600 bytes for it,
// which is 18 records of 200, so a record that grows by 8 bytes moves everything behind the array.
static_assert(sizeof(bdvd_repackage_sub_stream_info) == 200);
// Also a stride: segment i starts at 3664 + 32 i in the header, and the eighteenth ends at 3664 +
// 576 = 4240, exactly where header_data_count begins.
static_assert(sizeof(bdvd_repackage_segment) == 32);
static_assert(sizeof(bdvd_repackage_header_data) == 12);
// One valid byte and 15 descriptors of 4 bytes make 61. An odd size is possible only with an
// alignment of 1, so losing the packing through a wider member would show here.
static_assert(sizeof(bdvd_hdmi_audio_capabilities) == 61);
static_assert(sizeof(bdvd_packet_pid_channel) == 4);

// One row of a layout table. The offset comes from the compiler through offsetof and the expected
// value is written out by hand, so the two are independent and a moved member can't adjust its own
// expectation.
struct FieldAt {
    const char* name;
    std::size_t offset;
    std::size_t expected;
};

// Offsets are checked as well as sizes because two members of equal width can swap places without
// changing any sizeof, and bytes written under one order would then be read under the other.
TEST(DecoderContract, RepackagerRecordsKeepTheirByteLayout) {
    // Rows follow the byte order, not the names: word_b at 28 comes before word_a at 32. The count
    // at 3656 is followed by segments at 3664 and not 3660, because a segment needs 8-byte
    // alignment; those 4 bytes are padding and belong to the layout too.
    const FieldAt header[] = {
        {"media_type", offsetof(bdvd_repackage_header, media_type), 0},
        {"stream_type", offsetof(bdvd_repackage_header, stream_type), 4},
        {"seek_support", offsetof(bdvd_repackage_header, seek_support), 8},
        {"trick_support", offsetof(bdvd_repackage_header, trick_support), 12},
        {"content_affiliation", offsetof(bdvd_repackage_header, content_affiliation), 16},
        {"max_bitrate", offsetof(bdvd_repackage_header, max_bitrate), 20},
        {"duration", offsetof(bdvd_repackage_header, duration), 24},
        {"word_b", offsetof(bdvd_repackage_header, word_b), 28},
        {"word_a", offsetof(bdvd_repackage_header, word_a), 32},
        {"index_type", offsetof(bdvd_repackage_header, index_type), 36},
        {"stream_count", offsetof(bdvd_repackage_header, stream_count), 40},
        {"audio_count", offsetof(bdvd_repackage_header, audio_count), 44},
        {"video_count", offsetof(bdvd_repackage_header, video_count), 48},
        {"subtitle_count", offsetof(bdvd_repackage_header, subtitle_count), 52},
        {"streams", offsetof(bdvd_repackage_header, streams), 56},
        {"segment_count", offsetof(bdvd_repackage_header, segment_count), 3656},
        {"segments", offsetof(bdvd_repackage_header, segments), 3664},
        {"header_data_count", offsetof(bdvd_repackage_header, header_data_count), 4240},
        {"header_data", offsetof(bdvd_repackage_header, header_data), 4244},
    };
    // EXPECT lets the loop run on after a mismatch. An inserted member shifts everything behind
    // it, so the first name reported is the place to look and the later ones usually follow from
    // it.
    for (const auto& f : header) EXPECT_EQ(f.offset, f.expected) << "header." << f.name;

    // The audio, video and subtitle parts are arms of one union, so each starts again at 48, and
    // kind lies outside it at offset 0. Offsets count from the start of the whole record, not from
    // the arm. Gaps are fixed as well: audio.bits_per_sample sits at 53, yet the next field starts
    // at 56.
    const FieldAt stream[] = {
        {"kind", offsetof(bdvd_repackage_sub_stream_info, kind), 0},
        {"stream_number", offsetof(bdvd_repackage_sub_stream_info, stream_number), 4},
        {"word_e", offsetof(bdvd_repackage_sub_stream_info, word_e), 8},
        {"pes_id", offsetof(bdvd_repackage_sub_stream_info, pes_id), 12},
        {"pes_sub_stream_id", offsetof(bdvd_repackage_sub_stream_info, pes_sub_stream_id), 16},
        {"word_d", offsetof(bdvd_repackage_sub_stream_info, word_d), 24},
        {"word_c", offsetof(bdvd_repackage_sub_stream_info, word_c), 28},
        {"audio_word_a", offsetof(bdvd_repackage_sub_stream_info, audio_word_a), 32},
        {"language", offsetof(bdvd_repackage_sub_stream_info, language), 36},
        {"audio_flag_a", offsetof(bdvd_repackage_sub_stream_info, audio_flag_a), 40},
        {"audio.format", offsetof(bdvd_repackage_sub_stream_info, u.audio.format), 48},
        {"audio.channels", offsetof(bdvd_repackage_sub_stream_info, u.audio.channels), 52},
        {"audio.bits_per_sample", offsetof(bdvd_repackage_sub_stream_info, u.audio.bits_per_sample), 53},
        {"audio.sampling_frequency", offsetof(bdvd_repackage_sub_stream_info, u.audio.sampling_frequency),
         56},
        {"audio.flag_b", offsetof(bdvd_repackage_sub_stream_info, u.audio.flag_b), 60},
        {"audio.word_c", offsetof(bdvd_repackage_sub_stream_info, u.audio.word_c), 64},
        {"audio.word_b", offsetof(bdvd_repackage_sub_stream_info, u.audio.word_b), 68},
        {"audio.endianness", offsetof(bdvd_repackage_sub_stream_info, u.audio.endianness), 72},
        {"video.codec", offsetof(bdvd_repackage_sub_stream_info, u.video.codec), 48},
        {"video.value_a", offsetof(bdvd_repackage_sub_stream_info, u.video.value_a), 52},
        {"video.value_b", offsetof(bdvd_repackage_sub_stream_info, u.video.value_b), 54},
        {"video.frame_rate", offsetof(bdvd_repackage_sub_stream_info, u.video.frame_rate), 56},
        {"video.timestamp_mode", offsetof(bdvd_repackage_sub_stream_info, u.video.timestamp_mode), 60},
        {"subtitle.format", offsetof(bdvd_repackage_sub_stream_info, u.subtitle.format), 48},
        {"subtitle.value_a", offsetof(bdvd_repackage_sub_stream_info, u.subtitle.value_a), 52},
        {"subtitle.value_b", offsetof(bdvd_repackage_sub_stream_info, u.subtitle.value_b), 54},
        {"subtitle.setup", offsetof(bdvd_repackage_sub_stream_info, u.subtitle.setup), 56},
    };
    for (const auto& f : stream) EXPECT_EQ(f.offset, f.expected) << "stream." << f.name;

    // The value starts at 8, not straight after a 4-byte type, and with the record's 32 bytes this
    // leaves 24 for it.
    const FieldAt segment[] = {
        {"type", offsetof(bdvd_repackage_segment, type), 0},
        {"value", offsetof(bdvd_repackage_segment, value), 8},
    };
    for (const auto& f : segment) EXPECT_EQ(f.offset, f.expected) << "segment." << f.name;

    // The HDMI audio record: a valid byte, then descriptor i at 1 + 4 i.
    EXPECT_EQ(offsetof(bdvd_hdmi_audio_capabilities, descriptor), 1u);
    // Index 14 is the last descriptor: 1 + 4 * 14 = 57, and its 4 bytes end at 61, the size
    // asserted above. Checking the first and the last together proves the stride of 4.
    EXPECT_EQ(offsetof(bdvd_hdmi_audio_capabilities, descriptor[14]), 57u);
    // The packet binding record: u16 PID, then the PES stream id byte.
    EXPECT_EQ(offsetof(bdvd_packet_pid_channel, stream_id), 2u);
}

// Both numbers are long long so that enumerators of different enums and the upper-case constants
// fit one table and compare without a signed and unsigned mix.
struct CodeIs {
    const char* name;
    long long value;
    long long expected;
};

// An enumerator inserted in the middle of an enum silently renumbers those after it that have no
// explicit value. Everything would still compile, so only a comparison with written numbers
// notices.
TEST(DecoderContract, CodesBothSidesRelyOnHaveTheirValues) {
    // A code means something only within its own group: 5 is no room, a pending CEC transmission
    // and all audio outputs. Zero is a real value in several groups, so a zero-filled CEC status
    // reads as acked, while the invalid video format is 21 and must be set explicitly. The table
    // is a selection: decode events go from 6 to 8, and a change to 7 alone would pass.
    const CodeIs codes[] = {
        {"ok", bdvd_ok, 0},
        {"no EDID", bdvd_err_no_edid, 4},
        {"no room", bdvd_err_no_room, 5},
        {"playback full", bdvd_err_full, 9},
        {"no preferred format", bdvd_err_no_preferred_format, 10},
        {"init engine", bdvd_init_engine, 2},
        {"init resume display", bdvd_init_resume_display, 3},
        {"init playback device", bdvd_init_playback_device, 4},
        {"event clip complete", bdvd_decode_event_clip_complete, 2},
        {"event decode done", bdvd_decode_event_decode_done, 3},
        {"event pts", bdvd_decode_event_pts, 4},
        {"event audio presentation start", bdvd_decode_event_audio_presentation_start, 5},
        {"event video presentation start", bdvd_decode_event_video_presentation_start, 6},
        {"event marker", bdvd_decode_event_marker, 8},
        {"event rate reset", bdvd_decode_event_rate_reset, 9},
        {"event video decode error", bdvd_decode_event_video_decode_error, 11},
        {"event media notice", bdvd_decode_event_media_notice, 12},
        {"notify arm", bdvd_decode_notify_arm, 1},
        {"notify cancel", bdvd_decode_notify_cancel, 2},
        {"clip video pre", bdvd_clip_info_video_pre, 1},
        {"clip video post", bdvd_clip_info_video_post, 2},
        {"clip audio pre", bdvd_clip_info_audio_pre, 3},
        {"clip audio post", bdvd_clip_info_audio_post, 4},
        {"loader fast", bdvd_loader_fast, 2},
        {"video state size", BDVD_DECODE_VIDEO_STATE_SIZE, 24},
        {"codec MPEG-2", bdvd_video_codec_mpeg2, 2},
        {"codec AVC", bdvd_video_codec_avc, 27},
        {"codec VC-1", bdvd_video_codec_vc1, 234},
        {"audio AC-3", bdvd_audio_format_ac3, 129},
        {"audio BD LPCM", bdvd_audio_format_lpcm_bd, 132},
        {"audio DVD LPCM", bdvd_audio_format_lpcm_dvd, 134},
        {"audio multichannel MPEG", bdvd_audio_format_mpeg_mc, 144},
        {"stream type source packets", bdvd_playback_stream_type_source_packets, 1},
        {"stream type program", bdvd_playback_stream_type_program, 3},
        {"stream type elementary", bdvd_playback_stream_type_elementary, 5},
        {"format 1080p24 3D", bdvd_video_format_1080p24_3d, 18},
        {"format invalid", bdvd_video_format_invalid, 21},
        {"colorimetry xvYCC 709", bdvd_video_colorimetry_xvycc_709, 6},
        {"EDID audio WMA Pro", bdvd_edid_audio_wma_pro, 14},
        {"EDID audio none", bdvd_edid_audio_none, 15},
        {"CEC acked", bdvd_cec_xmit_acked, 0},
        {"CEC pending", bdvd_cec_xmit_pending, 5},
        {"CEC nacked", bdvd_cec_xmit_nacked, 28},
        {"output all", bdvd_audio_output_all, 5},
        {"action HDMI status", bdvd_audio_output_action_hdmi_status_change, 0},
        {"action buffer done", bdvd_audio_output_action_buffer_done, 4},
        {"action codec error", bdvd_audio_output_action_codec_error, 6},
        {"layer sub-picture", bdvd_dfb_ext_layer_subpicture, 3},
        {"layer PG", bdvd_dfb_ext_layer_pg, 4},
        {"layer IG", bdvd_dfb_ext_layer_ig, 5},
        {"repackager buffer released", BDVD_REPACKAGE_BUFFER_RELEASED, 4},
        {"repackager finished", BDVD_REPACKAGE_FINISHED, 5},
        {"subtitle piece last", bdvd_repackage_st_last, 2},
        {"subtitle piece middle", bdvd_repackage_st_middle, 3},
        {"full power", BDVD_POWER_STATE_FULL, 2},
        {"heap SUB", bdvd_bmem_heap_sub, 5},
        {"heap graphics", bdvd_bmem_heap_graphics, 8},
    };
    // The name is printed because the numbers repeat across groups and wouldn't identify the row
    // that failed.
    for (const auto& c : codes) EXPECT_EQ(c.value, c.expected) << c.name;
}

}  // namespace

// The media-header helpers: the linear-PCM default record read back by word
// positions, as the file navigators read it, and the conversion a play
// request carries.
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "pe/pe_app/pe_status.h"
#include "pe/pe_consumer_repackaged_pes/cPEConsumer_REPACKAGED_MEDIA.h"
#include "pe/pe_iconfig/windows/pe_iconfig_planes.h"
#include "recorders/log_capture.h"

namespace {

using Info = _tagPE_ICONFIGURE_MEDIA_STREAM_INFO;

// The record's 32-bit words that are not 0.
std::map<u32, u32> Words(const Info& info) {
    // Copying the bytes out avoids reading the record through a pointer of another type, and it
    // takes in padding and fields that have no name here.
    u32 words[sizeof(Info) / 4];
    std::memcpy(words, &info, sizeof words);
    std::map<u32, u32> set;
    // Leaving out the zero words makes a map comparison strict both ways: a word missing from the
    // expected map must be 0 in the record.
    for (u32 i = 0; i < sizeof(Info) / 4; ++i)
        if (words[i]) set[i] = words[i];
    return set;
}

TEST(MediaHeader, DefaultAttributesPerFormat) {
    constexpr u32 kStream = 14;  // the first sub-stream's word 0
    const std::map<u32, u32> pcm{{0, 12},
                                 {1, 10},
                                 {12, 1},
                                 {kStream + 0, 193},
                                 {kStream + 2, 1},
                                 {kStream + 8, 1},
                                 {kStream + 10, 23},
                                 {kStream + 11, 6},
                                 {kStream + 12, 2},
                                 {kStream + 14, 16},
                                 {kStream + 20, 1}};
    // Only 12 has a default record. The other values still succeed but give a record of zeros,
    // unlike format 0, which is refused below.
    for (u32 format : {12u, 1u, 7u, 11u, 13u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(format);
        Info info;
        // The fill shows that the call writes the whole record: a word it skipped would turn up as
        // 0x5A5A5A5A in the map.
        std::memset(&info, 0x5A, sizeof info);
        ASSERT_EQ(PEiConfigureGetDefaultMediaHeaderAttributes(format, &info), PE_SUCCESS);
        EXPECT_EQ(Words(info), (format == 12 ? pcm : std::map<u32, u32>{}));
    }
    LogCapture log;
    Info info;
    std::memset(&info, 0x5A, sizeof info);
    EXPECT_EQ(PEiConfigureGetDefaultMediaHeaderAttributes(0, &info), PE_INVALID_HANDLE);
    EXPECT_EQ(reinterpret_cast<const u8*>(&info)[0], 0x5A);  // untouched
    EXPECT_EQ(PEiConfigureGetDefaultMediaHeaderAttributes(12, nullptr), PE_INVALID_HANDLE);
    // The bad format and the null record share one message, hence the count of 2.
    EXPECT_EQ(log.count("PEiConfigureGetDefaultMediaHeaderAttributes(): Invalid handle"), 2u) << log.text();
}

TEST(MediaHeader, ConvertGivesThePlatformFormOfTheRecord) {
    Info pcm{};
    ASSERT_EQ(PEiConfigureGetDefaultMediaHeaderAttributes(12, &pcm), PE_SUCCESS);
    bdvd_repackage_header h;
    // Filled with a pattern so that the values checked below must come from the conversion and not
    // from memory that happened to be zero.
    std::memset(&h, 0x5A, sizeof h);
    ASSERT_EQ(PEiConfigureConvertDRMediaHeader(&pcm, &h), PE_SUCCESS);
    EXPECT_EQ(h.media_type, bdvd_repackage_media_pcm_wav);
    EXPECT_EQ(h.stream_type, bdvd_playback_stream_type_program);
    // Fatal on a mismatch, because streams[0] is read next.
    ASSERT_EQ(h.stream_count, 1u);
    EXPECT_EQ(h.audio_count, 1u);
    const auto& s = h.streams[0];
    EXPECT_EQ(s.kind, bdvd_repackage_stream_audio);
    // 0xC1 is 193, the value at word 14 of the default record, carried over as it is.
    EXPECT_EQ(s.pes_id, 0xC1u);
    EXPECT_EQ(s.stream_number, 1u);
    EXPECT_EQ(s.u.audio.format, bdvd_audio_format_pcm);
    // No word of the record equals 44100, so the conversion translates a code here instead of
    // copying a number.
    EXPECT_EQ(s.u.audio.sampling_frequency, 44100u);
    EXPECT_EQ(s.u.audio.channels, 2u);
    EXPECT_EQ(s.u.audio.bits_per_sample, 16u);
    EXPECT_EQ(s.u.audio.endianness, bdvd_repackage_endianness_1);

    // The conversion's own result comes back unchanged.
    Info none{};
    LogCapture log;
    EXPECT_EQ(PEiConfigureConvertDRMediaHeader(&none, &h), PE_FAILURE);
    EXPECT_TRUE(log.contains("Invalid header format")) << log.text();
    EXPECT_EQ(PEiConfigureConvertDRMediaHeader(nullptr, &h), PE_NULL_POINTER);
    EXPECT_EQ(PEiConfigureConvertDRMediaHeader(&pcm, nullptr), PE_NULL_POINTER);
}

}  // namespace

// The media-header helpers of the output configuration: the record a player
// starts from for a file it does not have parsed (linear PCM), and the
// platform form of a record, which the disc reader's play request carries.
#include <cstring>

#include "pe/pe_app/pe_status.h"
#include "pe/pe_consumer_repackaged_pes/cPEConsumer_REPACKAGED_MEDIA.h"
#include "pe/pe_iconfig/windows/pe_iconfig_planes.h"
#include "util/log.h"

extern "C" {

u32 PEiConfigureGetDefaultMediaHeaderAttributes(u32 mediaType, _tagPE_ICONFIGURE_MEDIA_STREAM_INFO* header) {
    if (!header || mediaType == ZEBU_REPACKAGED_MEDIA_NONE) {
        AppLog("%s(): Invalid handle\n", __func__);
        return PE_INVALID_HANDLE;
    }
    std::memset(header, 0, sizeof *header);
    if (mediaType != ZEBU_REPACKAGED_MEDIA_PCM_WAV) return PE_SUCCESS;
    // The music player's linear PCM: one stereo 16-bit 44.1 kHz track that
    // the repackager passes through as PES stream 0xC1.
    header->mediaFormat = ZEBU_REPACKAGED_MEDIA_PCM_WAV;
    header->streamType = PE_ISTREAMCTRL_STREAM_TYPE_MEDIA_PS;
    header->subStreamCount = 1;
    auto& track = header->subStreams[0];
    track.pesId = 0xC1;
    track.streamId = 1;
    track.kind = PE_MEDIA_SUB_STREAM_AUDIO;
    track.audio.audioType = PE_ISTREAMCTRL_AUDIO_TYPE_PCM;
    track.audio.samplingFrequency = PE_ISTREAMCTRL_AUDIO_FS_44100;
    track.audio.channels = PE_ISTREAMCTRL_AUDIO_CHANNELS_STEREO;
    track.audio.bitsPerSample = 16;
    track.audio.endianness = PE_ICONFIGURE_AUDIO_ENDIANNESS_1;
    return PE_SUCCESS;
}

u32 PEiConfigureConvertDRMediaHeader(const _tagPE_ICONFIGURE_MEDIA_STREAM_INFO* header,
                                     bdvd_repackage_header* out) {
    // The conversion itself trusts its records, as its other callers hold them.
    if (!header || !out) {
        AppLog("%s(): Invalid parameter!\n", __func__);
        return PE_NULL_POINTER;
    }
    return cPEConsumer_REPACKAGED_MEDIA::pe2bdvd_media_info(header, out);
}

}  // extern "C"

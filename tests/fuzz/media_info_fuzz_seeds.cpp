// Writes media_info_fuzz's seeds into the folder given: the linear-PCM
// default record and a record with a stream of each kind, a font segment and
// header data, each as an engine record and as the platform header the
// engine makes of it. Each seed is media_info_fuzz's direction byte (its
// layout is in media_info_fuzz.cpp), then the record.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "pe/pe_consumer_repackaged_pes/cPEConsumer_REPACKAGED_MEDIA.h"
#include "pe/pe_iconfig/windows/pe_iconfig_planes.h"

namespace {

using Info = _tagPE_ICONFIGURE_MEDIA_STREAM_INFO;

template <typename T>
void Write(const std::string& path, unsigned char direction, const T& record) {
    std::ofstream out(path, std::ios::binary);
    out.put(static_cast<char>(direction));
    out.write(reinterpret_cast<const char*>(&record), sizeof record);
}

Info EveryKind() {
    Info i{};
    i.mediaFormat = ZEBU_REPACKAGED_MEDIA_MKV;
    i.streamType = PE_ISTREAMCTRL_STREAM_TYPE_MEDIA_PS;
    i.randomAccess = 2;
    i.trickModes = 3;
    i.platformWordA = 600000;
    i.maxBitrate = 2000000;
    i.duration = 4000;
    i.platformWordB = 0xC000;
    auto& v = i.subStreams[0];
    v.pesId = 0xE0;
    v.streamId = 1;
    v.kind = PE_MEDIA_SUB_STREAM_VIDEO;
    v.video.videoType = PE_ISTREAMCTRL_VIDEO_TYPE_AVC;
    v.video.videoValueA = 320;
    v.video.videoValueB = 240;
    v.video.frameRateCode = PE_VIDEO_FRAME_RATE_25;
    auto& a = i.subStreams[1];
    a.pesId = 0xC0;
    a.streamId = 2;
    a.language = 9;
    a.kind = PE_MEDIA_SUB_STREAM_AUDIO;
    a.audio.audioType = PE_ISTREAMCTRL_AUDIO_TYPE_AAC;
    a.audio.samplingFrequency = PE_ISTREAMCTRL_AUDIO_FS_48000;
    a.audio.channels = PE_ISTREAMCTRL_AUDIO_CHANNELS_STEREO;
    a.audio.bitsPerSample = 16;
    a.audio.audioWordA = 128000;
    auto& s = i.subStreams[2];
    s.pesId = 0xBD;
    s.subStreamId = 0x20;
    s.streamId = 3;
    s.kind = PE_MEDIA_SUB_STREAM_SUBTITLE;
    s.subtitle.subtitleType = 3;
    std::memcpy(s.subtitle.subtitleSetup, "[Script Info]", 13);
    i.subStreams[3].kind = PE_MEDIA_SUB_STREAM_OTHER;
    i.subStreamCount = 4;
    i.segments[0] = {PE_ICONFIGURE_MEDIA_SEGMENT_FONT, 0, {0x1234, 8192, 65536}};
    i.segmentCount = 1;
    i.headerData[0] = {PE_ICONFIGURE_MEDIA_DATA_1, {1, 2}};
    i.headerDataCount = 1;
    return i;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTDIR\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    Info pcm{};
    if (PEiConfigureGetDefaultMediaHeaderAttributes(ZEBU_REPACKAGED_MEDIA_PCM_WAV, &pcm) != 0) return 1;
    const Info records[] = {pcm, EveryKind()};
    const char* names[] = {"pcm", "every-kind"};
    for (int n = 0; n < 2; ++n) {
        static bdvd_repackage_header header;
        if (cPEConsumer_REPACKAGED_MEDIA::pe2bdvd_media_info(&records[n], &header) != 0) return 1;
        Write(dir + "/header-" + names[n], 0, header);
        Write(dir + "/record-" + names[n], 1, records[n]);
    }
    return 0;
}

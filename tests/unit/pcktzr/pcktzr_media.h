// The elementary stream the packetizer tests push: the MPEG-2 video of the
// media fixture's program stream, as ffmpeg copies it out, and ffprobe's view
// of the PES stream the packetizer made of it.
#pragma once

#include <fstream>
#include <string>
#include <vector>

#include "fixtures/media_files.h"
#include "oracles/ffprobe_media.h"

namespace pcktzr_media {

inline const std::string& VideoEsPath() {
    static const std::string path = [] {
        const std::string out = media::Scratch().path() + "/pcktzr_clip.m2v";
        media::MakeWithFfmpeg("-i '" + std::string(METANAV_FIXTURES_DIR) +
                                  "/media/video/clip.mpg' -map 0:v -c copy -f mpeg2video",
                              out);
        return out;
    }();
    return path;
}

inline std::vector<u8> VideoEs() { return media::ReadFile(VideoEsPath()); }

// The bytes written to a scratch file of their own, for ffprobe.
inline std::string Written(const std::vector<u8>& bytes, const std::string& name) {
    const std::string path = media::Scratch().path() + "/" + name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

// ffprobe's packets as the demuxer sees them: no stamp filled in that the
// stream does not carry.
inline std::vector<ffmedia::Fields> RawPackets(const std::string& path) {
    return ffmedia::Compact(
        outside::Run("ffprobe -v error -fflags +nofillin -show_entries "
                     "packet=stream_index,pts,size -of compact=p=0 '" +
                     path + "'"));
}

}  // namespace pcktzr_media

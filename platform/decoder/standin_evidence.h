// The stand-in decoder's evidence recorder, for tests and the host: what the
// decoders were fed, kept as files a person or an outside program can check.
// Not part of the platform contract. Off until Start.
//
// While on, every video or audio stream a decoder selects writes its
// elementary bytes (PES payloads, as the decoder counts them in
// StreamRecord::bytes) to `<dir>/decoder<N>-video.<ext>` or
// `decoder<N>-audio.<ext>`, N the decoder's index and ext the codec's:
// m1v, m2v, m4v, divx, h264, vc1, wmv; mp2, mp3, wma, ac3, eac3, thd, aac,
// dts, pcm, lpcm (bin for an audio format without a name). A stream selected
// again with the same codec goes on in the same file, also after its decoder
// was closed and opened again.
//
// With `decode`, Stop decodes each file with libavcodec, as ffmpeg reads a raw
// stream of that codec: audio into `decoder<N>-audio.wav` (signed 16-bit, the
// rate and channels of the first frame), video into PNGs of the first picture
// (`decoder<N>-video-0000.png`) and, with picture_every_seconds, of the first
// picture at or after each multiple of it (`-0002.png`: two seconds in), the
// time counted from the first picture at the stream's frame rate. A codec that
// libavcodec cannot take from its bytes alone (WMV, WMA, DivX 3, PCM and
// LPCM without their headers) keeps its bytes, with a log line saying so.
// When one decoder played two codecs of a kind, the first decodable one's
// decode has these names and the other's carries its extension
// (`decoder1-video-m2v-0000.png`, `decoder1-audio-ac3.wav`). A stream that
// was selected but never fed leaves no file.
//
// Costs nothing while off: the decoder looks at one flag when a stream is
// selected and at one pointer per PES payload. The bytes are written on the
// decoder's own turns (buffered, no OS call); decoding is done at Stop, on
// the caller's thread, so a play's timing on the virtual clock is the same
// with the recorder on and off.
#pragma once

#include <string>
#include <vector>

#include "util/types.h"

namespace standin::evidence {

struct Options {
    std::string dir;  // made when missing
    bool decode = false;
    u32 picture_every_seconds = 0;  // 0: the first picture only
};

// Turns the recorder on for every stream selected afterwards. false, with a
// log line, when it is on already or `dir` cannot be made.
bool Start(const Options& options);
// Streams selected afterwards write into `<dir>/<label>/` (made now), so that
// each item of a playlist has files of its own even where two items share a
// codec; an empty label goes back to `<dir>` itself. false, with a log line,
// when off, when the label is not one plain folder name, or when the folder
// cannot be made.
bool NextPart(const std::string& label);
// Turns it off: the streams stop writing, every file is completed, decoded
// when asked, and closed. Nothing when off.
void Stop();
// The files written since the last Start, in the order they were made.
std::vector<std::string> Files();

}  // namespace standin::evidence

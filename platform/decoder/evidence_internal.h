// What the evidence recorder's files share with the decoder core and with
// each other.
#pragma once

#include <atomic>
#include <span>
#include <string>
#include <vector>

#include "util/types.h"

namespace standin::evidence {

struct Stream;

extern std::atomic<bool> g_on;

// Whether a stream selected now is recorded: the decoder's only look while off.
inline bool On() { return g_on.load(std::memory_order_relaxed); }

// The file of decoder `decoder`'s video or audio stream of `codec` (a
// bdvd_video_codec_e or bdvd_audio_format_e value), made at its first
// selection; nullptr when off or when it cannot be made. Called with the
// decoder area's lock held: makes no OS call and logs nothing itself.
Stream* Select(u32 decoder, bool video, u32 codec);
// Appends one payload; with the area's lock held, as Select.
void Write(Stream* stream, std::span<const u8> bytes);

// ---- decoding (evidence_decode.cpp) ---------------------------------------

// The file name extension of a codec's elementary stream.
const char* Extension(bool video, u32 codec);
// Whether the installed libavcodec can decode the codec from its bytes alone.
bool Decodable(bool video, u32 codec);

struct DecodeJob {
    std::string bytes;  // the elementary stream's file
    std::string stem;   // "<dir>/decoder<N>-video" or "-audio"
    bool video = false;
    u32 codec = 0;
    u32 picture_every_seconds = 0;
};
// Decodes the file; the files it wrote go to `written`, what it has to say
// (a codec it cannot decode, a damaged stream) to `lines`.
void Decode(const DecodeJob& job, std::vector<std::string>& written, std::vector<std::string>& lines);

}  // namespace standin::evidence

namespace standin::decode {
// Every decoder stream lets go of its evidence file; takes the area's lock.
void DetachEvidence();
}  // namespace standin::decode

// The stand-in repackager's reading of containers: libavformat over bytes
// that the repackager's caller supplies, the header record it fills from
// what libavformat found, and the plan of how each stream's packets become
// PES. Only platform/decoder includes libav; the engine sees the header.
#pragma once

#include <memory>
#include <vector>

#include "decoder/bdvd_repackage.h"

struct AVFormatContext;
struct AVIOContext;
struct AVBSFContext;
struct AVPacket;

namespace standin {

// Where libavformat's bytes come from: the I/O callbacks of a parse, the
// caller's input requests during play, or a file.
class MediaSource {
public:
    virtual ~MediaSource() = default;
    virtual int Read(u8* out, int size) = 0;  // bytes read; 0 at the end; negative on a failure
    virtual i64 Seek(i64 offset) = 0;         // the new position from the start, or -1
    virtual i64 Size() = 0;                   // -1 when not known
};

// One container opened by libavformat over a source, its streams found.
class LibavInput {
public:
    LibavInput() = default;
    ~LibavInput();
    LibavInput(const LibavInput&) = delete;
    LibavInput& operator=(const LibavInput&) = delete;

    // False when libavformat does not recognise the container or cannot read
    // its streams.
    bool Open(MediaSource* source);
    AVFormatContext* context() const { return context_; }

private:
    static int ReadPacket(void* opaque, u8* buffer, int size);
    static i64 SeekTo(void* opaque, i64 offset, int whence);

    MediaSource* source_ = nullptr;
    AVIOContext* io_ = nullptr;
    AVFormatContext* context_ = nullptr;
};

// The media type of the container libavformat found, 0 when the repackager
// does not play it.
bdvd_repackage_media_type MediaTypeOf(const AVFormatContext* context);

// Fills the header from the opened container; the source is also read for
// the Matroska attachments. Non-zero when the container is not one the
// repackager plays, or is not the type asked for (0: any).
int FillHeader(const LibavInput& input, MediaSource* source, bdvd_repackage_media_type wanted,
               bdvd_repackage_header* header);

// How one of the header's streams is handed out.
struct StreamPlan {
    int index = -1;  // libavformat's stream
    bdvd_repackage_stream_kind kind = bdvd_repackage_stream_none;
    u32 number = 0;  // the header's stream number
    u8 pesId = 0;
    u8 subId = 0;  // written as the first payload byte of private stream 1; 0 none
    bool video = false;
    bool adts = false;  // AAC without ADTS headers: one is written before each frame
    u8 adtsProfile = 0, adtsRate = 0, adtsChannels = 0;
    AVBSFContext* annexB = nullptr;  // H.264 or H.265 from an MP4-style configuration
    // A text subtitle track (SubRip, SSA/ASS): each packet becomes the
    // records of repackage_text_records.h, alone in its PES payload (no
    // sub-stream byte), with the track's script header in each.
    bool textRecords = false;
    const u8* textHeader = nullptr;  // the track's private data, owned by libavformat
    size_t textHeaderSize = 0;
    i32 timeBaseNum = 0, timeBaseDen = 1;
    // An XSUB track: each packet's bytes unchanged, alone in one PES packet.
    bool xsub = false;
};

// The plans of the header's streams that libavformat also found, filtered by
// a track list when it has entries. Frees the filters on destruction.
class StreamPlans {
public:
    StreamPlans() = default;
    ~StreamPlans();
    StreamPlans(const StreamPlans&) = delete;
    StreamPlans& operator=(const StreamPlans&) = delete;

    bool Build(const AVFormatContext* context, const bdvd_repackage_header& header, const u32* trackIds,
               u32 trackCount);
    StreamPlan* Find(int index);
    const std::vector<StreamPlan>& all() const { return plans_; }
    int VideoIndex() const;

private:
    std::vector<StreamPlan> plans_;
};

// Rewrites one packet as the decoders want it (Annex B, ADTS) into `out`;
// false when the bitstream filter refuses it.
bool ElementaryBytes(StreamPlan& plan, AVPacket* packet, std::vector<u8>* out);

// Appends PES packets carrying `payload` to `out`, the first with the time
// stamp when `hasPts`; each packet fits the length field.
void AppendPes(const StreamPlan& plan, const u8* payload, size_t length, bool hasPts, u32 pts90k,
               std::vector<u8>* out);

}  // namespace standin

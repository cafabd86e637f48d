// The HD DVD advanced-content prefetcher: reads the EVO file a command names
// by URI through the file-access layer, positioned by its time map (the
// file's ".MAP" twin, loaded into the time-map store beforehand), or the
// packs a command gives, or an effect-audio WAVE file as LPCM (its header as
// one message, then its samples). Read errors jump ahead through the time
// map as the BD-ROM reader jumps through its EP map. No disk type builds it:
// it takes `tagPlayCmd_HDDVD::advanced` commands handed to Play as the
// factory would.
#pragma once

#include "dr/dr_base/drdi.h"
#include "dr/dr_prefetch_hddvd/dr_prefetch_hddvd_std.h"
#include "dr/dr_prefetch_hddvd/wave_header.h"
#include "hdadv_tmapdb/hdadv_tmapdb.h"

inline constexpr u32 kHddvdPackBytes = 2048;

// The URI classes, by the URI's beginning.
enum class HddvdUriClass : u8 {
    kDisc = 0,
    kFileCache = 1,
    kRequired = 2,
    kAdditional = 3,
    kCommonRequired = 4,
    kCommonAdditional = 5,
    kInvalid = 6,
};
HddvdUriClass HddvdClassifyUri(const char* uri);

class DRPrefetch_HDDVD_ADV : public DRPrefetch_HDDVD_STD {
public:
    DRPrefetch_HDDVD_ADV() = default;
    ~DRPrefetch_HDDVD_ADV() override;

    // One buffer more than the standard content's level.
    u32 GetBufferingLevel() override;
    // With a request (a clip name) only the clip name is taken; without one,
    // the base's flush.
    u32 Flush(u32 keep, void* request) override;
    // Ends the command under way, queues the rest of the current interleaved
    // unit of the bound clip's ".EVO" file as a pack play, and gives the time
    // of the change point (the unit's end) in `point`: 0, or -1 without a
    // bound clip or unit.
    i32 StopAtChangePoint(int mode, u32* point, void** context) override;
    // 0, or 1 when the file could not be opened or measured.
    i32 dataRetrieve(tagPlayCmd command) override;

protected:
    // What one command reads with.
    struct tagAdvRead {
        DRDI_FILE_HANDLE* file;
        u64 fileSize;
        void* context;
        bool flush;  // the next data message is a flush point
    };
    // Sends bytes [start, end) of the file through the shared chunk reader;
    // with `packs` the range is whole packs and every pack must begin with a
    // pack start code. The number of messages sent, negated when a read
    // error ended it.
    i32 LinearRead(tagAdvRead& read, u64 start, u64 end, bool packs);
    // Every entry of the time map from in to out, jumping ahead past read errors.
    void GetAndSend(tagAdvRead& read);
    // The effect-audio header as one data message; false when it is no LPCM WAVE.
    bool drSendLpcmHeader(tagAdvRead& read, tagWaveHeader& header);
    void PlayEffectAudio(tagAdvRead& read);
    void PlayTimeMap(tagAdvRead& read, const tagPlayCmd_HDDVD_ADV& command);
    // A message without data: the begin or end of the stream.
    void SendMark(tagAdvRead& read, bool begin);

    TmapDb tmap_;
    HddvdUriClass uriClass_ = HddvdUriClass::kInvalid;
    u32 angle_ = 0;
    u32 playType_ = 0;
    std::atomic<u32> currentIndex_{0};  // the time-map entry being read
    char clip_[kTmapNameBytes] = {};    // the EVO file of the command under way
    char flushClip_[kTmapNameBytes] = {};
};

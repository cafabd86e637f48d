// The advanced-content commands: the URI's class, the file, and the three
// kinds of play (effect audio, packs, time map), with the change-point stop.
#include "dr/dr_prefetch_hddvd/dr_prefetch_hddvd_adv.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <vector>

#include "util/env.h"
#include "util/log.h"

namespace {

// Plays advanced-content clips from files. A command opens its file and goes one of three ways:
// effect audio sends the WAVE header and then the data chunk, pack play sends a range of packs,
// and other types go through the time map. Begin and end messages frame the data, and tagAdvRead
// carries the file, the context and the pending flush along. StopAtChangePoint stands apart: it
// aborts the play and queues a pack command that runs to the end of the current interleaved unit.
struct UriPrefix {
    std::string_view prefix;
    HddvdUriClass kind;
};
// The longer "file:///common/..." prefixes do not begin like the others, so the order does not matter.
constexpr std::array<UriPrefix, 7> kUriPrefixes{{
    {"file:///dvddisc/", HddvdUriClass::kDisc},
    {"file:///filecache/", HddvdUriClass::kFileCache},
    {"file:///required/", HddvdUriClass::kRequired},
    {"file:///additional/", HddvdUriClass::kAdditional},
    {"file:///common/required/", HddvdUriClass::kCommonRequired},
    {"file:///common/additional/", HddvdUriClass::kCommonAdditional},
    {"/mnt/cdrom/", HddvdUriClass::kDisc},
}};
constexpr std::size_t kWaveHeaderReadBytes = 4096;

// Map ticks as 45 kHz ticks.
u32 ToClock(u64 ticks, u32 videoSystem) {
    // Here 60 ticks give 45045, which is 1.001 s, as this system runs at 60/1.001 fields a second;
    // with a videoSystem of 50, 50 ticks give exactly 45000. The zero case below avoids a division
    // by zero.
    if (videoSystem == DR_VIDEO_SYSTEM_60) return static_cast<u32>(ticks * 45045 / 60);
    return videoSystem ? static_cast<u32>(ticks * 45000 / videoSystem) : 0;
}

}  // namespace

// A null uri is read as an empty string, which matches no prefix and so gives kInvalid.
HddvdUriClass HddvdClassifyUri(const char* uri) {
    const std::string_view u = uri ? uri : "";
    for (const UriPrefix& p : kUriPrefixes)
        if (u.starts_with(p.prefix)) return p.kind;
    AppLog("strURI is INVALID!");
    return HddvdUriClass::kInvalid;
}

DRPrefetch_HDDVD_ADV::~DRPrefetch_HDDVD_ADV() { Stop(1); }

u32 DRPrefetch_HDDVD_ADV::GetBufferingLevel() { return DRPrefetch_HDDVD_STD::GetBufferingLevel() + 1; }

// A request is a clip name that is only copied into flushClip_, with keep ignored. Without one the
// call goes straight to DRPrefetch, past DRPrefetch_HDDVD_STD.
u32 DRPrefetch_HDDVD_ADV::Flush(u32 keep, void* request) {
    if (!request) return DRPrefetch::Flush(keep, nullptr);
    std::strncpy(flushClip_, static_cast<const char*>(request), sizeof flushClip_ - 1);
    flushClip_[sizeof flushClip_ - 1] = '\0';
    return 0;
}

// Returns 1 only when the file cannot be opened or queried; what happens during the play does not
// change the result. Once the file is open, each path out closes it.
i32 DRPrefetch_HDDVD_ADV::dataRetrieve(tagPlayCmd command) {
    OpenQueueGate();
    const tagPlayCmd_HDDVD_ADV& c = command.hddvd.advanced;
    std::memcpy(clip_, c.uri, sizeof clip_);
    clip_[sizeof clip_ - 1] = '\0';
    uriClass_ = HddvdClassifyUri(clip_);
    angle_ = c.angle;
    playType_ = c.playType;
    tagAdvRead read{nullptr, 0, command.context, true};
    if (DRDIFileOpen(clip_, 1, &read.file) != DRDI_SUCCESS || !read.file) {
        AppLog("*** ERROR (%s:%d): DRDIFileOpen\n", __FILE__, __LINE__);
        return 1;
    }
    DRDI_FILE_INFO info{};
    if (DRDIFileGetInformation(read.file, &info) != DRDI_SUCCESS) {
        AppLog("*** ERROR (%s:%d): DRDIFileGetInformation\n", __FILE__, __LINE__);
        if (DRDIFileClose(read.file) != DRDI_SUCCESS)
            AppLog("*** ERROR (%s:%d): DRDIFileClose\n", __FILE__, __LINE__);
        return 1;
    }
    read.fileSize = info.size;
    if (c.playType == DR_HDDVD_PLAYTYPE_EFFECT_AUDIO) {
        // No begin mark is sent here, because the header message already carries the begin of
        // stream.
        PlayEffectAudio(read);
    } else if (c.playType == DR_HDDVD_PLAYTYPE_PACK) {
        // The in and out points count packs, and out is exclusive: 10 and 20 stand for packs 10 to
        // 19. An out past the file is cut to its whole packs.
        SendMark(read, true);
        // Whole packs of the file only: a piece of a pack at its end is not read.
        (void)LinearRead(read, u64{c.in} * kHddvdPackBytes,
                         std::min<u64>(c.out, read.fileSize / kHddvdPackBytes) * kHddvdPackBytes, true);
        SendMark(read, false);
    } else {
        PlayTimeMap(read, c);
    }
    if (DRDIFileClose(read.file) != DRDI_SUCCESS)
        AppLog("*** ERROR (%s:%d): DRDIFileClose\n", __FILE__, __LINE__);
    return 0;
}

void DRPrefetch_HDDVD_ADV::PlayEffectAudio(tagAdvRead& read) {
    AppLog("%s(): effect audio stream read requested.  file size: %u\n", __func__,
           static_cast<u32>(std::min<u64>(read.fileSize, 0xFFFFFFFFu)));
    AppLog("%s(): sending headers\n", __func__);
    tagWaveHeader header{};
    if (!drSendLpcmHeader(read, header)) {
        AppLog("ERROR sending LPCM header information -- aborting effect audio playback");
        return;
    }
    AppLog("%s(): data chunk at %u, %u bytes\n", __func__, header.dataPosition, header.dataLength);
    (void)LinearRead(read, header.dataPosition, u64{header.dataPosition} + header.dataLength, false);
    SendMark(read, false);
}

// Reads the first 4096 bytes, or the whole file when it is shorter, and sends what precedes the
// data chunk, cut to the payload's size, as the first message.
bool DRPrefetch_HDDVD_ADV::drSendLpcmHeader(tagAdvRead& read, tagWaveHeader& header) {
    std::vector<u8> bytes(static_cast<std::size_t>(std::min<u64>(read.fileSize, kWaveHeaderReadBytes)));
    u32 got = 0;
    if (DRDIFileSeek(read.file, DRDI_SEEK_SET, 0) != DRDI_SUCCESS) return false;
    const i32 rc = bytes.empty()
                       ? DRDI_SUCCESS
                       : DRDIFileRead(read.file, static_cast<u32>(bytes.size()), bytes.data(), &got);
    // End of file is no error as long as every byte asked for has arrived.
    if ((rc != DRDI_SUCCESS && rc != DRDI_END_OF_FILE) || got != bytes.size()) return false;
    if (!drReadWaveHeader(bytes, read.fileSize, header)) return false;
    cPayload* payload = TakePayload();
    if (!payload) return false;
    const u32 n = std::min<u32>(header.dataPosition, payload->buffer()->size);
    std::memcpy(payload->wr_ptr(), bytes.data(), n);
    (void)payload->advance_wr_ptr(n);
    cPEStreamMessage message{};
    message.flushFlag = 1;
    message.beginOfStream = 1;
    message.context = read.context;
    const bool sent = drSendStream(message, payload, nullptr) == 0;
    ReleasePayloadLocked(payload);
    read.flush = false;
    return sent;
}

// Loads the map named like the clip, turns the in and out points into map entries and checks their
// packs against the file. Sending starts only after that, so a bad map or point sends no message
// at all.
void DRPrefetch_HDDVD_ADV::PlayTimeMap(tagAdvRead& read, const tagPlayCmd_HDDVD_ADV& c) {
    char map[kTmapNameBytes];
    ChangeExtension(map, clip_, ".MAP");
    if (tmap_.TmapDbLoad(map) != 0) {
        AppLog("%s(): error loading TMAP!\n", __func__);
        return;
    }
    LockAngle();
    const i32 set =
        tmap_.TmapDbSet_InOut(static_cast<_tagDR_HDDVD_PLAYTYPE>(c.inType), c.in,
                              static_cast<_tagDR_HDDVD_PLAYTYPE>(c.outType), c.out, static_cast<u8>(c.angle));
    UnlockAngle();
    if (set != 0) {
        AppLog("%s(): error with in and out points!\n", __func__);
        return;
    }
    const u32 in = tmap_.TmapDbGet_InIndex(), out = tmap_.TmapDbGet_OutIndex();
    // The second search below overwrites end, which then belongs to the out entry while first
    // still belongs to the in entry.
    u32 first = 0, last = 0, unit = 0, next = 0, end = 0, inTime = 0, outTime = 0;
    const bool found =
        tmap_.TmapDbSearch_ReadSRPfromIndex(in, TMAP_END_ENTRY, &first, &end, &unit, &next) == 0 &&
        tmap_.TmapDbSearch_ReadSRPfromIndex(out, TMAP_END_ENTRY, &last, &end, &unit, &next) == 0 &&
        tmap_.TmapDbSearch_TimefromIndex(in, &inTime) == 0 &&
        tmap_.TmapDbSearch_TimefromIndex(out, &outTime) == 0;
    const u64 packs = read.fileSize / kHddvdPackBytes;
    if (EnvIsSet("ZEBU_DR_PRINTCLIPS")) {
        AppLog("\n\n************");
        AppLog(" Clip:      %s\n", clip_);
        AppLog(" In:        index %u, pack %u, time %u\n", in, first, inTime);
        AppLog(" Out:       index %u, pack %u, time %u\n", out, last, outTime);
        AppLog(" Read Size (packs): %u  File Size (packs): %u\n", end - first, static_cast<u32>(packs));
        AppLog("************\n");
    }
    // The packs first and last are to be read and must lie inside the file; end is exclusive, so
    // it may equal the pack count.
    if (!found || first >= packs || last >= packs || end > packs) {
        AppLog("%s(): error with in and out points - larger than file size!\n", __func__);
        AppLog(" poFirst: %u - poLast: %u - poFileSize: %u\n", first, last, static_cast<u32>(packs));
        return;
    }
    const u32 videoSystem = tmap_.TmapDbGet_VideoSystem();
    SendMark(read, true);
    const tagTMAP_DATABASE* db = tmap_.TmapDbGet_TmapDatabase(nullptr);
    // Entry indexes count from 1, the array from 0. Play ends where the out entry ends, not where
    // it begins: a start of 100 and a duration of 30 give 130 map ticks.
    const u32 outWord = db->entries[tmap_.TmapDbGet_SearchPointer()][out - 1];
    (void)drSendTimingInfo(1, read.flush ? 1 : 5, ToClock(inTime, videoSystem),
                           ToClock(u64{outTime} + TmapEntryDuration(outWord), videoSystem), read.context,
                           nullptr);
    GetAndSend(read);
    SendMark(read, false);
}

// Sends a message without a payload. A pending flush goes out with the begin mark and is then
// cleared, so that later messages do not repeat it.
void DRPrefetch_HDDVD_ADV::SendMark(tagAdvRead& read, bool begin) {
    cPEStreamMessage message{};
    message.beginOfStream = begin;
    message.endOfStream = !begin;
    message.flushFlag = begin && read.flush;
    message.context = read.context;
    if (begin) read.flush = false;
    (void)drSendStream(message, nullptr, nullptr);
}

// Looks up the packs from the current entry to the end of its interleaved unit and queues them as
// a pack command. Play has been aborted even when this returns -1, which happens when no entry is
// current or a map search fails.
i32 DRPrefetch_HDDVD_ADV::StopAtChangePoint(int, u32* point, void** context) {
    const u32 former = Abort();
    const u32 index = currentIndex_.load();
    u32 start = 0, end = 0, unit = 0, next = 0, time = 0;
    LockAngle();
    const bool found = index && tmap_.TmapDbSearch_ReadSRPfromIndex(index, TMAP_END_INTERLEAVED_UNIT, &start,
                                                                    &end, &unit, &next) == 0;
    // The change point is the end of the unit's last entry.
    const tagTMAP_DATABASE* db = found ? tmap_.TmapDbGet_TmapDatabase(nullptr) : nullptr;
    // The index next is the entry after the unit: with next 13 the last entry is 12, whose word
    // sits in array slot 11, hence next - 2 below.
    const bool timed = db && tmap_.TmapDbSearch_TimefromIndex(next - 1, &time) == 0;
    if (timed) time += TmapEntryDuration(db->entries[tmap_.TmapDbGet_SearchPointer()][next - 2]);
    UnlockAngle();
    if (!timed) return -1;
    tagPlayCmd rest{};
    rest.context = context ? *context : nullptr;
    ChangeExtension(rest.hddvd.advanced.uri, clip_, ".EVO");
    rest.hddvd.advanced.playType = DR_HDDVD_PLAYTYPE_PACK;
    rest.hddvd.advanced.in = start;
    rest.hddvd.advanced.out = end;
    rest.hddvd.advanced.angle = angle_;
    (void)QueueControl(DR_QUEUE_ENABLE);
    Play(rest, 0);
    // The queue is enabled so that the new command can go in; a zero from Abort has it disabled
    // again afterwards.
    if (!former) (void)QueueControl(DR_QUEUE_DISABLE);
    // Given in map ticks, not in 45 kHz ticks.
    if (point) *point = time;
    return 0;
}

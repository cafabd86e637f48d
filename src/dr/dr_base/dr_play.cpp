// DRPlay: one variant per format's parameter record, and DRStreamInfo. Each
// checks its record, prepares the target prefetcher (stop it, drop queued
// commands, or wait until it is between commands), builds the generic play
// command and queues it.
#include <cstring>

#include "dr/dr_base/dr_handle.h"
#include "drive/loader.h"
#include "util/log.h"

namespace {

// How a variant prepares its prefetcher before queueing.
enum class Style {
    StopByMode,       // mode 0 (and 2 for DVD-Video): stop and block; 1: drop queued commands
    BetweenCommands,  // wait until the task is between commands; block when it was idle
    None,             // queue and return
};

struct PlayPlan {
    u32 stream;
    _tagDR_COMMAND_ID id;
    Style style;
    u32 mode = 0;               // StopByMode
    bool modeTwoStops = false;  // StopByMode: DVD-Video stops on mode 2 too
    bool dropFirst = false;     // BetweenCommands
};

constexpr u32 kNotStereoscopic = 0xFFFFFFFF;

bool NullHandle(void* handle, const char* call) {
    if (handle) return false;
    AppLog("%s: NULL DR_HANDLE\n", call);
    return true;
}

bool NullParams(const void* params, const char* call) {
    if (params) return false;
    AppLog("%s: NULL DR_PARAMS\n", call);
    return true;
}

// The five leading decimal digits of a clip name as a number ("00042" is 42):
// c0 x 10,000 + ... + c4 - 533,328, which takes the code of '0' off all five.
// A name shorter than five characters is refused rather than read past its end.
bool ClipNumber(const char* name, u32* number) {
    if (!name) return false;
    if (strnlen(name, 5) < 5) {
        AppLog("%s: clip name \"%s\" is shorter than five digits\n", "DRPlay", name);
        return false;
    }
    u32 value = 0;
    for (int i = 0; i < 5; ++i) value = value * 10 + static_cast<u8>(name[i]);
    *number = value - 533328u;
    return true;
}

// Steps 3 to 9 shared by every variant: `build` fills the command's format
// fields under the mutex.
template <class Build>
i32 QueuePlay(void* handle, const PlayPlan& plan, void* context, Build&& build) {
    tDRHandle& h = *AsHandle(handle);
    DrMutex lock(h);
    if (StateAttached(h.state.load()) == 0) {
        CommandError(handle, plan.id);
        return -3;
    }
    DRPrefetch* prefetch = SlotOf(h, plan.stream);
    if (!prefetch) {
        AppLog("%s: DR Play: specified prefetch doesn't exist\n", "DRPlay");
        CommandError(handle, plan.id);
        return -4;
    }
    tagPlayCmd command{};
    command.context = context;
    build(h, command);

    i32 result = 0;
    int block = 0;
    switch (plan.style) {
        case Style::StopByMode:
            if (plan.mode == 0 || (plan.modeTwoStops && plan.mode == 2)) {
                prefetch->Stop(0);
                block = 1;
            } else if (plan.mode == 1) {
                (void)prefetch->QueueControl(DR_QUEUE_DROP);
            }
            break;
        case Style::BetweenCommands: {
            if (plan.dropFirst) (void)prefetch->QueueControl(DR_QUEUE_DROP);
            (void)prefetch->QueueControl(DR_QUEUE_DISABLE);
            uintptr_t busy = 0;
            result = prefetch->GetStatus(DR_STAT_BUSY, &busy);
            (void)prefetch->QueueControl(DR_QUEUE_ENABLE);
            block = busy == 0;
            break;
        }
        case Style::None:
            break;
    }
    prefetch->Play(command, block);
    return result;
}

}  // namespace

i32 DRPlay(void* handle, _tagDR_PARAMS_CD* params, void* context) {
    if (NullHandle(handle, "DRPlay")) return -1;
    if (NullParams(params, "DRPlay")) return -4;
    if (params->addressFormat == 2 || params->mode == 2) return -4;
    const _tagDR_PARAMS_CD p = *params;
    return QueuePlay(handle, {.stream = 0, .id = DR_PLAY_CD, .style = Style::StopByMode, .mode = p.mode},
                     context, [&](tDRHandle&, tagPlayCmd& c) {
                         c.cd.start = p.start;
                         c.cd.end = p.end;
                         c.cd.sectorKind = p.sectorKind;
                         c.cd.mode = p.mode;
                         c.cd.addressFormat = p.addressFormat;
                         c.cd.speed = p.speed;
                         c.cd.trick = p.trick;
                     });
}

i32 DRPlay(void* handle, _tagDR_PARAMS_DVD* params, void* context) {
    if (NullHandle(handle, "DRPlay")) return -1;
    if (NullParams(params, "DRPlay")) return -4;
    if (params->kind == 0) return -4;
    const _tagDR_PARAMS_DVD p = *params;
    return QueuePlay(
        handle,
        {.stream = 0, .id = DR_PLAY_DVD, .style = Style::StopByMode, .mode = p.mode, .modeTwoStops = true},
        context, [&](tDRHandle&, tagPlayCmd& c) {
            c.dvd.firstSector = p.firstSector;
            c.dvd.lastSector = p.lastSector;
            c.dvd.trickSector = p.trickSector;
            c.dvd.mode = p.mode;
            c.dvd.kind = p.kind;
            c.dvd.cellFlag = p.cellFlag;
            c.dvd.lastCellFlag = p.lastCellFlag;
        });
}

i32 DRPlay(void* handle, _tagDR_PARAMS_VRM* params, void* context) {
    if (NullHandle(handle, "DRPlay")) return -1;
    if (NullParams(params, "DRPlay")) return -4;
    const _tagDR_PARAMS_VRM p = *params;
    // A movie that joins the previous one seamlessly is a continuation.
    const u32 mode = p.playType == 0 && p.seamlessGap != 0 ? 1 : 2;
    return QueuePlay(
        handle,
        {.stream = p.stream, .id = DR_PLAY_VRM, .style = Style::BetweenCommands, .dropFirst = mode == 1},
        context, [&](tDRHandle&, tagPlayCmd& c) {
            c.vrm.vobuSkip = p.vobuSkip;
            c.vrm.mode = mode;
            c.vrm.stream = p.stream;
            c.vrm.playType = p.playType;
            c.vrm.trickTable = p.trickTable;
            c.vrm.backward = p.backward;
            c.vrm.trickRead = p.trickRead;
            c.vrm.startSector = p.startSector;
            c.vrm.sectorExtent = p.sectorExtent;
            c.vrm.startTime = p.startTime;
            c.vrm.endTime = p.endTime;
            if (p.playType == 0) c.vrm.seamlessGap = p.seamlessGap;
        });
}

i32 DRPlay(void* handle, _tagDR_PARAMS_BDAV* params, void* context) {
    if (NullHandle(handle, "DRPlay")) return -1;
    if (NullParams(params, "DRPlay")) return -4;
    const _tagDR_PARAMS_BDAV p = *params;
    const bool bridge = p.bridgeBeforeNext != 0 || p.bridgeBeforeThis != 0;
    u32 clip = 0;
    u32 bridgeClip = kNotStereoscopic;
    if (!ClipNumber(p.clipName, &clip)) return -4;
    // A bridge flag without a bridge clip name could not name the bridge clip.
    if (bridge && !ClipNumber(p.bridgeClipName, &bridgeClip)) return -4;
    return QueuePlay(
        handle, {.stream = p.stream, .id = DR_PLAY_BDAV, .style = Style::BetweenCommands, .dropFirst = true},
        context, [&](tDRHandle&, tagPlayCmd& c) {
            c.bdav.directory = p.directory;
            c.bdav.clipNumber = clip;
            c.bdav.inTime = p.inTime;
            c.bdav.outTime = p.outTime;
            c.bdav.stcId = p.stcId;
            c.bdav.connection = p.connection;
            c.bdav.stream = p.stream;
            c.bdav.bridgeAfter = p.bridgeBeforeNext;
            c.bdav.bridgeBefore = p.bridgeBeforeThis;
            c.bdav.bridgeClipNumber = static_cast<i32>(bridgeClip);
            c.bdav.reverse = p.reverse;
            c.bdav.trickSpeed = p.trickLevel;
        });
}

i32 DRPlay(void* handle, _tagDR_PARAMS_BDROM* params, void* context) {
    if (NullHandle(handle, "DRPlay")) return -1;
    if (NullParams(params, "DRPlay")) return -4;
    const _tagDR_PARAMS_BDROM p = *params;
    const bool stereoscopic = p.stereoscopic != 0;
    u32 clip = 0;
    u32 dependentClip = kNotStereoscopic;
    if (!ClipNumber(p.clipName, &clip)) return -4;
    if (stereoscopic && (!ClipNumber(p.dependentClipName, &dependentClip) || p.dependentPid < 0)) return -4;
    return QueuePlay(
        handle, {.stream = p.stream, .id = DR_PLAY_BDROM, .style = Style::BetweenCommands, .dropFirst = true},
        context, [&](tDRHandle& h, tagPlayCmd& c) {
            c.bdrom.clipNumber = clip;
            c.bdrom.inTime = p.inTime;
            c.bdrom.outTime = p.outTime;
            c.bdrom.playFlag = 0;
            c.bdrom.stcId = p.stcId;
            c.bdrom.connection = p.connection;
            c.bdrom.stream = p.stream;
            c.bdrom.direction = p.backward;
            c.bdrom.speed = p.skipStep;
            c.bdrom.playItem = p.playItem;
            c.bdrom.playlist = p.playlist;
            c.bdrom.title = p.title;
            c.bdrom.stereoscopic = p.stereoscopic;
            c.bdrom.force2D = p.force2D;
            c.bdrom.dependentClipNumber = static_cast<i32>(dependentClip);
            c.bdrom.dependentStream = stereoscopic ? h.streams[DR_STREAM_1] : nullptr;
            c.bdrom.dependentSelector = stereoscopic ? p.dependentPid : -1;
            c.bdrom.dependentContext = stereoscopic ? p.dependentContext : nullptr;
            if (stereoscopic && !h.stereoscopicNotified) {
                if (LoaderSetDiskType(static_cast<LOADER_HANDLE>(h.loader),
                                      LOADER_DISK_TYPE_STEREOSCOPIC_BD) == LOADER_SUCCESS)
                    h.stereoscopicNotified = true;
                else
                    AppLog("%s - Error notifying loader of 3D media type...\n", "DRPlay");
            }
        });
}

i32 DRPlay(void* handle, _tagDR_PARAMS_REPACKAGED_PES* params, void* context) {
    if (NullHandle(handle, "DRPlay")) return -1;
    if (NullParams(params, "DRPlay")) return -4;
    const _tagDR_PARAMS_REPACKAGED_PES p = *params;
    return QueuePlay(handle, {.stream = 0, .id = DR_PLAY_REPACKAGED_PES, .style = Style::None}, context,
                     [&](tDRHandle&, tagPlayCmd& c) {
                         c.repackaged.fileName = p.fileName;
                         c.repackaged.informationOnly = 0;
                         c.repackaged.noSeek = p.noSeek;
                         c.repackaged.multiplex = p.multiplex;
                         c.repackaged.mediaFormat = p.mediaFormat;
                         c.repackaged.blockSize = p.blockSize;
                         c.repackaged.startPosition = p.startPosition;
                         c.repackaged.readInterval = p.readInterval;
                         c.repackaged.word9 = p.word6;
                         c.repackaged.word10 = p.word8;
                         c.repackaged.word11 = p.word9;
                         c.repackaged.word12 = p.word10;
                         c.repackaged.navigatorContext = p.navigatorContext;
                         c.repackaged.mediaHeader = p.mediaHeader;
                         c.repackaged.extraValue = p.extraValue;
                     });
}

i32 DRPlay(void* handle, _tagDR_PARAMS_DIVX* params, void* context) {
    if (NullHandle(handle, "DRPlay")) return -1;
    if (NullParams(params, "DRPlay")) return -4;
    const _tagDR_PARAMS_DIVX p = *params;
    return QueuePlay(handle, {.stream = 0, .id = DR_PLAY_DVD, .style = Style::None}, context,
                     [&](tDRHandle&, tagPlayCmd& c) {
                         c.divx.fileName = p.fileName;
                         c.divx.videoStream = p.videoStream;
                         c.divx.audioStream = p.audioStream;
                         c.divx.subtitleStream = p.subtitleStream;
                         c.divx.startPosition = p.startPosition;
                         c.divx.readInterval = p.readInterval;
                         c.divx.mediaHeader = p.mediaHeader;
                         c.divx.value7 = p.value7;
                         c.divx.value8 = p.value8;
                     });
}

i32 DRPlay(void* handle, _tagDR_PARAMS_ASF* params, void* context) {
    if (NullHandle(handle, "DRPlay")) return -1;
    if (NullParams(params, "DRPlay")) return -4;
    const _tagDR_PARAMS_ASF p = *params;
    return QueuePlay(handle, {.stream = 0, .id = DR_PLAY_DVD, .style = Style::None}, context,
                     [&](tDRHandle&, tagPlayCmd& c) {
                         c.asf.fileName = p.fileName;
                         c.asf.videoStream = p.videoStream;
                         c.asf.audioStream = p.audioStream;
                         c.asf.startPosition = p.startPosition;
                         c.asf.readInterval = p.readInterval;
                         c.asf.mediaHeader = p.mediaHeader;
                         c.asf.value7 = p.value7;
                         c.asf.value8 = p.value8;
                         c.asf.value9 = p.value9;
                         c.asf.value10 = p.value10;
                     });
}

extern "C" i32 DRStreamInfo(void* handle, _tagDR_INFO_PARAMS_REPACKAGED_PES* params, void* context) {
    if (NullHandle(handle, "DRStreamInfo")) return -1;
    if (NullParams(params, "DRStreamInfo")) return -4;
    const _tagDR_INFO_PARAMS_REPACKAGED_PES p = *params;
    return QueuePlay(handle, {.stream = 0, .id = DR_STREAM_INFO, .style = Style::None}, context,
                     [&](tDRHandle&, tagPlayCmd& c) {
                         c.repackaged.fileName = p.fileName;
                         c.repackaged.informationOnly = 1;
                         c.repackaged.mediaFormat = p.mediaFormat;
                         c.repackaged.blockSize = p.blockSize;
                     });
}

// The BD-ROM prefetcher's own messages: a message sent to the output stream
// with its copy to the dependent stream, the font list of a text-subtitle
// clip, and the debug dump of a command's clip files.
#include <cstring>

#include "dr/dr_prefetch_bdrom/dr_prefetch_bdrom.h"
#include "util/log.h"

i32 DRPrefetch_BDROM::drSendStreamCopy(cPEStreamMessage message, cPayload* payload, cStream* streamA,
                                       cStream* streamB, void* contextA, void* contextB) {
    message.context = contextA;
    i32 result = drSendStream(message, payload, streamA);
    if (result == 0 && streamB && !force2D_) {
        message.context = contextB;
        result = drSendStream(message, payload, streamB);
    }
    return result;
}

i32 DRPrefetch_BDROM::drSendSubtextInfo(u8 count, const u8* fonts, void* context) {
    cPayload* payload = TakePayload();
    if (!payload) return -1;
    const u32 type = kInfoSubtitleFontList;
    const u32 length = 1 + 5u * count;
    const u32 unused = 0;
    u8* out = payload->wr_ptr();
    std::memcpy(out, &type, 4);
    std::memcpy(out + 4, &length, 4);
    std::memcpy(out + 8, &unused, 4);
    out[12] = count;
    if (count && fonts) std::memcpy(out + 13, fonts, 5u * count);
    (void)payload->advance_wr_ptr(13 + 5u * count);
    cPEStreamMessage message{};
    message.infoFlag = 1;
    message.context = context;
    (void)drSendStream(message, payload, output_);
    ReleasePayloadLocked(payload);
    return 0;
}

void DRPrefetch_BDROM::drPrintClipFileInfo(const tagDR_FILE_INFO* file) {
    const u64 first = static_cast<u64>(file->firstSpn) * kSourcePacketBytes;
    const u64 last = static_cast<u64>(file->lastSpn) * kSourcePacketBytes;
    AppLogBare("\tfilename:  %s\n", file->path);
    AppLogBare("\tlength (from file size):  %llu\n", static_cast<unsigned long long>(file->fileSize));
    AppLogBare("\tboFirst:   %llu\n", static_cast<unsigned long long>(first));
    AppLogBare("\tboLast:    %llu\n", static_cast<unsigned long long>(last));
    AppLogBare("\toutput file size: %llu\n\n",
               static_cast<unsigned long long>(last > first ? last - first : 0));
    if (last > file->fileSize) AppLogBare("\n\n\tERROR!  WILL ATTEMPT TO PLAY PAST THE END!!\n");
}

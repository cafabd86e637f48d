// The dialog search: which dialog of the clip is the first not yet ended at
// a time, and the decoder started from there to the clip's last dialog.
#include "textst/textst_decoder.h"
#include "textst/textst_module.h"
#include "util/byte_reader.h"
#include "util/log.h"
#include "util/pes.h"

namespace {

constexpr u32 kDescriptorEnd = PesView::kPrefixBytes + 3;  // and the segment type and length

// A dialog belongs to the clip when a time of it below 2^32 lies inside.
bool InClip(const tag_TextSTInfo* info, const TextSTDPSHeader& h) {
    const bool endInside = !h.endPtsBit32 && info->clipInTime < h.endPts && h.endPts <= info->clipOutTime;
    const bool startInside =
        !h.startPtsBit32 && info->clipInTime <= h.startPts && h.startPts < info->clipOutTime;
    return endInside || startInside;
}

// The packet behind the dialog at `offset`, whose header was read.
u32 NextDialog(std::span<const u8> bytes, u32 offset) {
    ByteReader in{bytes};
    in.seek(offset + 7);
    return offset + kDescriptorEnd + in.be16();
}

}  // namespace

u32 textstMapStart(const tag_TextSTInfo* info, u32 pts) {
    return pts >= info->clipInTime ? pts + info->timeBase - info->clipInTime : info->timeBase;
}

u32 textstMapEnd(const tag_TextSTInfo* info, u32 pts) {
    return pts <= info->clipOutTime ? pts + info->timeBase - info->clipInTime
                                    : info->clipOutTime + info->timeBase - info->clipInTime;
}

int textstGetNextDPS(tag_TextSTInfo* info, u32 time) {
    if (!info) {
        AppLog("textstGetNextDPS: NULL ptr!");
        return -1;
    }
    const std::span<const u8> bytes = TextSTCollected(info);
    u32 offset = 0;
    if (info->numberOfDialogs && textstFindDPS(bytes, 0, offset, "textstGetNextDPS") == 0) {
        for (u32 i = 0; i < info->numberOfDialogs; ++i) {
            TextSTDPSHeader h{};
            if (textstReadDPSHeader(bytes, i, offset, "textstGetNextDPS", h) != 0) break;
            if (InClip(info, h) && h.endPts + info->timeBase - info->clipInTime >= time)
                return static_cast<int>(i);
            offset = NextDialog(bytes, offset);
        }
    }
    AppLog("textstGetNextDPS: could not find dps!");
    return -1;
}

int textstStartDecoderFrom(tag_TextSTInfo* info, u32 time) {
    const int first = textstGetNextDPS(info, time);
    if (first < 0) return 0;
    const int last = textstGetNextDPS(info, info->clipOutTime + info->timeBase - info->clipInTime);
    return TextSTDecoderStart(static_cast<u32>(first), last < 0 ? kTextSTNoDialog : static_cast<u32>(last)) ==
                   0
               ? 0
               : -1;
}

int textstFindDPSAndStartDecoder(tag_TextSTInfo* info) {
    if (!info) {
        AppLog("%s: ERROR: NULL handle!\n", "textstFindDPSAndStartDecoder");
        return -5;
    }
    const u32 now = info->currentTime;
    if (now == kTextSTNoTime) {
        AppLog("%s: ERROR: Invalid start time!\n", "textstFindDPSAndStartDecoder");
        return -1;
    }
    if (textstStartDecoderFrom(info, now) != 0) {
        AppLog("%s: Failed to start TextST Decoder!\n", "textstFindDPSAndStartDecoder");
        return -1;
    }
    return 0;
}

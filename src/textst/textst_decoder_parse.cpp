// A dialog read from the preload buffer into a composition, and whether it
// runs on into the next dialog.
#include "textst/textst_decoder_internal.h"
#include "util/log.h"

// Turns one dialog's packet in the preload buffer into a composition and answers questions about
// it. textstdecoderParseDPS finds the packet's offset, has the packet read into the composition,
// then sets the continuity flag by comparing its header with the next dialog's. Later, the layout
// calls textstdecoderRegionStyle to turn the style number kept for a region into an entry of the
// loaded style set.
int textstdecoderGetDPSOffset(tag_TextSTInfo* info, u32 index, u32* offset) {
    if (!info || !offset) {
        AppLog("textstdecoderGetDPSOffset: NULL pointer!");
        return -5;
    }
    return textstFindDPS(TextSTCollected(info), index, *offset, "textstdecoderGetDPSOffset");
}

int textstdecoderIsDPSContinuous(tag_TextSTInfo* info, u32 index, u8* continuous) {
    static constexpr const char* kWho = "textstdecoderIsDPSContinuous";
    if (!info || !continuous) {
        AppLog("%s(), %u: NULL pointer!\n", kWho, __LINE__);
        return -5;
    }
    u32 at = 0, nextAt = 0;
    if (textstdecoderGetDPSOffset(info, index, &at) != 0 ||
        textstdecoderGetDPSOffset(info, index + 1, &nextAt) != 0) {
        AppLog("%s(), %u: Failed to get dps offset!\n", kWho, __LINE__);
        return -1;
    }
    // An index past the count is no error for the lookup, which reports it through the offset, so
    // this needs a test of its own.
    if (at == kTextSTNoDialog) {
        AppLog("%s(), %u: dps not found!\n", kWho, __LINE__);
        return -1;
    }
    // The flag stays unwritten here; textstdecoderParseDPS passes a field of a zeroed composition,
    // which then reads as not continuous.
    if (nextAt == kTextSTNoDialog) return 0;
    const std::span<const u8> bytes = TextSTCollected(info);
    TextSTDPSHeader self{}, next{};
    if (textstReadDPSHeader(bytes, index, at, kWho, self) != 0 ||
        textstReadDPSHeader(bytes, index + 1, nextAt, kWho, next) != 0)
        return -1;
    const tag_TextSTDecoderInfo* d = textstDecoderState;
    const u32 last = d ? d->lastDialog : kTextSTNoDialog;
    *continuous = 0;
    // The range's last dialog has nothing to run on into: with lastDialog 5, dialog 4 can be
    // continuous and dialog 5 cannot.
    if (index < last) {
        // Both parts of the time must match, since equal low parts alone could belong to different
        // times.
        const bool meets = next.startPtsBit32 == self.endPtsBit32 && next.startPts == self.endPts;
        *continuous = next.paletteUpdate || next.continuousPresent || meets ? 1 : 0;
    }
    return 0;
}

int textstdecoderParseDPS(tag_TextSTInfo* info, u32 index, tag_TextSTCompInfo* comp) {
    static constexpr const char* kWho = "textstdecoderParseDPS";
    if (!info || !comp) {
        AppLog("textstdecoderParseDPS: Null pointer!");
        return -1;
    }
    if (!info->streamBuffer) {
        AppLog("textstdecoderParseDPS: Invalid SPB!");
        return -1;
    }
    u32 at = 0;
    if (textstdecoderGetDPSOffset(info, index, &at) != 0 || at == kTextSTNoDialog) {
        AppLog("textstdecoderParseDPS: Failed to get dps offset!");
        return -1;
    }
    // Without a loaded set no region has a style, so a dialog with regions is refused.
    const u8 styles = info->dssLoaded && info->dss ? info->dss->numberOfRegionStyles : 0;
    if (textstReadDPS(TextSTCollected(info), index, at, styles, info->converter, kWho, *comp) != 0) return -1;
    // A failure here costs only the flag; the parsed dialog is kept.
    if (textstdecoderIsDPSContinuous(info, index, &comp->continuous) != 0) {
        AppLog("textstdecoderParseDPS: failed to get continuous flag!");
        comp->continuous = 0;
    }
    return 0;
}

const tag_TextSTRegionStyle* textstdecoderRegionStyle(const tag_TextSTInfo* info,
                                                      const tag_TextSTCompInfo* comp, u8 region,
                                                      const char* who) {
    const tag_TextSTDSS* dss = info->dssLoaded ? info->dss : nullptr;
    const u8 style = comp->regionStyle[region];
    if (!dss || !dss->regionStyles || style >= dss->numberOfRegionStyles) {
        AppLog("%s: Region style %u of DPS #%u is not in the DSS!", who, style, comp->dialogIndex);
        return nullptr;
    }
    // Points into info->dss, so it must not be used once that set is gone.
    return &dss->regionStyles[style];
}

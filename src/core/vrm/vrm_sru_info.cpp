// Stream attributes, thumbnail positions and creation times for the host.
#include "core/vrm/vrm_ifo_state.h"
#include "core/vrm/vrm_spm.h"
#include "core/vrm/vrm_sru.h"
#include "util/log.h"

namespace {

// The attribute words are little-endian words assembled from the stored
// bytes, as the reader keeps them.
u32 Le32(const u8* b) { return u32{b[0]} | u32{b[1]} << 8 | u32{b[2]} << 16 | u32{b[3]} << 24; }
// Takes count bits of w starting at bit low, bit 0 being the lowest: Bits(0x1234, 4, 4) shifts to
// 0x123 and keeps 3. count must stay below 32, since a shift of 1u by 32 is undefined.
u32 Bits(u32 w, u32 low, u32 count) { return (w >> low) & ((1u << count) - 1); }
// Turns a stored channel code into a channel count: 0 stays 0, 1 to 8 give 2 to 9, and a higher
// code gives 1.
u32 Channels(u32 c) { return c == 0 ? 0 : c <= 8 ? c + 1 : 1; }

constexpr u8 kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

}  // namespace

// Fills out with four attribute values of stream record sti, counted from 1. For kind 0, stream
// picks one of two audio streams inside the same movie record; for kind 1 it picks the table
// instead, 0 for the still records and 1 for the additional-audio records.
extern "C" u32 VRM_SRU_GetAudioAttributes(u32 kind, u32 stream, u8 sti, u32 out[4]) {
    if (sti == 0) {
        AppLog("VRM_SRU_GetAudioAttributes(): Invalid parameter ");
        return VRM_SRU_BAD_PARAM;
    }
    // An unknown kind or stream gets OK with out untouched, so OK alone does not prove that out
    // was written.
    if (kind > 1 || stream > 1) return VRM_SRU_OK;
    const u32 count = kind == 0     ? gIfoState.mVobStiNs
                      : stream == 0 ? gIfoState.sVobStiNs
                                    : gIfoState.sAaStiNs;
    if (sti > count) {
        AppLog("VRM_SRU_GetAudioAttributes(): Invalid parameter ");
        return VRM_SRU_BAD_PARAM;
    }
    if (kind == 0) {
        const u8* e = gsIfoHandle.asMVobSti[sti - 1];
        // The two words cover bytes 4 to 11 of the record. The second stream repeats the first
        // one's layout three bytes further on: the first uses bytes 4, 5 and 6, the second bytes
        // 7, 8 and 9, which is why its fields straddle w4 and w8.
        const u32 w4 = Le32(e + 4), w8 = Le32(e + 8);
        if (stream == 0) {
            out[0] = Bits(w4, 5, 3), out[1] = Channels(Bits(w4, 8, 4)), out[2] = e[6],
            out[3] = Bits(w4, 12, 2);
        } else {
            out[0] = Bits(w4, 29, 3), out[1] = Channels(Bits(w8, 0, 4)), out[2] = e[9],
            out[3] = Bits(w8, 4, 2);
        }
        return VRM_SRU_OK;
    }
    if (stream == 0) {
        const u32 w = gsIfoHandle.asSVobSti[sti - 1].ulAttr;
        // The fields sit in the upper half of the word here and at the same places in the lower
        // half for additional audio below. out[2] is a constant, as neither word is read for it.
        out[0] = Bits(w >> 16, 0, 3), out[1] = Channels(Bits(w, 28, 4)), out[2] = 15, out[3] = Bits(w, 26, 2);
    } else {
        const u32 w = gsIfoHandle.asSAaSti[sti - 1];
        out[0] = Bits(w, 0, 3), out[1] = Channels(Bits(w, 12, 4)), out[2] = 15, out[3] = Bits(w, 10, 2);
    }
    return VRM_SRU_OK;
}

extern "C" u32 VRM_SRU_GetVideoAttributes(u32 kind, u8 sti, u32 out[4]) {
    const u32 count = kind == 0 ? gIfoState.mVobStiNs : gIfoState.sVobStiNs;
    // kind is tested here, after count was chosen, so a kind above 1 briefly borrows the still
    // count but never reaches a table.
    if (sti == 0 || kind > 1 || sti > count) {
        AppLog("VRM_SRU_GetVideoAttributes(): Invalid parameter ");
        return VRM_SRU_BAD_PARAM;
    }
    if (kind == 0) {
        const u32 w = gsIfoHandle.asMVobSti[sti - 1][0];
        // The output order is not the bit order: a low byte of 0xE4 gives 0, 3, 2, 1. The pair at
        // bits 4 and 5 is also what the time searches test to choose between 50 and 60 fields a
        // second.
        out[0] = Bits(w, 0, 2), out[1] = Bits(w, 6, 2), out[2] = Bits(w, 4, 2), out[3] = Bits(w, 2, 2);
    } else {
        const u32 w = gsIfoHandle.asSVobSti[sti - 1].ulAttr;
        out[0] = 2, out[1] = Bits(w, 0, 2), out[2] = Bits(w, 2, 2), out[3] = Bits(w, 4, 2);
    }
    return VRM_SRU_OK;
}

// Writes the year to bytes 0 and 1 in the machine's byte order, then month, day, hour, minute and
// second; byte 7 stays 0. out is cleared first, so a failed read leaves zeros.
extern "C" u32 VRM_SRU_GetPlaylistCreationTime(u8 playlist, u32 local, u8 out[8]) {
    std::memset(out, 0, 8);
    IFO_PL_CREATE_TIME t{};
    if (VRM_IFO_ReadPlCreationTime(playlist, &t)) {
        AppLog("VRM_SRU_GetPlaylistCreationTime(): VRM_IFO_ReadPlCreationTime API Failed ");
        return VRM_SRU_READ_FAILED;
    }
    if (local == 1) {
        // The zone's upper bits (sign and kind) are not read: the offset is
        // always added.
        const u32 zone = (u32{gsIfoHandle.sVmgi[68]} << 8 | gsIfoHandle.sVmgi[69]) & 0xFFF;
        // The sums are made in 32 bits so that they can pass 59, 23 or the month's end before the
        // carries run. With a zone of 540, 31 December 20:30 becomes hour 29, then 05:30 on day
        // 32, then 1 January of the next year.
        u32 minute = t.ucMinute + zone % 60, hour = t.ucHour + zone % 1440 / 60, day = t.ucDay + zone / 1440;
        u32 month = t.ucMonth, year = t.usYear;
        // The carries must go from minute up to year, since each may push the next one over. One
        // subtraction is enough for valid input: two values below 60 add up to at most 118.
        if (minute >= 60) minute -= 60, ++hour;
        if (hour >= 24) hour -= 24, ++day;
        // A month outside 1 to 12 would index past kMonthDays, so the day is then left without a
        // carry.
        if (month >= 1 && month <= 12) {
            const u32 days = month == 2 && year % 4 == 0 ? 29 : kMonthDays[month - 1];
            if (day > days) day -= days, ++month;
        }
        if (month >= 13) month -= 12, ++year;
        t = {static_cast<u16>(year), static_cast<u8>(month),  static_cast<u8>(day),
             static_cast<u8>(hour),  static_cast<u8>(minute), t.ucSecond};
    }
    std::memcpy(out, &t.usYear, 2);
    out[2] = t.ucMonth, out[3] = t.ucDay, out[4] = t.ucHour, out[5] = t.ucMinute, out[6] = t.ucSecond;
    return VRM_SRU_OK;
}

// Resolves the stored thumbnail pointer of a program (kind 0) or playlist (kind 1) to a still or a
// VOBU address. On the way it makes the thumbnail's cell, and its VOB or still group, the current
// ones. *out is written only on success.
extern "C" u32 VRM_SRU_GetThumbnailInfo(u32 kind, u8 number, VRM_THUMBNAIL_INFO* out) {
    const u32 count = kind == 0 ? gsIfoHandle.ucPgNs : kind == 1 ? gsIfoHandle.ucPlNs : 0;
    if (number == 0 || number > count) return VRM_SRU_BAD_PARAM;
    const u8* p = (kind == 0 ? gsIfoHandle.asPgInfo : gsIfoHandle.asPlInfo)[number - 1].aucThmPtr;
    // The pointer is a two-byte cell number followed by four bytes of position, high byte first. A
    // part filled with 0xFF is absent; if either part is, the first cell is used.
    const bool noCell = p[0] == 0xFF && p[1] == 0xFF;
    const bool noTime = p[2] == 0xFF && p[3] == 0xFF && p[4] == 0xFF && p[5] == 0xFF;
    VRM_THUMBNAIL_INFO t{};
    u32 cell = 1;
    if (!noCell && !noTime) {
        cell = u32{p[0]} << 8 | p[1];
        if (kind == 0) {
            u16 first = 1;
            // A program's pointer counts cells across all programs, while VRM_IFO_UpdateCellInfo
            // wants the number within this one. With a first cell of 5, a stored 7 becomes 3.
            // Playlist numbers are used as stored.
            VRM_IFO_GetAbsPgStartCellNo(number, &first);
            if (cell < first) return VRM_SRU_BAD_PARAM;
            cell = cell - first + 1;
        }
    }
    if (cell == 0 || cell > 0xFFFF || VRM_IFO_UpdateCellInfo(kind, number, static_cast<u16>(cell))) {
        AppLog("VRM_SRU_GetThumbnailInfo(): VRM_IFO_UpdateCellInfo API Failed ");
        return VRM_SRU_READ_FAILED;
    }
    const IFO_CELL_INFO* c = gsIfoHandle.psCellInfo;
    t.usCell = static_cast<u16>(cell);
    t.ulCellType = IFO_CELL_TYPE(c);
    if (t.ulCellType == IFO_CELL_STILL) {
        // The group has to be current before VRM_SRU_StillVobSearch, which reads it to add up the
        // sizes of the stills in front.
        if (VRM_IFO_UpdateSVogi(c->usSVogiNo)) {
            AppLog("VRM_SRU_GetThumbnailInfo(): VRM_IFO_UpdateSVogi() API Failed ");
            return VRM_SRU_READ_FAILED;
        }
        t.usVobNo = c->usSVogiNo;
        t.ucStiNo = gsIfoHandle.psSVogGi->ucSVobStiNo;
        // For a still cell the first position byte is a still number, not part of a time. Without
        // a usable pointer the cell's first still is taken.
        t.ucStillNo =
            noCell || (p[2] == 0xFF && p[3] == 0xFF && p[4] == 0xFF && p[5] == 0xFF) ? c->ucFirstSVob : p[2];
        VRM_STILL_VOB_LOC l{};
        if (VRM_SRU_StillVobSearch(t.ucStillNo, &l)) {
            AppLog("VRM_SRU_GetThumbnailInfo(): VRM_SRU_StillVobSearch() API Failed ");
            return VRM_SRU_SUB_FAILED;
        }
        t.ulStillAddr = l.ulAddr;
        // For stills this field carries the video size, not a time, so readers must look at
        // ulCellType first.
        t.ullTime = l.ulVideoSize;
        *out = t;
        return VRM_SRU_OK;
    }
    const u64 time =
        noCell || noTime ? c->ullStartTm : (u32{p[2]} << 24 | u32{p[3]} << 16 | u32{p[4]} << 8 | p[5]);
    if (VRM_IFO_UpdateMVobi(c->usMVobiNo)) {
        AppLog("VRM_SRU_GetThumbnailInfo(): VRM_IFO_UpdateMVobi API Failed ");
        return VRM_SRU_READ_FAILED;
    }
    t.usVobNo = c->usMVobiNo;
    t.ucStiNo = gsIfoHandle.psMVobi->ucMVobStiNo;
    u8 ref = 0;
    if (sruVobuTimeSearch(time, &t.ulVobuAddr, &ref)) {
        AppLog("VRM_SRU_GetThumbnailInfo(): VRM_SRU_VobTimeSearch API Failed ");
        return VRM_SRU_SUB_FAILED;
    }
    // ref is the ucFirstField of the VOBU found, or 0 if there is none, so the end is that many
    // sectors past the VOBU's start.
    t.ulVobuRefEnd = t.ulVobuAddr + ref;
    t.ullTime = time;
    // At 90000 ticks a second, 3000 ticks are a thirtieth of a second.
    t.ullTimeEnd = time + 3000;
    *out = t;
    return VRM_SRU_OK;
}

// The drive's full table of contents reduced to the Video CD's entries (in
// BCD, as the time functions compute with them), and the probes that look at
// the tracks and at the karaoke sector.
#include <cstring>
#include <span>
#include <vector>

#include "core/vcd/pbc/pbc.h"
#include "core/vcd/disc/vcd_con.h"
#include "dr/dr_base/cd_address.h"
#include "drive/loader.h"
#include "util/byte_reader.h"
#include "util/log.h"

namespace vcd {

namespace {

constexpr u32 kTocHeaderBytes = 4;
constexpr u32 kDescriptorBytes = 11;
constexpr u8 kPointFirstTrack = 0xA0;
constexpr u8 kPointLastTrack = 0xA1;
constexpr u8 kPointLeadOut = 0xA2;
constexpr u8 kMaxTrack = 99;
constexpr u8 kDataTrackBit = 0x04;  // in the CONTROL/ADR byte

// A TOC number the drive gives in binary, as the BCD the entries hold; 100
// and above become 0xFF, which no later BCD check passes.
u8 Bcd(u8 binary) { return CdBinToBcd(binary); }

LOADER_HANDLE Drive() { return static_cast<LOADER_HANDLE>(tLoader.load()); }

bool IsDataTrack(u8 track) {
    return track >= 1 && track <= kMaxTrack && (g_toc_info[2 + track][0] & kDataTrackBit);
}

// The combined M:S:F of a BCD time whose every byte is BCD, else 0.
u32 BcdTime(const u8* msf) {
    if (!CdBcdValid(msf[0]) || !CdBcdValid(msf[1]) || !CdBcdValid(msf[2])) return 0;
    return combine_msf(msf);
}

void FillEntry(u8* entry, u8 control, u8 id, u8 a, u8 b, u8 c) {
    entry[0] = control;
    entry[1] = id;
    entry[2] = a;
    entry[3] = b;
    entry[4] = c;
}

}  // namespace

u8 load_cd_toc() {
    u8 buffer[kImageBytes] = {};
    std::memset(g_toc_info, 0, sizeof g_toc_info);
    if (LoaderGetTOC(Drive(), LOADER_TOC_FORMAT_FULL, 0, LOADER_TOC_FORM_MMC, buffer, kTocHeaderBytes) !=
        LOADER_SUCCESS) {
        AppLog("LoaderGetTOC() - FAILURE reading TOC data");
        return 1;
    }
    const u32 dataLength = u32(buffer[0]) << 8 | buffer[1];
    const u8 firstSession = buffer[2];
    const u8 lastSession = buffer[3];
    if (firstSession != 1) {
        AppLog("LoaderGetTOC() - First Session Not Found");
        return 1;
    }
    if (lastSession != 1)
        AppLog("LoaderGetTOC() - MULTI_SESSION DISC (%i sessions)\n", static_cast<int>(lastSession));
    // The response may say it is longer than the buffer: what does not fit
    // is not asked for.
    u32 length = dataLength + 2;
    if (length > kImageBytes) {
        AppLog("load_cd_toc: TOC response of %u bytes cut to %u", length, kImageBytes);
        length = kImageBytes;
    }
    if (LoaderGetTOC(Drive(), LOADER_TOC_FORMAT_FULL, 1, LOADER_TOC_FORM_MMC, buffer, length) !=
        LOADER_SUCCESS) {
        AppLog("LoaderGetTOC() - FAILURE reading TOC data");
        return 1;
    }
    ByteReader in{std::span<const u8>(buffer, length)};
    in.skip(kTocHeaderBytes);
    const u32 descriptors = dataLength < 2 ? 0 : (dataLength - 2) / kDescriptorBytes;
    u8 lastTrack = 0;
    for (u32 i = 0; i < descriptors && in.left() >= kDescriptorBytes; ++i) {
        const std::span<const u8> d = in.bytes(kDescriptorBytes);
        // The drive answers the later sessions' descriptors too; only the
        // first session's tracks are the Video CD's.
        if (d[0] != 1) continue;
        const u8 control = d[1];
        const u8 point = d[3];
        const u8 pmin = d[8], psec = d[9], pframe = d[10];
        if (point == kPointFirstTrack) {
            FillEntry(g_toc_info[0], control, point, Bcd(pmin), psec, pframe);
        } else if (point == kPointLastTrack) {
            FillEntry(g_toc_info[1], control, point, Bcd(pmin), Bcd(psec), Bcd(pframe));
            lastTrack = pmin;
        } else if (point == kPointLeadOut) {
            FillEntry(g_toc_info[2], control, point, Bcd(pmin), Bcd(psec), Bcd(pframe));
        } else if (point >= 1 && point <= kMaxTrack) {
            FillEntry(g_toc_info[2 + point], control, Bcd(point), Bcd(pmin), Bcd(psec), Bcd(pframe));
        } else {
            AppLog("extra TOC info found for disc");
            AppLog("point = 0x%.2X\n", point);
        }
    }
    g_track_last = lastTrack;
    const u8 lastBcd = g_toc_info[1][2];
    const u8 last = CdBcdValid(lastBcd) ? CdBcdToBin(lastBcd) : 0;
    cd_max_tno = last;
    // A disc may end in audio tracks after its MPEG tracks: the last track
    // that is not one of them.
    u8 lastVideo = last;
    if (last >= 2 && !IsDataTrack(last))
        while (lastVideo > 1 && !IsDataTrack(lastVideo)) --lastVideo;
    cd_max_tno_cdda = lastVideo;
    g_max_time = BcdTime(g_toc_info[2] + 2);
    if (g_max_time == 0 || cd_max_tno == 0) {
        AppLog("load_cd_toc() -- g_max_time=%d, cd_max_tno=%d\n", static_cast<int>(g_max_time.load()),
               static_cast<int>(cd_max_tno.load()));
        return 1;
    }
    return 0;
}

u8 check_cdrom_cdda() {
    const u8 last = cd_max_tno;
    for (u8 t = 2; t <= last; ++t)
        if (!IsDataTrack(t)) return 0;
    return 1;
}

u8 check_karifo() {
    static constexpr char kKaraokeId[] = "KARINFO.BIH";
    constexpr u32 kKaraokeSector = 75;
    constexpr u32 kKaraokeBytes = 61440;
    constexpr u32 kIdOffset = 12;
    const u8 at[3] = {0x00, 0x03, 0x00};
    std::memcpy(s_msf, at, sizeof at);
    std::memcpy(e_msf, at, sizeof at);
    std::vector<u8> buffer(kKaraokeBytes);
    if (LoaderCDRead(Drive(), kKaraokeSector, 0, LOADER_CD_TYPE_MODE2_FORM1, LOADER_CD_FLAGS_USER_DATA,
                     buffer.data(), kKaraokeBytes) != LOADER_SUCCESS)
        return 0xFF;
    return std::memcmp(buffer.data() + kIdOffset, kKaraokeId, sizeof kKaraokeId - 1) == 0 ? 0 : 0xFF;
}

}  // namespace vcd

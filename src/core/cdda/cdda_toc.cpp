// The audio CD navigator's table of contents: the drive's full-TOC response
// reduced to the audio session, and its parse into first and last track, disc
// type, lead-out and the track-to-descriptor map.
#include <cstring>

#include "core/cdda/cdda_app_internal.h"
#include "core/cdda/cdda_toc_image.h"
#include "drive/loader.h"
#include "util/log.h"

namespace {

constexpr u8 kPointFirstTrack = 0xA0;
constexpr u8 kPointLastTrack = 0xA1;
constexpr u8 kPointLeadOut = 0xA2;

// The descriptors start right after the header; more than the image holds
// never reach the parse.
constexpr u32 EntriesOf(u32 size) {
    return size < kCddaTocHeaderBytes ? 0 : (size - kCddaTocHeaderBytes) / kCddaTocDescriptorBytes;
}

// Reads a session's response into the image: its header, then as much of it
// as the image holds. `full` gets the length the drive reports, `read` what
// was asked for.
i32 ReadSession(LOADER_HANDLE drive, u32 session, u32* full, u32* read) {
    static const char* const kFn = "cddaRetrieveCddaTOC";
    u8* image = CddaAppControl.toc.image;
    int r =
        LoaderGetTOC(drive, LOADER_TOC_FORMAT_FULL, session, LOADER_TOC_FORM_MMC, image, kCddaTocHeaderBytes);
    if (r == LOADER_SUCCESS) {
        *full = CddaBigEndian16(image) + 2u;
        *read = *full;
        if (*read > kCddaImageBytes) {
            AppLog("%s(): WARNING: TOC response of %u bytes cut to %u.\n", kFn, *full, kCddaImageBytes);
            *read = kCddaImageBytes;
        }
        r = LoaderGetTOC(drive, LOADER_TOC_FORMAT_FULL, session, LOADER_TOC_FORM_MMC, image, *read);
    }
    if (r != LOADER_SUCCESS) {
        AppLog("%s(): ERROR (0x%X): LoaderGetTOC failed.\n", kFn, static_cast<u32>(r));
        return -2;
    }
    return 0;
}

bool IsTwoChannelAudio(const u8* descriptor) { return (descriptor[1] & 0x0C) == 0; }

const char* DiscTypeName(u8 type) {
    switch (type) {
        case 0x00:
            return "CDDA or CD-ROM";
        case 0x10:
            return "CD-I";
        case 0x20:
            return "CD-ROM XA";
        default:
            return nullptr;
    }
}

// The parse leaves no track playable when the TOC is refused, so that the
// queries answer as for an empty disc.
template <class... Args>
i32 RefuseToc(const char* format, Args... args) {
    AppLog(format, "cddaParseCddaTOC", args...);
    CddaAppControl.toc.firstTrack = 0;
    CddaAppControl.toc.lastTrack = 0;
    return -1;
}

}  // namespace

i32 cddaRetrieveCddaTOC() {
    static const char* const kFn = "cddaRetrieveCddaTOC";
    CddaToc& toc = CddaAppControl.toc;
    const auto drive = static_cast<LOADER_HANDLE>(CddaAppControl.drive.load());
    std::memset(toc.image, 0, sizeof toc.image);
    toc.size = 0;
    toc.entryCount = 0;
    const int r =
        LoaderGetTOC(drive, LOADER_TOC_FORMAT_FULL, 0, LOADER_TOC_FORM_MMC, toc.image, kCddaTocHeaderBytes);
    if (r != LOADER_SUCCESS) {
        AppLog("%s(): ERROR (0x%X): LoaderGetTOC failed.\n", kFn, static_cast<u32>(r));
        return -2;
    }
    const u32 firstSession = toc.image[2];
    const u32 lastSession = toc.image[3];
    if (firstSession != 1) {
        AppLog("%s(): ERROR: First session was not found.\n", kFn);
        return -3;
    }
    // The drive answers the descriptors of sessions s to last; the sessions
    // after the audio one are measured by the read before it.
    u32 laterBytes = 0;
    for (u32 s = lastSession; s >= 1; --s) {
        u32 full = 0, read = 0;
        if (ReadSession(drive, s, &full, &read) != 0) return -2;
        const bool hasDescriptor = read >= kCddaTocHeaderBytes + kCddaTocDescriptorBytes;
        if (hasDescriptor && IsTwoChannelAudio(toc.image + kCddaTocHeaderBytes)) {
            const u32 own =
                full >= laterBytes + kCddaTocHeaderBytes ? full - laterBytes : kCddaTocHeaderBytes;
            toc.size = own < read ? own : read;
            break;
        }
        if (s == 1) {
            toc.size = read;
            break;
        }
        laterBytes = full >= kCddaTocHeaderBytes ? full - kCddaTocHeaderBytes : 0;
    }
    toc.entryCount = EntriesOf(toc.size);
    AppLog("%s(): TOC Header at offset 0, %u descriptors of %u bytes from offset %u.\n", kFn, toc.entryCount,
           kCddaTocDescriptorBytes, kCddaTocHeaderBytes);
    AppLog("%s(): TOC Info: Size = %u, Entries = %u, First Session = %u, Last Session = %u.\n\n", kFn,
           toc.size, toc.entryCount, firstSession, lastSession);
    return 0;
}

i32 cddaParseCddaTOC() {
    static const char* const kFn = "cddaParseCddaTOC";
    CddaToc& toc = CddaAppControl.toc;
    std::memset(toc.trackMap, kCddaTrackUnmapped, sizeof toc.trackMap);
    toc.firstTrack = toc.lastTrack = toc.discType = 0;
    toc.leadOutM = toc.leadOutS = toc.leadOutF = 0;
    bool haveFirst = false, haveLast = false, haveLeadOut = false;
    const u32 entries =
        toc.entryCount < EntriesOf(kCddaImageBytes) ? toc.entryCount : EntriesOf(kCddaImageBytes);
    for (u32 i = 0; i < entries; ++i) {
        const u8* d = CddaTocDescriptor(i);
        const u8 point = d[3];
        if (point == kPointLastTrack) {
            toc.lastTrack = d[8];
            haveLast = true;
            AppLog("%s(): [Entry = %02u] Last Track Number = %u.\n\n", kFn, i, toc.lastTrack);
        } else if (point == kPointLeadOut) {
            toc.leadOutM = d[8];
            toc.leadOutS = d[9];
            toc.leadOutF = d[10];
            haveLeadOut = true;
            AppLog("%s(): [Entry = %02u] Lead-Out: MSF = 0x%02X : 0x%02X : 0x%02X.\n\n", kFn, i, toc.leadOutM,
                   toc.leadOutS, toc.leadOutF);
        } else if (point == kPointFirstTrack) {
            toc.firstTrack = d[8];
            toc.discType = d[9];
            haveFirst = true;
            if (const char* name = DiscTypeName(toc.discType))
                AppLog("%s(): [Entry = %02u] %s disc type detected.\n\n", kFn, i, name);
            else
                AppLog("%s(): [Entry = %02u] ERROR: Invalid disc type (0x%X) detected.\n\n", kFn, i,
                       toc.discType);
        } else if (point >= 1 && point <= kCddaMaxTrack) {
            toc.trackMap[point] = static_cast<u8>(i);
            AppLog("%s(): [Entry = %02u] Track %u mapped.\n\n", kFn, i, point);
        } else {
            AppLog(
                "%s(): WARNING: [Entry = %02u] Track descriptor point value (0x%X) currently not "
                "supported.\n\n",
                kFn, i, point);
        }
    }
    if (!haveFirst || !haveLast)
        return RefuseToc("%s(): ERROR: First or last track (POINT 0xA0/0xA1) missing.\n\n");
    if (!haveLeadOut) return RefuseToc("%s(): ERROR: Lead-out (POINT 0xA2) missing.\n\n");
    if (toc.firstTrack < 1 || toc.lastTrack > kCddaMaxTrack || toc.firstTrack > toc.lastTrack)
        return RefuseToc("%s(): ERROR: First track %u and last track %u not within 1 to 99 in order.\n\n",
                         toc.firstTrack, toc.lastTrack);
    for (u32 t = toc.firstTrack; t <= toc.lastTrack; ++t)
        if (toc.trackMap[t] == kCddaTrackUnmapped)
            return RefuseToc("%s(): ERROR: Descriptor of track %u missing.\n\n", t);
    // A track whose successor (or the lead-out) does not lie after it would be
    // played to the end of the disc and never report its end.
    for (u32 t = toc.firstTrack; t <= toc.lastTrack; ++t) {
        const u32 end = cddaTrackEndSector(static_cast<u8>(t));
        if (end == 0xFFFFFFFF || end < cddaTrackStartSector(static_cast<u8>(t)))
            return RefuseToc("%s(): ERROR: Track %u ends before it starts.\n\n", t);
    }
    return 0;
}

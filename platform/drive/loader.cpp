// The Loader* calls over the virtual drive's state.
#include "drive/loader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>

#include "drive_state.h"
#include "os/os.h"

namespace drive {
namespace {

constexpr u32 kPhysicalStart = 0x30000;  // first physical sector of a DVD's data area
// A 4-byte header and 2048 bytes of layer description.
constexpr u32 kDiscStructBytes = 2052;
// Equals the size of DRIVE_INFO's barcode array, so a stored barcode fits there whole.
constexpr u32 kMaxBarcode = 1024;

bool IsCdMedia(u32 t) {
    return (t >= LOADER_MEDIA_CD_ROM && t <= LOADER_MEDIA_CD_RW) || t == LOADER_MEDIA_HYBRID;
}
// The second range ends at LOADER_MEDIA_HYBRID, which IsCdMedia accepts too: a hybrid disc passes
// both Need::Cd and Need::Dvd.
bool IsDvdMedia(u32 t) {
    return (t >= LOADER_MEDIA_DVD_ROM && t <= LOADER_MEDIA_DVD_PLUS_RW_DL) ||
           (t >= LOADER_MEDIA_HD_DVD_ROM && t <= LOADER_MEDIA_HYBRID);
}

const char* Describe(int r) {
    switch (r) {
        case LOADER_FAILURE:
            return "failure";
        case LOADER_READ_ERROR:
            return "read error";
        case LOADER_NULL_PTR:
            return "null pointer";
        case LOADER_INVALID_PARAMETER:
            return "invalid parameter";
        case LOADER_NO_DATA:
            return "no data";
        case LOADER_NOT_READY:
            return "not ready";
        case LOADER_NOT_SUPPORTED:
            return "not supported by the medium";
        default:
            return "?";
    }
}

// Hands `r` back so that a caller can log and return in one statement. Callers leave the lock's
// scope first, so nothing is logged while the state is locked.
int Fail(const char* call, int r, const char* detail = "") {
    DriveLog("%s: %s%s%s", call, Describe(r), *detail ? ", " : "", detail);
    return r;
}

// Finds a live handle; the lock must be held.
int Check(State& s, LOADER_HANDLE h, bool needStarted) {
    // The set is searched by pointer value before `h` is dereferenced, so a handle that was
    // already destroyed is refused without touching its freed memory.
    if (!s.handles.count(h)) return LOADER_FAILURE;
    if (needStarted && !h->started) return LOADER_FAILURE;
    return LOADER_SUCCESS;
}

// The entry check of the calls that do not access the medium. The lock is released again on
// return, so a caller that goes on to use the state takes it anew.
int Plain(LOADER_HANDLE h, const char* call, bool needStarted) {
    if (!h) return Fail(call, LOADER_NULL_PTR, "no handle");
    State& s = TheState();
    int r;
    {
        std::lock_guard lk(s.m);
        r = Check(s, h, needStarted);
    }
    return r == LOADER_SUCCESS
               ? r
               : Fail(call, r, needStarted ? "unknown handle or drive not started" : "unknown handle");
}

// The media family a call insists on; Begin answers LOADER_NOT_SUPPORTED for a disc of another
// family.
enum class Need { Any, Cd, Dvd };

// One access to the medium: checked and noted under the lock, waited for and
// read outside it.
struct Access {
    // Shared ownership keeps the disc's data alive through the waits, even when the disc is taken
    // out of the state meanwhile.
    std::shared_ptr<const Disc> disc;
    u32 mediaType = 0;
    u64 wait = 0;
    // The state's generation when the access began. A different value later means that the tray
    // opened or the disc changed, and the access must fail.
    u64 generation = 0;
    u64 delay = 0;
    bool openTray = false;
    u32 layers = 1;
};

// Opens an access: checks the handle, the tray and the media family in that order, then copies
// into `a` what the rest of the call needs without the lock. It does not wait itself; callers
// check their sector ranges first and then call WaitReady, so a bad range is refused without a
// spin-up delay.
int Begin(LOADER_HANDLE h, const char* call, Need need, bool isRead, u32 sectors, Access& a) {
    if (!h) return Fail(call, LOADER_NULL_PTR, "no handle");
    const u64 now = OS_GetTicks64();
    State& s = TheState();
    int r = LOADER_SUCCESS;
    const char* why = "";
    {
        std::lock_guard lk(s.m);
        r = Check(s, h, true);
        if (r != LOADER_SUCCESS) {
            why = "unknown handle or drive not started";
        } else {
            s.settle(now);
            if (!s.closedWithDisc()) {
                r = LOADER_NOT_READY;
                why = s.disc ? "tray open" : "no disc";
            } else if ((need == Need::Cd && !IsCdMedia(s.mediaType)) ||
                       (need == Need::Dvd && !IsDvdMedia(s.mediaType))) {
                r = LOADER_NOT_SUPPORTED;
            } else {
                // An access to a stopped disc starts it again by itself, and this access then
                // waits the whole spin-up time.
                if (s.spunDown) {
                    s.spunDown = false;
                    s.readyAt = now + s.spinTicks;
                }
                a.disc = s.disc;
                a.mediaType = s.mediaType;
                a.layers = s.layers;
                // Ticks still missing until the disc is readable: with readyAt 700,000 and now
                // 500,000 the wait is 200,000. The comparison keeps the unsigned subtraction from
                // wrapping once readyAt has passed.
                a.wait = s.readyAt > now ? s.readyAt - now : 0;
                a.generation = s.generation;
                if (isRead) {
                    // For example 100 ticks per read and 10 per sector give 420 ticks for 32
                    // sectors. The product is formed in 64 bits, so a large count cannot wrap it.
                    a.delay = s.delayPerRead + static_cast<u64>(s.delayPerSector) * sectors;
                    a.openTray = s.openTrayNextRead;
                    // Cleared in the same locked section that copies it, so one access at most
                    // carries the fault.
                    s.openTrayNextRead = false;
                }
            }
        }
    }
    return r == LOADER_SUCCESS ? r : Fail(call, r, why);
}

bool Unchanged(const Access& a) {
    State& s = TheState();
    std::lock_guard lk(s.m);
    return s.generation == a.generation;
}

// Waits for the medium to spin up.
int WaitReady(const char* call, const Access& a) {
    if (a.wait == 0) return LOADER_SUCCESS;
    // The bound keeps a longer wait from being cut to its low 32 bits by the cast. The lock is
    // free during the delay, so other calls can open the tray; the generation tells afterwards.
    OS_TaskDelay(static_cast<u32>(std::min<u64>(a.wait, 0xFFFFFFFEu)));
    return Unchanged(a) ? LOADER_SUCCESS : Fail(call, LOADER_NOT_READY, "tray opened during spin-up");
}

// Looks for an overlap of the read with each failing range, both taken as half-open. A range of 10
// sectors from 100 and a read of 20 from 105 give lo 105 and hi 110, a hit; a read starting at 110
// gives lo = hi = 110, no hit. A read of no sectors never hits.
bool HitsBadSector(u32 first, u32 count, u32* bad) {
    State& s = TheState();
    std::lock_guard lk(s.m);
    for (const auto& [from, n] : s.badSectors) {
        const u64 lo = std::max<u64>(from, first);
        // Both ends are summed in 64 bits, so a range that reaches the top of the 32-bit sector
        // numbers does not wrap to a small end.
        const u64 hi = std::min<u64>(static_cast<u64>(from) + n, static_cast<u64>(first) + count);
        if (lo < hi) {
            *bad = static_cast<u32>(lo);
            return true;
        }
    }
    return false;
}

// After the read itself: its delay, the faults that strike while it runs,
// and the counters.
// `answer`: a failure that is the drive's plain answer to what was asked
// (a sector of another type than the read names), logged as that answer
// rather than as a read error of the medium.
int Finish(const char* call, const Access& a, int result, u32 sector, u32 count, bool cd,
           const char* answer = nullptr) {
    if (a.delay) OS_TaskDelay(static_cast<u32>(std::min<u64>(a.delay, 0xFFFFFFFEu)));
    State& s = TheState();
    // Read after the delay, so that the tray starts to open at the end of the read's time and not
    // at its beginning.
    const u64 now = a.openTray ? OS_GetTicks64() : 0;
    bool moved = false;
    {
        std::lock_guard lk(s.m);
        if (a.openTray) s.startOpening(now);
        // Catches the opening just made as well as one by another caller during the delay. A tray
        // opened and closed again in that time still counts, since the opening has changed the
        // generation.
        moved = s.generation != a.generation;
        // Overrides even a read that went well: the sectors may already be in the caller's buffer,
        // but the call fails and counts as a failed read.
        if (moved) result = LOADER_NOT_READY;
        if (result == LOADER_SUCCESS) {
            ++s.reads;
            s.sectorsRead += count;
            s.lastReadSector = sector;
            if (cd) {
                s.haveQ = true;
                // The Q position is the last sector read: 4 sectors from 100 leave it at 103.
                // LoaderReadSubChannel answers from it. Only LoaderCDRead passes `cd`, and it has
                // refused a count of zero by then, so the subtraction cannot wrap.
                s.qLba = sector + count - 1;
            }
        } else {
            ++s.failedReads;
        }
    }
    if (moved) return Fail(call, result, "the tray opened while reading");
    if (result != LOADER_SUCCESS && answer) {
        DriveLog("%s: %s", call, answer);
        return result;
    }
    if (result != LOADER_SUCCESS) {
        char where[64];
        std::snprintf(where, sizeof where, "sector %u, %u sectors", sector, count);
        return Fail(call, result, where);
    }
    return result;
}

// The common path of both sector-read calls: Begin, range check, spin-up, failing sectors, the
// read, Finish. A null handle passes the buffer test on purpose, so that Begin reports the handle
// as the cause.
int ReadUserSectors(const char* call, LOADER_HANDLE h, u32 sector, void* buffer, u32 count) {
    if (!buffer && h) return Fail(call, LOADER_NULL_PTR, "no buffer");
    Access a;
    int r = Begin(h, call, Need::Any, true, count, a);
    if (r != LOADER_SUCCESS) return r;
    // Written without sector + count, which could wrap. The first test makes the subtraction
    // valid: on a medium of 1000 sectors, 10 sectors from 990 pass and 11 are refused.
    if (sector >= a.disc->sectors || count > a.disc->sectors - sector) {
        char where[80];
        std::snprintf(where, sizeof where, "sectors %u+%u beyond the medium's %u", sector, count,
                      a.disc->sectors);
        return Fail(call, LOADER_INVALID_PARAMETER, where);
    }
    if ((r = WaitReady(call, a)) != LOADER_SUCCESS) return r;
    u32 bad = 0;
    // Tested before the read, so one failing sector fails the whole call and the caller's buffer
    // stays untouched.
    if (HitsBadSector(sector, count, &bad)) {
        r = LOADER_READ_ERROR;
    } else {
        r = a.disc->readUser(sector, count, static_cast<u8*>(buffer));
    }
    return Finish(call, a, r, sector, count, false);
}

// Every call reaches the read log, refused ones too, so that a test sees each
// sector a reader asked for.
int SectorRead(const char* call, LOADER_HANDLE h, u32 sector, void* buffer, u32 count) {
    // The lock is taken only after this returns: the read locks the same non-recursive mutex
    // itself and may wait a long time. Overlapping reads are therefore logged in the order they
    // finish.
    const int r = ReadUserSectors(call, h, sector, buffer, count);
    State& s = TheState();
    std::lock_guard lk(s.m);
    s.readLog.add(sector, count, r != LOADER_SUCCESS);
    return r;
}

// Bytes that one sector takes in the caller's buffer. Audio has no sync or header, so it is whole
// whatever the flags say; with headers, a data sector loses only its 12 sync bytes. For user data,
// an unknown type gives 0, which LoaderCDRead refuses before it divides by the size.
u32 CdSectorBytes(u32 type, u32 flags) {
    if (type == LOADER_CD_TYPE_CDDA) return kCdRawSectorBytes;
    if (flags == LOADER_CD_FLAGS_HEADERS_EDC) return kCdRawSectorBytes - 12;
    switch (type) {
        case LOADER_CD_TYPE_MODE1:
            return 2048;
        case LOADER_CD_TYPE_MODE2:
            return 2336;
        case LOADER_CD_TYPE_MODE2_FORM1:
            return 2048;
        case LOADER_CD_TYPE_MODE2_FORM2:
            return kForm2Bytes;
    }
    return 0;
}

// The track decides, not the sector's bytes: audio samples may look like a data header. A sector
// that belongs to no track counts as data.
bool IsAudioSector(const Disc& d, u32 lba) {
    const CdTrack* t = d.trackOf(lba);
    return t && t->mode == 0;
}

// Compares the type asked for with the sector's own header. Byte 15 is the mode, after 12 sync
// bytes and a 3-byte address; bit 0x20 of byte 18, in the Mode 2 subheader, marks Form 2.
// LOADER_CD_TYPE_MODE2 accepts either form.
bool TypeMatches(u32 type, bool audio, const u8* raw) {
    if (type == LOADER_CD_TYPE_CDDA) return audio;
    if (audio) return false;
    switch (type) {
        case LOADER_CD_TYPE_MODE1:
            return raw[15] == 1;
        case LOADER_CD_TYPE_MODE2:
            return raw[15] == 2;
        case LOADER_CD_TYPE_MODE2_FORM1:
            return raw[15] == 2 && !(raw[18] & 0x20);
        case LOADER_CD_TYPE_MODE2_FORM2:
            return raw[15] == 2 && (raw[18] & 0x20);
    }
    return false;
}

// Where the bytes counted by CdSectorBytes begin in the raw sector: 12 skips the sync, 16 also the
// 4-byte header, 24 also the 8-byte subheader of a Mode 2 form. The two functions must change
// together, or the copy in LoaderCDRead runs past the raw sector or returns the wrong bytes.
size_t CdDataOffset(u32 type, u32 flags) {
    if (type == LOADER_CD_TYPE_CDDA) return 0;
    if (flags == LOADER_CD_FLAGS_HEADERS_EDC) return 12;
    return type == LOADER_CD_TYPE_MODE2_FORM1 || type == LOADER_CD_TYPE_MODE2_FORM2 ? 24 : 16;
}

}  // namespace
}  // namespace drive

using namespace drive;

extern "C" {

// A new handle is live but not started: calls that reach the medium or the tray answer
// LOADER_FAILURE until LoaderStart. A refused call uses up one of the failCreates and returns
// null.
LOADER_HANDLE LoaderCreate(LOADER_BUS_TYPE bus, u32 unit) {
    State& s = TheState();
    bool refused = false;
    LoaderDrive* h = nullptr;
    {
        std::lock_guard lk(s.m);
        if (s.failCreates > 0) {
            --s.failCreates;
            refused = true;
        } else {
            h = new LoaderDrive;
            s.handles.insert(h);
        }
    }
    if (refused) DriveLog("LoaderCreate(%d, %u): the drive does not answer", static_cast<int>(bus), unit);
    return h;
}

// Only marks this handle; the disc, its spin-up and the other handles are not affected. Starting a
// started handle succeeds again.
int LoaderStart(LOADER_HANDLE h) {
    const int r = Plain(h, "LoaderStart", false);
    if (r != LOADER_SUCCESS) return r;
    State& s = TheState();
    std::lock_guard lk(s.m);
    h->started = true;
    return LOADER_SUCCESS;
}

// The handle stays live and can be started again. The disc keeps spinning; that is
// LoaderStartStopUnit's business.
int LoaderStop(LOADER_HANDLE h) {
    const int r = Plain(h, "LoaderStop", false);
    if (r != LOADER_SUCCESS) return r;
    State& s = TheState();
    std::lock_guard lk(s.m);
    h->started = false;
    return LOADER_SUCCESS;
}

int LoaderDestroy(LOADER_HANDLE h) {
    const int r = Plain(h, "LoaderDestroy", false);
    if (r != LOADER_SUCCESS) return r;
    State& s = TheState();
    {
        std::lock_guard lk(s.m);
        // Removed from the set before the delete, so that a later call with this pointer fails in
        // Check and never reads the freed object.
        s.handles.erase(h);
    }
    delete h;
    return LOADER_SUCCESS;
}

// Returns as soon as the movement starts; LoaderGetStatus shows when the tray has arrived. Also
// succeeds when the tray is already open or opening.
int LoaderOpenTray(LOADER_HANDLE h) {
    const int r = Plain(h, "LoaderOpenTray", true);
    if (r != LOADER_SUCCESS) return r;
    const u64 now = OS_GetTicks64();
    State& s = TheState();
    std::lock_guard lk(s.m);
    s.startOpening(now);
    return LOADER_SUCCESS;
}

int LoaderCloseTray(LOADER_HANDLE h) {
    const int r = Plain(h, "LoaderCloseTray", true);
    if (r != LOADER_SUCCESS) return r;
    const u64 now = OS_GetTicks64();
    State& s = TheState();
    std::lock_guard lk(s.m);
    s.startClosing(now);
    return LOADER_SUCCESS;
}

// Spins a stopped disc up again without waiting for it. Does nothing, successfully, when the disc
// was not stopped.
int LoaderResume(LOADER_HANDLE h) {
    const int r = Plain(h, "LoaderResume", true);
    if (r != LOADER_SUCCESS) return r;
    const u64 now = OS_GetTicks64();
    State& s = TheState();
    std::lock_guard lk(s.m);
    if (s.spunDown) {
        s.spunDown = false;
        // The later time wins, so a wait still running for another reason, such as a layer change,
        // is not cut short.
        s.readyAt = std::max(s.readyAt, now + s.spinTicks);
    }
    return LOADER_SUCCESS;
}

int LoaderGetStatus(LOADER_HANDLE h, u32 status[2]) {
    if (h && !status) return Fail("LoaderGetStatus", LOADER_NULL_PTR, "no status");
    const int r = Plain(h, "LoaderGetStatus", true);
    if (r != LOADER_SUCCESS) return r;
    const u64 now = OS_GetTicks64();
    State& s = TheState();
    std::lock_guard lk(s.m);
    // Without this, a movement whose time has run out would still be reported as moving, since
    // nothing else updates the tray as time passes.
    s.settle(now);
    status[0] = s.disc ? LOADER_DISC_PRESENT : LOADER_DISC_ABSENT;
    switch (s.tray) {
        case Tray::Open:
            status[1] = LOADER_TRAY_OPEN;
            break;
        case Tray::Closed:
            status[1] = LOADER_TRAY_CLOSED;
            break;
        case Tray::Closing:
            // A closing tray is reported with the general moving code, while an opening one has a
            // code of its own.
            status[1] = LOADER_TRAY_MOVING;
            break;
        case Tray::Opening:
            status[1] = LOADER_TRAY_OPENING;
            break;
    }
    return LOADER_SUCCESS;
}

// Only asks: a stopped disc answers 0 and stays stopped, whereas an access through Begin would
// start it. Not being ready is a result in `ready`, not a failure of the call.
int LoaderTestUnitReady(LOADER_HANDLE h, u32* ready) {
    if (h && !ready) return Fail("LoaderTestUnitReady", LOADER_NULL_PTR, "no result");
    const int r = Plain(h, "LoaderTestUnitReady", true);
    if (r != LOADER_SUCCESS) return r;
    const u64 now = OS_GetTicks64();
    State& s = TheState();
    std::lock_guard lk(s.m);
    s.settle(now);
    *ready = s.ready(now) ? 1 : 0;
    return LOADER_SUCCESS;
}

int LoaderGetMediaData(LOADER_HANDLE h, LOADER_MEDIA_DATA* record) {
    if (h && !record) return Fail("LoaderGetMediaData", LOADER_NULL_PTR, "no record");
    const int r = Plain(h, "LoaderGetMediaData", true);
    if (r != LOADER_SUCCESS) return r;
    const u64 now = OS_GetTicks64();
    State& s = TheState();
    std::lock_guard lk(s.m);
    s.settle(now);
    std::memset(record, 0, sizeof *record);
    // With no disc, or with the tray not closed, the call succeeds and the record stays all zeros.
    // The spin-up is not waited for, so the data is there before the disc is readable.
    if (!s.closedWithDisc()) return LOADER_SUCCESS;
    record->mediaType = s.mediaType;
    record->fileSystem = s.disc->fileSystem;
    record->layers = static_cast<u8>(s.layers);
    record->currentLayer = static_cast<u8>(s.currentLayer);
    record->sectors = s.disc->sectors;
    return LOADER_SUCCESS;
}

// Switches the layer and makes the next access wait for the settling time. Layers count from 0, so
// two layers allow 0 and 1. Asking for the current layer succeeds and costs no time.
int LoaderChangeLayer(LOADER_HANDLE h, u32 layer) {
    const int r = Plain(h, "LoaderChangeLayer", true);
    if (r != LOADER_SUCCESS) return r;
    const u64 now = OS_GetTicks64();
    State& s = TheState();
    int result = LOADER_SUCCESS;
    {
        std::lock_guard lk(s.m);
        s.settle(now);
        if (!s.closedWithDisc()) {
            result = LOADER_NOT_READY;
        } else if (layer >= s.layers) {
            result = LOADER_INVALID_PARAMETER;
        } else if (layer != s.currentLayer) {
            s.currentLayer = layer;
            s.readyAt = std::max(s.readyAt, now + s.layerTicks);
        }
    }
    return result == LOADER_SUCCESS ? result : Fail("LoaderChangeLayer", result);
}

int LoaderGetCapabilities(LOADER_HANDLE h, u32 caps[LOADER_CAPABILITY_WORDS]) {
    if (h && !caps) return Fail("LoaderGetCapabilities", LOADER_NULL_PTR, "no record");
    const int r = Plain(h, "LoaderGetCapabilities", false);
    if (r != LOADER_SUCCESS) return r;
    State& s = TheState();
    std::lock_guard lk(s.m);
    // The size comes from the state's array because the parameter `caps` is really a pointer,
    // whose sizeof would be the pointer's.
    std::memcpy(caps, s.caps, sizeof s.caps);
    return LOADER_SUCCESS;
}

// Stores the value for DriveGetInfo and checks its range; no other Loader* call here reads it.
int LoaderSetDiskType(LOADER_HANDLE h, i32 value) {
    const int r = Plain(h, "LoaderSetDiskType", false);
    if (r != LOADER_SUCCESS) return r;
    if (value < LOADER_DISK_TYPE_NO_SPIN_CONTROL || value > LOADER_DISK_TYPE_STEREOSCOPIC_BD) {
        return Fail("LoaderSetDiskType", LOADER_INVALID_PARAMETER);
    }
    State& s = TheState();
    std::lock_guard lk(s.m);
    s.diskType = value;
    return LOADER_SUCCESS;
}

// Builds the whole response first and cuts it to the caller's length at the end. The length fields
// thus describe the full response, and a caller can ask with a short buffer how much there is. A
// null buffer is accepted with length 0.
int LoaderGetTOC(LOADER_HANDLE h, u32 format, u32 index, u32 form, void* buffer, u32 length) {
    const char* call = "LoaderGetTOC";
    if (h && !buffer && length > 0) return Fail(call, LOADER_NULL_PTR, "no buffer");
    if (h && ((format != LOADER_TOC_FORMAT_FULL && format != LOADER_TOC_FORMAT_CDTEXT) ||
              (form != LOADER_TOC_FORM_ENTRIES && form != LOADER_TOC_FORM_MMC))) {
        return Fail(call, LOADER_INVALID_PARAMETER, "format or form");
    }
    Access a;
    int r = Begin(h, call, Need::Cd, false, 0, a);
    if (r != LOADER_SUCCESS) return r;
    if ((r = WaitReady(call, a)) != LOADER_SUCCESS) return r;
    std::optional<std::vector<u8>> served;
    {
        State& s = TheState();
        std::lock_guard lk(s.m);
        if (s.tocUnreadable) r = LOADER_READ_ERROR;
        // Copied under the lock, because a control call may replace the served bytes as soon as it
        // is released.
        served = format == LOADER_TOC_FORMAT_FULL ? s.servedFullToc : s.servedCdText;
    }
    if (r != LOADER_SUCCESS) return Fail(call, r, "table of contents unreadable");
    const Disc& d = *a.disc;
    std::vector<u8> response;
    if (served) {
        response = std::move(*served);
    } else if (format == LOADER_TOC_FORMAT_CDTEXT) {
        // A disc without CD-Text or without tracks gives just these four zero bytes, and the call
        // succeeds.
        response = {0, 0, 0, 0};
        if (!d.cdText.empty() && !d.tracks.empty()) {
            const std::vector<u8> packs =
                CdTextPacks(d.cdText, d.tracks.front().toc.number, d.tracks.back().toc.number);
            response.insert(response.end(), packs.begin(), packs.end());
            // The first two bytes hold, high byte first, the number of bytes that follow them: 72
            // bytes of packs make a response of 76 and a field of 74.
            const size_t n = response.size() - 2;
            response[0] = static_cast<u8>(n >> 8);
            response[1] = static_cast<u8>(n);
        }
    } else {
        std::vector<TocTrack> tracks;
        for (const CdTrack& t : d.tracks) tracks.push_back(t.toc);
        const u32 lastSession = d.sessions.empty() ? 1 : d.sessions.back().number;
        // In the MMC form `index` is the first session wanted, and 0 means the same as 1. In the
        // entries form it is the number of entries to skip.
        if (form == LOADER_TOC_FORM_MMC && index > lastSession) {
            return Fail(call, LOADER_INVALID_PARAMETER, "no such session");
        }
        const u8 from = form == LOADER_TOC_FORM_MMC && index > 1 ? static_cast<u8>(index) : 1;
        response = FullToc(tracks, d.sessions, from);
        if (form == LOADER_TOC_FORM_ENTRIES) {
            // Four header bytes, then 11 bytes an entry: 158 bytes hold 14 entries. With index 3,
            // 33 bytes go, 125 remain and the length field becomes 123, while byte 3 still gets
            // 14, the number before the cut.
            const u32 entries = static_cast<u32>((response.size() - 4) / 11);
            if (index >= entries) return Fail(call, LOADER_INVALID_PARAMETER, "entry index beyond the table");
            response.erase(response.begin() + 4, response.begin() + 4 + static_cast<long>(index) * 11);
            const size_t n = response.size() - 2;
            response[0] = static_cast<u8>(n >> 8);
            response[1] = static_cast<u8>(n);
            response[3] = static_cast<u8>(entries);
        }
    }
    // A served answer may be empty: then nothing is copied and the caller's
    // buffer stays as it was.
    if (length > 0 && !response.empty())
        std::memcpy(buffer, response.data(), std::min<size_t>(length, response.size()));
    return LOADER_SUCCESS;
}

// Reads raw sectors one by one, checks each against the type asked for and copies only the part
// that type and flags select. A count of 0 asks for as many sectors as fit.
int LoaderCDRead(LOADER_HANDLE h, u32 sector, u32 count, u32 type, u32 flags, void* buffer, u32 size) {
    const char* call = "LoaderCDRead";
    if (h && !buffer) return Fail(call, LOADER_NULL_PTR, "no buffer");
    const u32 bytes = h ? CdSectorBytes(type, flags) : 0;
    if (h && (bytes == 0 || (flags != LOADER_CD_FLAGS_USER_DATA && flags != LOADER_CD_FLAGS_HEADERS_EDC))) {
        return Fail(call, LOADER_INVALID_PARAMETER, "sector type or flags");
    }
    Access a;
    int r = Begin(h, call, Need::Cd, true, count, a);
    if (r != LOADER_SUCCESS) return r;
    const Disc& d = *a.disc;
    if (sector >= d.sectors) return Fail(call, LOADER_INVALID_PARAMETER, "sector beyond the lead-out");
    // With 2048-byte sectors a buffer of 10,000 bytes takes 4, fewer if the medium ends earlier.
    // The sector test above keeps the subtraction from wrapping.
    if (count == 0) count = std::min(size / bytes, d.sectors - sector);
    // A count of 0 here means that the buffer is smaller than one sector. The 64-bit product keeps
    // a huge count from wrapping to a size that seems to fit.
    if (count == 0 || count > d.sectors - sector || static_cast<u64>(count) * bytes > size) {
        char why[96];
        std::snprintf(why, sizeof why, "%u sectors of %u bytes at %u, buffer %u", count, bytes, sector, size);
        return Fail(call, LOADER_INVALID_PARAMETER, why);
    }
    if ((r = WaitReady(call, a)) != LOADER_SUCCESS) return r;
    u32 bad = 0;
    if (HitsBadSector(sector, count, &bad)) return Finish(call, a, LOADER_READ_ERROR, sector, count, true);
    u8 raw[kCdRawSectorBytes];
    const size_t offset = CdDataOffset(type, flags);
    auto* out = static_cast<u8*>(buffer);
    // A drive refuses a sector of another type than the one asked for (a
    // data read of an audio track, the other form of Mode 2): the refusal is
    // the answer to the question, the medium read fine. Probes ask such
    // questions on purpose, so the answer is not logged as a read error.
    char answer[96] = "";
    // Stops at the first sector that fails. Those before it are already in the caller's buffer,
    // although the call as a whole fails.
    for (u32 i = 0; i < count && r == LOADER_SUCCESS; ++i) {
        r = d.readRaw(sector + i, raw);
        const bool audio = IsAudioSector(d, sector + i);
        if (r == LOADER_SUCCESS && !TypeMatches(type, audio, raw)) {
            r = LOADER_READ_ERROR;
            const char* kind = audio                         ? "an audio sector"
                               : type == LOADER_CD_TYPE_CDDA ? "a data sector"
                                                             : "a data sector of another mode";
            std::snprintf(answer, sizeof answer, "sector %u is %s, not of the sector type %u asked for",
                          sector + i, kind, type);
        }
        if (r == LOADER_SUCCESS) std::memcpy(out + static_cast<size_t>(i) * bytes, raw + offset, bytes);
    }
    // Goes through Finish even after a mismatch, so the refusal still takes the read's delay and
    // counts as a failed read; `answer` changes only the log line.
    return Finish(call, a, r, sector, count, true, *answer ? answer : nullptr);
}

int LoaderSectorRead(LOADER_HANDLE h, u32 sector, void* buffer, u32 count) {
    return SectorRead("LoaderSectorRead", h, sector, buffer, count);
}

int LoaderSectorReadAV(LOADER_HANDLE h, u32 sector, void* buffer, u32 count) {
    return SectorRead("LoaderSectorReadAV", h, sector, buffer, count);
}

// Answers from the position that the last successful LoaderCDRead left, without reading the disc
// or waiting for its spin-up. Plain sector reads do not set that position, and opening the tray
// clears it.
int LoaderReadSubChannel(LOADER_HANDLE h, u32 msf, u32 subQ, u32 format, u32 track, void* buffer,
                         u32 length) {
    (void)track;
    const char* call = "LoaderReadSubChannel";
    if (h && !buffer && length > 0) return Fail(call, LOADER_NULL_PTR, "no buffer");
    if (h && (msf > 1 || subQ != 1 || format != 1)) return Fail(call, LOADER_INVALID_PARAMETER);
    Access a;
    const int r = Begin(h, call, Need::Cd, false, 0, a);
    if (r != LOADER_SUCCESS) return r;
    u32 lba = 0;
    {
        State& s = TheState();
        std::lock_guard lk(s.m);
        // No Q data until the medium has been read (nor while a test says so).
        if (!s.haveQ || s.noSubChannel || s.generation != a.generation) return LOADER_NO_DATA;
        lba = s.qLba;
    }
    const Disc& d = *a.disc;
    const CdTrack* t = d.trackOf(lba);
    // A position that lies in no track is described as part of the last one.
    if (!t && !d.tracks.empty()) t = &d.tracks.back();
    if (!t) return LOADER_NO_DATA;
    u8 q[12];
    QPosition(t->toc, t->pregapStart, lba, msf == 1, q);
    if (length > 0) std::memcpy(buffer, q, std::min<u32>(length, 12));
    return LOADER_SUCCESS;
}

// Composes the DVD layer description from the media type, the sector count and the layer settings;
// nothing is read from the disc's own sectors. The answer is the same for each valid layer.
int LoaderReadDiscStruct(LOADER_HANDLE h, u32 mediaType, u32 address, u32 layer, u32 format, void* buffer,
                         u32 length) {
    (void)address;
    const char* call = "LoaderReadDiscStruct";
    if (h && !buffer && length > 0) return Fail(call, LOADER_NULL_PTR, "no buffer");
    if (h && (mediaType != 0 || format != 0))
        return Fail(call, LOADER_INVALID_PARAMETER, "only format 0 of DVD media");
    Access a;
    int r = Begin(h, call, Need::Dvd, false, 0, a);
    if (r != LOADER_SUCCESS) return r;
    if (layer >= a.layers) return Fail(call, LOADER_INVALID_PARAMETER, "no such layer");
    if ((r = WaitReady(call, a)) != LOADER_SUCCESS) return r;
    u32 layer0 = 0;
    bool ptp = false;
    {
        // Access does not carry these two settings, so they are fetched under the lock after the
        // wait.
        State& s = TheState();
        std::lock_guard lk(s.m);
        layer0 = s.layer0Sectors;
        ptp = s.parallelTrackPath;
    }
    const u32 sectors = a.disc->sectors;
    u8 info[kDiscStructBytes] = {};
    // The length field counts the bytes after itself: 2052 - 2 = 2050, stored as 0x08, 0x02.
    info[0] = static_cast<u8>((kDiscStructBytes - 2) >> 8);
    info[1] = static_cast<u8>(kDiscStructBytes - 2);
    u8 book = 0x01;  // DVD-ROM, version 1
    if (a.mediaType == LOADER_MEDIA_DVD_R || a.mediaType == LOADER_MEDIA_DVD_R_DL) book = 0x15;
    if (a.mediaType == LOADER_MEDIA_DVD_RW) book = 0x32;
    if (a.mediaType == LOADER_MEDIA_DVD_PLUS_R || a.mediaType == LOADER_MEDIA_DVD_PLUS_R_DL) book = 0xA1;
    if (a.mediaType == LOADER_MEDIA_DVD_PLUS_RW || a.mediaType == LOADER_MEDIA_DVD_PLUS_RW_DL) book = 0x92;
    if (a.mediaType == LOADER_MEDIA_DVD_RAM) book = 0x21;
    info[4] = book;
    info[5] = 0x02;  // 120 mm, 10.08 Mbit/s
    const bool dual = a.layers > 1;
    // A single-layer DVD-ROM gives 0x01; with two layers it gives 0x21 for parallel and 0x31 for
    // opposite track path.
    info[6] = static_cast<u8>((dual ? 0x20 : 0) | (dual && !ptp ? 0x10 : 0) |
                              (a.mediaType == LOADER_MEDIA_DVD_ROM ? 1 : 2));
    info[7] = 0x10;
    // Stores a 24-bit sector number high byte first behind a zero byte: 0x30000 becomes 00 03 00
    // 00.
    auto put24 = [&info](size_t at, u32 v) {
        info[at] = 0;
        info[at + 1] = static_cast<u8>(v >> 16);
        info[at + 2] = static_cast<u8>(v >> 8);
        info[at + 3] = static_cast<u8>(v);
    };
    put24(8, kPhysicalStart);
    if (!dual) {
        // The last sector, not the count: 1000 sectors end at 0x303E7. An empty medium is treated
        // as one sector, so the end never falls below the start.
        put24(12, kPhysicalStart + std::max<u32>(sectors, 1) - 1);
    } else {
        // An odd total puts the extra sector on layer 0: 2001 sectors give 1001 and 1000.
        const u32 l0 = layer0 ? layer0 : (sectors + 1) / 2;
        // Opposite path with 2000 sectors, 1000 on each layer: layer 0 ends at 0x303E7, its 24-bit
        // inverse is 0xFCFC18, and 999 more give 0xFCFFFF as the end of layer 1.
        const u32 endL0 = kPhysicalStart + l0 - 1;
        if (ptp) {
            put24(12, endL0);
        } else {
            // Opposite track path: layer 1 counts on from the inverse of
            // layer 0's last sector.
            put24(12, ((~endL0) & 0xFFFFFF) + (sectors - l0) - 1);
            // Written only for the opposite path; in the other cases bytes 16 to 19 stay zero.
            put24(16, endL0);
        }
    }
    if (length > 0) std::memcpy(buffer, info, std::min<u32>(length, kDiscStructBytes));
    return LOADER_SUCCESS;
}

int LoaderGetOpuString(LOADER_HANDLE h, char* buffer, u32 length) {
    if (h && !buffer && length > 0) return Fail("LoaderGetOpuString", LOADER_NULL_PTR, "no buffer");
    const int r = Plain(h, "LoaderGetOpuString", false);
    if (r != LOADER_SUCCESS) return r;
    State& s = TheState();
    std::lock_guard lk(s.m);
    if (length == 0) return LOADER_SUCCESS;
    // Clears the whole buffer, so the bytes after a shorter text are zeros. When `length` is the
    // smallest of the three limits below, the text fills the buffer and no zero ends it.
    std::memset(buffer, 0, length);
    std::memcpy(buffer, s.opu.data(), std::min<size_t>({length, s.opu.size(), LOADER_OPU_STRING_SIZE}));
    return LOADER_SUCCESS;
}

// Keeps a copy that replaces the previous barcode entirely. Neither a disc nor a started handle is
// needed, and a refused length leaves the stored barcode as it was.
int LoaderWriteBarcode(LOADER_HANDLE h, const void* data, u32 length) {
    if (h && !data) return Fail("LoaderWriteBarcode", LOADER_NULL_PTR, "no data");
    const int r = Plain(h, "LoaderWriteBarcode", false);
    if (r != LOADER_SUCCESS) return r;
    if (length == 0 || length > kMaxBarcode)
        return Fail("LoaderWriteBarcode", LOADER_INVALID_PARAMETER, "length");
    State& s = TheState();
    std::lock_guard lk(s.m);
    s.barcode.assign(static_cast<const u8*>(data), static_cast<const u8*>(data) + length);
    return LOADER_SUCCESS;
}

// Maps the start/stop command onto the state, like LoaderResume, LoaderOpenTray and
// LoaderCloseTray do. It returns at once; the movement or spin-up goes on afterwards.
int LoaderStartStopUnit(LOADER_HANDLE h, u32 bits) {
    const int r = Plain(h, "LoaderStartStopUnit", true);
    if (r != LOADER_SUCCESS) return r;
    if (bits > LOADER_SSU_LOAD) return Fail("LoaderStartStopUnit", LOADER_INVALID_PARAMETER, "bits");
    const u64 now = OS_GetTicks64();
    State& s = TheState();
    std::lock_guard lk(s.m);
    // Recorded after the range check, so refused bits do not show in DriveGetInfo, while a command
    // that changes nothing does.
    s.lastStartStop = bits;
    switch (bits) {
        case LOADER_SSU_STOP:
            // The disc stays stopped until a start, a closing of the opened tray or the next
            // access through Begin.
            s.spunDown = true;
            break;
        case LOADER_SSU_START:
            if (s.spunDown) {
                s.spunDown = false;
                s.readyAt = std::max(s.readyAt, now + s.spinTicks);
            }
            break;
        case LOADER_SSU_EJECT:
            s.startOpening(now);
            break;
        case LOADER_SSU_LOAD:
            s.startClosing(now);
            break;
    }
    return LOADER_SUCCESS;
}

}  // extern "C"

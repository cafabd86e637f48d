// Insertion, ejection, tray buttons, faults and inspection of the virtual drive.
#include "drive/drive_control.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "drive_state.h"
#include "os/os.h"
#include "sys/sys.h"
#include "sys/sys_ioctl.h"
#include "sys/sys_mount_table.h"

namespace drive {
namespace {

namespace fs = std::filesystem;

// The largest sector counts still taken as one layer; ApplyMedia assumes two above them.
constexpr u32 kDvdSingleLayerSectors = 2295104;
constexpr u32 kBdSingleLayerSectors = 12219392;

// Separate from the state's mutex, so status calls and reads need not wait while files are being
// extracted.
std::atomic<bool> gBusy{false};

// Insertions and ejections build and remove files outside the state's lock;
// one at a time.
class Exclusive {
public:
    // The exchange returns the previous value, so of two simultaneous callers exactly one sees
    // false and holds the flag. The other does not wait; it must check held() and give up.
    Exclusive() : held_(!gBusy.exchange(true)) {}
    ~Exclusive() {
        // A refused caller must not clear the flag, or it would release the operation that is
        // still running.
        if (held_) gBusy.store(false);
    }
    bool held() const { return held_; }

private:
    bool held_;
};

bool EndsWithCue(const std::string& p) {
    if (p.size() < 4) return false;
    std::string tail = p.substr(p.size() - 4);
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // bytes of a UTF-8 name can be.
    for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return tail == ".cue";
}

// The first sector of a file of the inserted disc, under the state's lock.
bool FileLba(const State& s, const char* hostPath, u32* lba) {
    if (!s.disc || s.mountDir.empty()) return false;
    // Works on the text of the path alone, without touching the disk while the lock is held.
    const fs::path p = fs::path(hostPath).lexically_normal();
    // A directory disc can be reached through the mount point or by its own host path, so both are
    // tried.
    for (const std::string& base :
         {s.mountDir, s.disc->kind == DRIVE_DISC_TREE ? s.disc->path : std::string()}) {
        if (base.empty()) continue;
        // With the base "/m", "/m/BDMV/../BDMV/index.bdmv" gives "BDMV/index.bdmv", the form of
        // the keys in fileLba.
        const std::string rel = p.lexically_relative(fs::path(base).lexically_normal()).generic_string();
        if (rel.empty() || rel == "." || rel.compare(0, 2, "..") == 0) continue;
        const auto it = s.disc->fileLba.find(rel);
        if (it != s.disc->fileLba.end()) {
            *lba = it->second;
            return true;
        }
    }
    return false;
}

// Callback for the OS layer: returns 0 with *lba set, or -1 when the path is no known file of the
// inserted disc. It takes the state's lock, so it must not be called with that lock held.
int ResolveLba(const char* hostPath, u32* lba) {
    if (!hostPath || !lba) return -1;
    State& s = TheState();
    std::lock_guard lk(s.m);
    return FileLba(s, hostPath, lba) ? 0 : -1;
}

// A file read on the disc fails like a sector read when it touches a bad sector.
int FileReadFault(const char* hostPath, u64 offset, u32 size) {
    // A size of 0 touches no sector, and would make offset + size - 1 below point before the read.
    if (!hostPath || size == 0) return 0;
    State& s = TheState();
    std::lock_guard lk(s.m);
    u32 lba = 0;
    if (s.badSectors.empty() || !FileLba(s, hostPath, &lba)) return 0;
    // Takes the file as contiguous from its first sector. At lba 1000, offset 5000 and size 3000
    // touch sectors 1002 to 1003, so a bad range of one sector at 1003 overlaps and fails the
    // read.
    const u64 first = lba + offset / kSectorBytes;
    const u64 last = lba + (offset + size - 1) / kSectorBytes;
    for (const auto& [from, n] : s.badSectors)
        if (from <= last && static_cast<u64>(from) + n > first) return 1;
    return 0;
}

// Follows the ioctl convention of -1 with errno: ENOTTY for other requests, EFAULT for a null
// argument, ENODEV without a mounted disc.
int VolumeIoctl(const char*, unsigned long request, void* arg, void*) {
    if (request != SYS_IOCTL_GETVOLIDENT) {
        errno = ENOTTY;
        return -1;
    }
    if (!arg) {
        errno = EFAULT;
        return -1;
    }
    State& s = TheState();
    std::lock_guard lk(s.m);
    if (!s.disc || s.mountDir.empty()) {
        errno = ENODEV;
        return -1;
    }
    auto* out = static_cast<char*>(arg);
    // Clearing the buffer and copying at most one byte less than its size keeps the label
    // terminated, however long it is.
    std::memset(out, 0, SYS_VOLIDENT_SIZE);
    std::memcpy(out, s.disc->volumeLabel.data(),
                std::min<size_t>(s.disc->volumeLabel.size(), SYS_VOLIDENT_SIZE - 1));
    return 0;
}

struct Registration {
    Registration() { SysIoctlRegister(DRIVE_MOUNT_POINT, VolumeIoctl, nullptr); }
};
// Its constructor registers the handler during static initialisation, before main runs.
const Registration gRegistration;

// Takes the disc out; the lock must not be held. Returns the disc and its
// mount point for removal of the files.
void TakeOut(std::shared_ptr<const Disc>& disc, std::string& mountDir) {
    // Clears the state in one step under the lock and hands the slow file removal to the caller. A
    // reader holding its own shared_ptr keeps the Disc alive until it is done.
    State& s = TheState();
    std::lock_guard lk(s.m);
    disc = std::move(s.disc);
    mountDir = std::move(s.mountDir);
    s.disc.reset();
    // A moved-from string has unspecified contents, so it is cleared explicitly.
    s.mountDir.clear();
    s.mediaType = 0;
    s.layers = 0;
    s.currentLayer = 0;
    s.haveQ = false;
    ++s.generation;
}

// Needs the lock held and a disc in place. A media type of 0 selects the disc's default, and 0
// layers derives the count from type and size.
void ApplyMedia(State& s, u32 mediaType, u32 layers) {
    const Disc& d = *s.disc;
    s.mediaType = mediaType ? mediaType : d.defaultMediaType;
    u32 l = layers;
    if (l == 0) {
        // Relies on the media constants of each family being numbered consecutively.
        const bool bd = s.mediaType >= LOADER_MEDIA_BD_ROM && s.mediaType <= LOADER_MEDIA_BD_RE;
        const bool dvd = s.mediaType >= LOADER_MEDIA_DVD_ROM && s.mediaType <= LOADER_MEDIA_DVD_PLUS_RW_DL;
        // A DVD of 4000000 sectors gets 2 layers, a BD of the same size 1. Types outside both
        // families get 1.
        l = (bd && d.sectors > kBdSingleLayerSectors) || (dvd && d.sectors > kDvdSingleLayerSectors) ? 2 : 1;
    }
    s.layers = std::min<u32>(l, 255);
    // A switch to fewer layers must not leave the head on one that no longer exists.
    if (s.currentLayer >= s.layers) s.currentLayer = 0;
}

}  // namespace
}  // namespace drive

using namespace drive;

extern "C" {

int DriveInsertDisc(const char* path) { return DriveInsertDiscWith(path, nullptr); }

// Takes the old disc out, opens the path according to its type, mounts the files and only then
// publishes the disc under the lock. Null options mean defaults throughout.
int DriveInsertDiscWith(const char* path, const DRIVE_DISC_OPTIONS* options) {
    if (!path || !*path) {
        DriveLog("DriveInsertDisc: no path");
        return DRIVE_ERR_INVALID;
    }
    Exclusive only;
    if (!only.held()) {
        DriveLog("DriveInsertDisc(%s): another insertion or ejection is running", path);
        return DRIVE_ERR_INVALID;
    }
    static std::once_flag resolver;
    std::call_once(resolver, [] {
        OS_SetLbaResolver(ResolveLba);
        OS_SetReadFaultCheck(FileReadFault);
    });

    std::shared_ptr<const Disc> old;
    std::string oldMount;
    // Happens before the new path is examined, so a failed insertion leaves the drive empty rather
    // than with the previous disc.
    TakeOut(old, oldMount);
    // Both discs use the same mount point, and PrepareMountPoint refuses one that still holds
    // files.
    if (old && !oldMount.empty()) UnmountDisc(*old, oldMount);
    old.reset();

    std::error_code ec;
    // Follows links, so a link to a directory is opened as a directory disc.
    const auto st = fs::status(path, ec);
    std::unique_ptr<Disc> disc;
    int r;
    if (ec || !fs::exists(st)) {
        DriveLog("DriveInsertDisc: %s does not exist", path);
        return DRIVE_ERR_NOT_FOUND;
    } else if (fs::is_directory(st)) {
        r = OpenTreeDisc(path, disc);
    } else if (EndsWithCue(path)) {
        r = OpenCueDisc(path, disc);
    } else {
        r = OpenImageDisc(path, disc);
    }
    if (r != DRIVE_OK) return r;
    if (disc->tracks.empty()) disc->addDataTrackLayout();
    const std::string mountDir = SysUnderlyingPath(DRIVE_MOUNT_POINT);
    r = MountDisc(*disc, mountDir);
    if (r != DRIVE_OK) return r;
    // Comes after mounting, which may have set a label of its own; the caller's label wins.
    if (options && options->volumeLabel) disc->volumeLabel = options->volumeLabel;

    const u64 now = OS_GetTicks64();
    State& s = TheState();
    std::string label;
    u32 media = 0;
    {
        std::lock_guard lk(s.m);
        // From here on the Disc is shared and const; all changes to it have been made above.
        s.disc = std::shared_ptr<const Disc>(std::move(disc));
        s.mountDir = mountDir;
        s.currentLayer = 0;
        ApplyMedia(s, options ? options->mediaType : 0, options ? options->layers : 0);
        s.layer0Sectors = options ? options->layer0Sectors : 0;
        s.parallelTrackPath = options && options->parallelTrackPath;
        // Completes any tray movement that is due by now, so that the test below sees the current
        // position.
        s.settle(now);
        if (s.tray == Tray::Closed) {
            // With the tray closed the disc becomes ready after the spin-up time, or at once if
            // the caller asks for it.
            s.readyAt = options && options->spunUp ? now : now + s.spinTicks;
            s.spunDown = false;
        }
        s.haveQ = false;
        s.reads = s.failedReads = 0;
        s.sectorsRead = 0;
        s.lastReadSector = 0xFFFFFFFFu;
        s.readLog.clear();
        ++s.generation;
        // Copied under the lock because the message is logged after its release, when the disc may
        // already have been replaced.
        label = s.disc->volumeLabel;
        media = s.mediaType;
    }
    DriveLog("inserted %s (media type %u, label \"%s\")", path, media, label.c_str());
    return DRIVE_OK;
}

// Removes the disc without moving the tray. An empty drive is not an error.
int DriveEject(void) {
    Exclusive only;
    if (!only.held()) {
        DriveLog("DriveEject: an insertion or ejection is running");
        return DRIVE_ERR_INVALID;
    }
    std::shared_ptr<const Disc> old;
    std::string mountDir;
    TakeOut(old, mountDir);
    if (old && !mountDir.empty()) UnmountDisc(*old, mountDir);
    return DRIVE_OK;
}

// Only starts the movement; later calls to settle() bring the tray to its end position.
int DriveOpenTray(void) {
    const u64 now = OS_GetTicks64();
    State& s = TheState();
    std::lock_guard lk(s.m);
    s.startOpening(now);
    return DRIVE_OK;
}

int DriveCloseTray(void) {
    const u64 now = OS_GetTicks64();
    State& s = TheState();
    std::lock_guard lk(s.m);
    s.startClosing(now);
    return DRIVE_OK;
}

// Changes the type and layers of the inserted disc. Zero for either returns to the default or
// derived value.
int DriveSetMedia(u32 mediaType, u32 layers) {
    if (mediaType > LOADER_MEDIA_UNKNOWN || layers > 8) {
        DriveLog("DriveSetMedia(%u, %u): bad media type or layers", mediaType, layers);
        return DRIVE_ERR_INVALID;
    }
    State& s = TheState();
    std::lock_guard lk(s.m);
    if (!s.disc) return DRIVE_ERR_INVALID;
    ApplyMedia(s, mediaType, layers);
    return DRIVE_OK;
}

void DriveSetTimings(u32 trayMsec, u32 spinUpMsec, u32 layerMsec) {
    State& s = TheState();
    std::lock_guard lk(s.m);
    // One millisecond is 1000 ticks, and the ull suffix makes the product 64 bits wide, so large
    // settings do not wrap.
    s.trayTicks = trayMsec * 1000ull;
    s.spinTicks = spinUpMsec * 1000ull;
    s.layerTicks = layerMsec * 1000ull;
}

void DriveSetCapabilities(const u32 caps[LOADER_CAPABILITY_WORDS]) {
    if (!caps) return;
    State& s = TheState();
    std::lock_guard lk(s.m);
    // The parameter is really a pointer, so the size is taken from the destination; the caller
    // must supply that many bytes.
    std::memcpy(s.caps, caps, sizeof s.caps);
}

void DriveSetOpuString(const char* text) {
    State& s = TheState();
    std::lock_guard lk(s.m);
    s.opu = text ? std::string(text).substr(0, LOADER_OPU_STRING_SIZE) : std::string();
}

int DriveFailSectors(u32 first, u32 count) {
    if (count == 0) return DRIVE_ERR_INVALID;
    State& s = TheState();
    std::lock_guard lk(s.m);
    // Ranges accumulate and may overlap. They stay through ejection and insertion until
    // DriveClearFaults or DriveReset.
    s.badSectors.emplace_back(first, count);
    return DRIVE_OK;
}

void DriveSetReadDelay(u32 ticksPerRead, u32 ticksPerSector) {
    State& s = TheState();
    std::lock_guard lk(s.m);
    s.delayPerRead = ticksPerRead;
    s.delayPerSector = ticksPerSector;
}

void DriveOpenTrayDuringNextRead(void) {
    State& s = TheState();
    std::lock_guard lk(s.m);
    s.openTrayNextRead = true;
}

void DriveSetTocUnreadable(int unreadable) {
    State& s = TheState();
    std::lock_guard lk(s.m);
    s.tocUnreadable = unreadable != 0;
}

int DriveSetTocResponse(u32 format, const void* bytes, u32 length) {
    constexpr u32 kMaxServedBytes = 65536;
    if ((format != LOADER_TOC_FORMAT_FULL && format != LOADER_TOC_FORMAT_CDTEXT) ||
        length > kMaxServedBytes) {
        DriveLog("DriveSetTocResponse: format %u, %u bytes refused", format, length);
        return DRIVE_ERR_INVALID;
    }
    State& s = TheState();
    std::lock_guard lk(s.m);
    // The optional separates two cases: non-null bytes of length 0 serve an empty response, while
    // null bytes withdraw the override.
    auto& served = format == LOADER_TOC_FORMAT_FULL ? s.servedFullToc : s.servedCdText;
    if (bytes) {
        const auto* b = static_cast<const u8*>(bytes);
        served.emplace(b, b + length);
    } else {
        served.reset();
    }
    return DRIVE_OK;
}

void DriveSetNoSubChannel(int none) {
    State& s = TheState();
    std::lock_guard lk(s.m);
    s.noSubChannel = none != 0;
}

void DriveFailCreates(u32 count) {
    State& s = TheState();
    std::lock_guard lk(s.m);
    s.failCreates = count;
}

// Ends injected faults, delays and served responses; timings, capabilities, tray and disc stay as
// they are.
void DriveClearFaults(void) {
    State& s = TheState();
    std::lock_guard lk(s.m);
    s.badSectors.clear();
    s.delayPerRead = s.delayPerSector = 0;
    s.openTrayNextRead = false;
    s.tocUnreadable = false;
    s.noSubChannel = false;
    s.failCreates = 0;
    s.servedFullToc.reset();
    s.servedCdText.reset();
}

void DriveGetInfo(DRIVE_INFO* out) {
    if (!out) return;
    const u64 now = OS_GetTicks64();
    State& s = TheState();
    std::lock_guard lk(s.m);
    // Applies movements that are due first, so the snapshot does not report a tray still moving
    // after its time is up.
    s.settle(now);
    // The zeroes matter below: started is summed up from 0, and strncpy stops one byte short, so
    // the last byte terminates the strings.
    std::memset(out, 0, sizeof *out);
    out->kind = s.disc ? s.disc->kind : DRIVE_DISC_NONE;
    switch (s.tray) {
        case Tray::Open:
            out->tray = LOADER_TRAY_OPEN;
            break;
        case Tray::Closed:
            out->tray = LOADER_TRAY_CLOSED;
            break;
        case Tray::Closing:
            out->tray = LOADER_TRAY_MOVING;
            break;
        case Tray::Opening:
            out->tray = LOADER_TRAY_OPENING;
            break;
    }
    out->ready = s.ready(now) ? 1 : 0;
    out->mediaType = s.mediaType;
    out->layers = s.layers;
    out->currentLayer = s.currentLayer;
    out->fileSystem = s.disc ? s.disc->fileSystem : 0;
    out->sectors = s.disc ? s.disc->sectors : 0;
    out->spunDown = s.spunDown ? 1 : 0;
    out->handles = static_cast<u32>(s.handles.size());
    for (const LoaderDrive* h : s.handles) out->started += h->started ? 1 : 0;
    out->diskType = s.diskType;
    out->lastStartStopBits = s.lastStartStop;
    out->reads = s.reads;
    out->failedReads = s.failedReads;
    out->sectorsRead = s.sectorsRead;
    out->lastReadSector = s.lastReadSector;
    out->barcodeLength = static_cast<u32>(s.barcode.size());
    if (!s.barcode.empty()) std::memcpy(out->barcode, s.barcode.data(), s.barcode.size());
    if (s.disc) {
        std::strncpy(out->volumeLabel, s.disc->volumeLabel.c_str(), sizeof out->volumeLabel - 1);
        std::strncpy(out->mountPath, s.mountDir.c_str(), sizeof out->mountPath - 1);
    }
}

void DriveReset(void) {
    // Must run before the lock is taken, since TakeOut acquires the same lock.
    DriveEject();
    State& s = TheState();
    std::lock_guard lk(s.m);
    s.resetSettings();
    s.badSectors.clear();
    s.delayPerRead = s.delayPerSector = 0;
    s.openTrayNextRead = s.tocUnreadable = s.noSubChannel = false;
    s.failCreates = 0;
    s.servedFullToc.reset();
    s.servedCdText.reset();
    s.tray = Tray::Closed;
    s.spunDown = false;
    s.readyAt = 0;
    s.diskType = -2;
    s.lastStartStop = 0xFFFFFFFFu;
    s.reads = s.failedReads = 0;
    s.sectorsRead = 0;
    s.lastReadSector = 0xFFFFFFFFu;
    s.readLog.clear();
    s.barcode.clear();
}

u32 DriveGetReadLog(DRIVE_READ* out, u32 capacity) {
    State& s = TheState();
    std::lock_guard lk(s.m);
    return s.readLog.copy(out, capacity);
}

void DriveClearReadLog(void) {
    State& s = TheState();
    std::lock_guard lk(s.m);
    s.readLog.clear();
}

}  // extern "C"

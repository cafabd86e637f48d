// The one drive's state, shared by the Loader* calls, the control calls and
// the self-test service. The lock is never held across an OS call.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "disc.h"
#include "drive/drive_control.h"
#include "drive/loader.h"
#include "read_log.h"

struct LoaderDrive {
    bool started = false;
};

namespace drive {

enum class Tray { Open, Closed, Opening, Closing };

constexpr u32 kDefaultTrayMsec = 500;
constexpr u32 kDefaultSpinUpMsec = 500;
constexpr u32 kDefaultLayerMsec = 100;

struct State {
    std::mutex m;
    std::set<LoaderDrive*> handles;

    std::shared_ptr<const Disc> disc;
    std::string mountDir;  // host path of the mount point while a disc is mounted
    u32 mediaType = 0;
    u32 layers = 0;
    u32 layer0Sectors = 0;
    bool parallelTrackPath = false;
    u32 currentLayer = 0;

    Tray tray = Tray::Closed;
    u64 trayDone = 0;  // ticks at which a moving tray stops
    u64 readyAt = 0;   // ticks from which the loaded medium can be read
    bool spunDown = false;
    u64 generation = 0;  // changes whenever the tray opens or the disc changes

    u64 trayTicks = kDefaultTrayMsec * 1000ull;
    u64 spinTicks = kDefaultSpinUpMsec * 1000ull;
    u64 layerTicks = kDefaultLayerMsec * 1000ull;
    u32 caps[LOADER_CAPABILITY_WORDS] = {};
    std::string opu;

    std::vector<std::pair<u32, u32>> badSectors;  // first, count
    u32 delayPerRead = 0;
    u32 delayPerSector = 0;
    bool openTrayNextRead = false;
    bool tocUnreadable = false;
    bool noSubChannel = false;
    u32 failCreates = 0;
    // DriveSetTocResponse: the full TOC's and the CD-Text's served responses.
    std::optional<std::vector<u8>> servedFullToc;
    std::optional<std::vector<u8>> servedCdText;

    i32 diskType = -2;
    u32 lastStartStop = 0xFFFFFFFFu;
    u32 reads = 0;
    u32 failedReads = 0;
    u64 sectorsRead = 0;
    u32 lastReadSector = 0xFFFFFFFFu;
    ReadLog readLog;
    bool haveQ = false;
    u32 qLba = 0;
    std::vector<u8> barcode;

    State();
    void resetSettings();
    // Lets a moving tray arrive; call with the lock held and the time read
    // before it was taken.
    void settle(u64 now);
    bool closedWithDisc() const { return disc && tray == Tray::Closed; }
    bool ready(u64 now) const { return closedWithDisc() && !spunDown && now >= readyAt; }
    void startOpening(u64 now);
    void startClosing(u64 now);
};

State& TheState();

// The inserted disc's volume label ("" without a disc).
std::string VolumeLabel();

}  // namespace drive

/*
 * Moves the virtual tray by clock arithmetic, without a timer: starting a movement stores the tick
 * at which it ends, and settle() turns that into an arrived tray when someone next looks. Code
 * that reads `tray` therefore has to call settle() first. An opening also raises the generation
 * and drops the Q position, so that an access still waiting can notice it. A closing sets the tick
 * from which the disc can be read.
 */
#include "drive_state.h"

namespace drive {

namespace {
constexpr u32 kDefaultCaps[LOADER_CAPABILITY_WORDS] = {
    0x7,   // media the drive reads: CD, DVD, BD
    9000,  // fastest read rate, KiB/s
    2048,  // buffer, KiB
    0x1,   // can change layers
    1,     // high-rate BD reading
};
constexpr const char* kDefaultOpu = "VDRV0001 1.0";
}  // namespace

State::State() { resetSettings(); }

void State::resetSettings() {
    trayTicks = kDefaultTrayMsec * 1000ull;
    spinTicks = kDefaultSpinUpMsec * 1000ull;
    layerTicks = kDefaultLayerMsec * 1000ull;
    for (u32 i = 0; i < LOADER_CAPABILITY_WORDS; ++i) caps[i] = kDefaultCaps[i];
    opu = kDefaultOpu;
}

void State::settle(u64 now) {
    if (tray == Tray::Opening && now >= trayDone) tray = Tray::Open;
    if (tray == Tray::Closing && now >= trayDone) tray = Tray::Closed;
}

void State::startOpening(u64 now) {
    settle(now);
    if (tray == Tray::Open || tray == Tray::Opening) return;
    tray = trayTicks ? Tray::Opening : Tray::Open;
    trayDone = now + trayTicks;
    ++generation;
    haveQ = false;
}

void State::startClosing(u64 now) {
    settle(now);
    if (tray == Tray::Closed || tray == Tray::Closing) return;
    tray = trayTicks ? Tray::Closing : Tray::Closed;
    trayDone = now + trayTicks;
    // With the default timings, a closing begun at tick 1,000,000 ends at 1,500,000 and the disc
    // is readable from 2,000,000.
    readyAt = trayDone + spinTicks;
    spunDown = false;
}

State& TheState() {
    static auto* s = new State;
    return *s;
}

std::string VolumeLabel() {
    State& s = TheState();
    std::lock_guard lk(s.m);
    return s.disc ? s.disc->volumeLabel : std::string();
}

}  // namespace drive

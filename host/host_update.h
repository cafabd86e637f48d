// The host's side of firmware updates: the keys loaded before boot, the
// factory firmware put into an empty flash, the identity the update reads
// from the system information, and the lines of the update's events.
#pragma once

#include <cstdint>
#include <string>

// Stores the keys of a keys file ("NAME HEX" lines) in the key database;
// false with `error` naming the line, never a key's value.
bool HostLoadUpdateKeys(const std::string& path, std::string& error);
// Writes the firmware of a folder (firmware.txt with "device", "version" and
// "date" lines, and its PART.img images) into a flash that holds none; a
// flash that holds a firmware is left as it is. False with `error`.
bool HostInstallFirmware(const std::string& folder, std::string& error);
// System information items 51 (device name), 2 (version) and 4 (date) as
// the flash's boot record names them; cleared when it names none.
void HostSetFirmwareInfo();
// "firmware version=V date=D device=N", or "firmware none".
std::string HostFirmwareLine();
// What an update event's record says, read while the event is delivered:
// "kind=info device=... installed=... date=... version=... source=K",
// "kind=flash percent=P seconds=S", "kind=download ...",
// "kind=disc-done", "kind=result result=R detail=D version=V medium=M",
// "kind=restart".
std::string HostDescribeUpdateEvent(uintptr_t kind, uintptr_t record, uintptr_t size);

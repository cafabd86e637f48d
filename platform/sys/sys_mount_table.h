// The stand-in platform's table of mounts in force, inside the platform only:
// every path mapping (SysMapPath, SysMappedPath) consults it, the folder and
// mount calls (sys_mount.h) change it, and the stand-ins that are not the
// engine reach it through the unrecorded entries below.
#pragma once

#include <string>
#include <vector>

namespace standin::mounts::detail {

// One mount: `target` is the player path it covers, normalised without a
// trailing '/' ("" covers every absolute path); `shown` the folder on this
// machine that the target and the paths below it reach.
struct Entry {
    std::string target;
    std::string source;  // as the caller gave it ("" for none)
    std::string fsType;  // as the caller gave it ("" for none)
    unsigned long flags = 0;
    std::string shown;
    bool tmpfs = false;    // `shown` is the layer's own folder, removed at unmount
    bool byEngine = true;  // made through sys_mount.h, not by another stand-in
};

// Where the player path `path` lies when a mount covers it: the newest mount
// whose target is the path or a prefix of it at a '/' boundary. False when
// none does (the path is then joined to the root).
bool Lookup(const std::string& path, std::string& host);

// A player path as a mount target: lexically normal, no trailing '/'.
// False for a relative or empty path.
bool NormalTarget(const char* path, std::string& target);

void Add(Entry entry);
// Takes the newest mount of `target` out of the table: 0, EINVAL when none
// is in force, EBUSY when a newer mount lies below it.
int RemoveNewest(const std::string& target, Entry& removed);
// A mount of exactly this (normal) target is in force.
bool IsTarget(const std::string& target);
// The mounts in force, oldest first.
std::vector<Entry> Snapshot();
// Empties the table, giving back what was in it (oldest first).
std::vector<Entry> TakeAll();

}  // namespace standin::mounts::detail

// The player path joined to the root alone, as if nothing were mounted: the
// virtual drive lays its disc at "/mnt/cdrom" below every bind, as a system
// mounts a disc under whatever is bound over its mount point.
std::string SysUnderlyingPath(const char* path);

// Binds the player folder `source` onto `target` for another stand-in, not
// recorded as an engine call and never failed by injection. The source is
// mapped now but its links are not followed, so the target shows whatever the
// source path shows later. 0, or -1 with errno set as SysMount sets it.
int SysBindUnrecorded(const char* source, const char* target);
// Takes that bind away again; 0, or -1 with errno set as SysUmount sets it.
int SysUmountUnrecorded(const char* target);

// The virtual drive's faults from the command line (--drive-faults), so that
// a host writer sees what their application gets from a scratched disc, a
// slow drive or a lying table of contents: each applied at start (once the
// disc is in) or after some milliseconds of the run.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "util/types.h"

struct HostDriveFault {
    enum class Kind { kSectors, kFile, kDelay, kTrayDuringRead, kTocUnreadable, kNoSubChannel, kFailCreates, kToc };
    Kind kind = Kind::kSectors;
    u32 first = 0;  // sectors: the first; delay: ms per read; fail-creates: how many
    u32 count = 0;  // sectors: how many; delay: ms per sector
    std::string file;      // file: its path on the disc, from the disc's root
    u32 tocFormat = 0;     // toc: LOADER_TOC_FORMAT_FULL or _CDTEXT
    std::vector<u8> toc;   // toc: the whole answer (may be empty)
    u32 afterMsec = 0;     // 0: at start
    std::string text;      // as given, for the host's lines
};

// One FAULT of --drive-faults; false with `error` saying what is wrong.
bool HostParseDriveFault(const std::string& text, HostDriveFault& out, std::string& error);
// Sets the fault on the drive. A file fault maps the file's name to its
// sectors through the disc's file table; false with `error` when the file is
// not on the disc in the drive.
bool HostApplyDriveFault(const HostDriveFault& fault, std::string& error);
// The forms, for --help.
std::string HostDriveFaultHelp();

// Applies the faults due at start at once and the others on a thread of its
// own at their time, printing one line per fault; Stop (or the destructor)
// ends the thread with those not yet due left out. False when a fault due at
// start failed.
class HostDriveFaults {
public:
    ~HostDriveFaults() { Stop(); }
    bool Start(const std::vector<HostDriveFault>& faults, std::string& error);
    void Stop();

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool stop_ = false;
    std::thread later_;
};

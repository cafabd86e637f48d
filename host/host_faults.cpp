/*
 * Turns the text of a drive fault into a HostDriveFault, sets it on the virtual drive, and spreads
 * a list of faults over the run. Parsing only checks the form; names and sectors meet the drive
 * when the fault is applied. Faults due at start are applied on the caller's thread, while the
 * timed ones go to a single thread that sleeps until each is due. That thread shares only the stop
 * flag with the caller, under the mutex, and Stop wakes and joins it.
 */
#include "host_faults.h"

#include <algorithm>
#include <charconv>
#include <chrono>

#include "drive/drive_control.h"
#include "host_output.h"
#include "os/os.h"

namespace {

constexpr u32 kSectorBytes = 2048;
// Delays are given in milliseconds but set in ticks, so delay=5+2 reaches the drive as 5000 and
// 2000.
constexpr u32 kTicksPerMsec = 1000;
constexpr const char* kDiscRoot = "/mnt/cdrom/";

// The whole text has to be one unsigned decimal number: a sign, a blank, an empty text or a value
// beyond 32 bits fails. "12x" fails through the end check, as from_chars stops at the 'x' without
// an error.
bool Number(std::string_view text, u32& out) {
    if (text.empty()) return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc{} && end == text.data() + text.size();
}

// Two hex digits make a byte, with no separators: "0aFF" gives 0x0A and 0xFF. An empty text
// succeeds with no bytes, which the empty answer "toc=" relies on.
bool Hex(std::string_view text, std::vector<u8>& out) {
    out.clear();
    if (text.size() % 2 != 0) return false;
    for (size_t i = 0; i < text.size(); i += 2) {
        u8 b = 0;
        const auto [end, ec] = std::from_chars(text.data() + i, text.data() + i + 2, b, 16);
        // The end check catches a pair such as "1g", where from_chars accepts the first digit and
        // stops.
        if (ec != std::errc{} || end != text.data() + i + 2) return false;
        out.push_back(b);
    }
    return true;
}

// "A+B" or "A" into two numbers; `second` keeps its value when there is no "+B".
bool Pair(std::string_view text, u32& first, u32& second) {
    const size_t plus = text.find('+');
    if (plus == std::string_view::npos) return Number(text, first);
    // Both sides must be numbers, so "100+" fails on its empty second half.
    return Number(text.substr(0, plus), first) && Number(text.substr(plus + 1), second);
}

// The sectors of a file of the disc in the drive, from its first sector and size.
bool FileSectors(const std::string& name, u32& first, u32& count, std::string& error) {
    const std::string path = kDiscRoot + name;
    u32 file = 0;
    if (OS_FileOpen(path.c_str(), &file) != 0) {
        error = "no file '" + name + "' on the disc";
        return false;
    }
    u32 lba = 0;
    // The first sector is asked through the open handle, so this comes before the close; the size
    // below goes by path and needs no handle.
    const bool placed = OS_FileGetLBA(file, &lba) == 0;
    (void)OS_FileClose(file);
    u64 bytes = 0;
    if (!placed || OS_FileSize(path.c_str(), &bytes) != 0) {
        error = "the drive has no sectors for '" + name + "'";
        return false;
    }
    first = lba;
    // Rounded up, so that a partly filled last sector counts: 4097 bytes give 3 sectors. An empty
    // file still counts as one.
    count = static_cast<u32>(std::max<u64>(1, (bytes + kSectorBytes - 1) / kSectorBytes));
    return true;
}

}  // namespace

bool HostParseDriveFault(const std::string& text, HostDriveFault& out, std::string& error) {
    out = HostDriveFault{};
    out.text = text;
    std::string_view rest = text;
    // The last '@' starts the time, so it is cut off before the name and value are looked at. In
    // "file=a@b@500" the path is "a@b" and the time 500.
    if (const size_t at = rest.rfind('@'); at != std::string_view::npos) {
        if (!Number(rest.substr(at + 1), out.afterMsec)) {
            error = "drive fault '" + text + "': the time after '@' is not a number of milliseconds";
            return false;
        }
        rest = rest.substr(0, at);
    }
    const size_t eq = rest.find('=');
    const std::string_view name = rest.substr(0, eq);
    std::string_view value = eq == std::string_view::npos ? std::string_view{} : rest.substr(eq + 1);
    // Tells "toc=", an empty value, from a bare "toc", which has none; `value` is empty in both
    // cases.
    const bool hasValue = eq != std::string_view::npos;
    bool ok = false;
    using Kind = HostDriveFault::Kind;
    if (name == "sectors") {
        out.kind = Kind::kSectors;
        // Pair leaves this one in place when no "+COUNT" follows, so "sectors=100" means a single
        // sector.
        out.count = 1;
        ok = hasValue && Pair(value, out.first, out.count) && out.count > 0;
    } else if (name == "file") {
        out.kind = Kind::kFile;
        while (!value.empty() && value.front() == '/') value.remove_prefix(1);
        out.file = std::string(value);
        ok = !out.file.empty();
    } else if (name == "delay") {
        out.kind = Kind::kDelay;
        // Without a "+MS" part the per-sector delay stays at the zero set by the reset above.
        ok = hasValue && Pair(value, out.first, out.count);
    } else if (name == "tray-during-read" || name == "toc-unreadable" || name == "no-subchannel") {
        out.kind = name == "tray-during-read" ? Kind::kTrayDuringRead
                   : name == "toc-unreadable" ? Kind::kTocUnreadable
                                              : Kind::kNoSubChannel;
        // These words take no value, and even an empty one, as in "toc-unreadable=", is refused.
        ok = !hasValue;
    } else if (name == "fail-creates") {
        out.kind = Kind::kFailCreates;
        ok = hasValue && Number(value, out.first) && out.first > 0;
    } else if (name == "toc" || name == "cd-text") {
        out.kind = Kind::kToc;
        out.tocFormat = name == "toc" ? LOADER_TOC_FORMAT_FULL : LOADER_TOC_FORMAT_CDTEXT;
        ok = hasValue && Hex(value, out.toc) && out.toc.size() <= 65536;
    } else {
        error = "unknown drive fault '" + text + "' (see --help)";
        return false;
    }
    if (!ok) error = "drive fault '" + text + "' is not of the form --help shows";
    return ok;
}

bool HostApplyDriveFault(const HostDriveFault& f, std::string& error) {
    using Kind = HostDriveFault::Kind;
    switch (f.kind) {
        case Kind::kSectors:
            if (DriveFailSectors(f.first, f.count) != DRIVE_OK) {
                error = "the drive refused the sectors of '" + f.text + "'";
                return false;
            }
            return true;
        // The name is looked up when the fault is applied, not when it is parsed, so a timed fault
        // finds the sectors of the disc that is in the drive at that moment.
        case Kind::kFile: {
            u32 first = 0, count = 0;
            if (!FileSectors(f.file, first, count, error)) return false;
            if (DriveFailSectors(first, count) != DRIVE_OK) {
                error = "the drive refused the sectors of '" + f.text + "'";
                return false;
            }
            // Printed here because only this case knows the sectors; Start therefore leaves out
            // its own line for file faults.
            HostPrint("drive fault " + f.text + ": sectors " + std::to_string(first) + "+" + std::to_string(count));
            return true;
        }
        case Kind::kDelay:
            DriveSetReadDelay(f.first * kTicksPerMsec, f.count * kTicksPerMsec);
            return true;
        case Kind::kTrayDuringRead:
            DriveOpenTrayDuringNextRead();
            return true;
        case Kind::kTocUnreadable:
            DriveSetTocUnreadable(1);
            return true;
        case Kind::kNoSubChannel:
            DriveSetNoSubChannel(1);
            return true;
        case Kind::kFailCreates:
            DriveFailCreates(f.first);
            return true;
        case Kind::kToc:
            // An empty answer is an answer too: a non-null pointer says so.
            static const u8 kNothing = 0;
            if (DriveSetTocResponse(f.tocFormat, f.toc.empty() ? &kNothing : f.toc.data(),
                                    static_cast<u32>(f.toc.size())) != DRIVE_OK) {
                error = "the drive refused the answer of '" + f.text + "'";
                return false;
            }
            return true;
    }
    return false;
}

std::string HostDriveFaultHelp() {
    return "  sectors=FIRST[+COUNT]  those sectors fail every read (and file reads that\n"
           "                         touch them)\n"
           "  file=PATH              the sectors of that file of the disc fail, PATH from\n"
           "                         the disc's root (VIDEO_TS/VIDEO_TS.IFO)\n"
           "  delay=MS[+MS]          every read waits MS, plus MS per sector\n"
           "  tray-during-read       the tray opens while the next read runs\n"
           "  toc-unreadable         reading the table of contents fails\n"
           "  no-subchannel          the sub-channel answers no data\n"
           "  fail-creates=N         the next N drive handles cannot be made\n"
           "  toc=HEX, cd-text=HEX   the drive answers these bytes as the full table of\n"
           "                         contents (or CD-Text); 'toc=' is an empty answer\n"
           "  ...@MS                 any of them MS milliseconds after the start instead\n";
}

// The faults due at start are applied in the order given, and the first failure ends the call
// before the thread is made. Those already applied stay set.
bool HostDriveFaults::Start(const std::vector<HostDriveFault>& faults, std::string& error) {
    std::vector<HostDriveFault> later;
    for (const HostDriveFault& f : faults) {
        if (f.afterMsec > 0) {
            later.push_back(f);
            continue;
        }
        if (!HostApplyDriveFault(f, error)) return false;
        if (f.kind != HostDriveFault::Kind::kFile) HostPrint("drive fault " + f.text);
    }
    if (later.empty()) return true;
    // The thread waits for one fault after another, so they must be in order of time: with 500
    // ahead of 200, the second would come 300 ms late. The stable sort keeps the given order among
    // equal times.
    std::stable_sort(later.begin(), later.end(),
                     [](const HostDriveFault& a, const HostDriveFault& b) { return a.afterMsec < b.afterMsec; });
    // One starting point for the whole list, so that time spent applying one fault does not push
    // back the next.
    const auto start = std::chrono::steady_clock::now();
    // The list moves into the thread because the local one ends with this call. The thread also
    // uses this object's members, so the object has to outlive it, which the destructor's Stop
    // ensures.
    later_ = std::thread([this, later = std::move(later), start] {
        for (const HostDriveFault& f : later) {
            std::unique_lock lk(m_);
            // Returns the value of stop_: true ends the thread with the remaining faults left out,
            // false means that the time has come. A spurious wake-up just goes on waiting.
            if (cv_.wait_until(lk, start + std::chrono::milliseconds(f.afterMsec), [this] { return stop_; })) return;
            // Released before the drive is called, so that Stop can set its flag meanwhile; its
            // join still waits for the fault in progress.
            lk.unlock();
            std::string why;
            // Start has returned by now, so a failure can only be printed, and the faults after it
            // still get their turn.
            if (!HostApplyDriveFault(f, why))
                HostError(why);
            else if (f.kind != HostDriveFault::Kind::kFile)
                HostPrint("drive fault " + f.text);
        }
    });
    return true;
}

void HostDriveFaults::Stop() {
    {
        // Set under the mutex, so that the change cannot fall between the thread's check of the
        // flag and its sleep and be missed.
        std::lock_guard lk(m_);
        stop_ = true;
    }
    cv_.notify_all();
    // The check lets Stop run twice, once by hand and once from the destructor, or without a
    // thread. The flag is not set back, so timed faults need an object that has not been stopped.
    if (later_.joinable()) later_.join();
}

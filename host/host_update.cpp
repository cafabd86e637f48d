/*
 * Prepares the identity and keys a firmware update relies on, and turns firmware state and update
 * events into text lines. HostInstallFirmware fills an empty flash from a folder;
 * HostSetFirmwareInfo and HostFirmwareLine each read the installed firmware back from the flash
 * rather than from that folder. The system information therefore has to be set after the
 * installation, or it would miss the new firmware. HostDescribeUpdateEvent stands apart and works
 * from the event's three values alone.
 */
#include "host_update.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

#include "core/update/update_app.h"
#include "flash/upe_control.h"
#include "sys/sys.h"
#include "sys/sys_keys_control.h"

namespace {

namespace fs = std::filesystem;

constexpr int kSysInfoDeviceName = 51;
constexpr int kSysInfoVersion = 2;
constexpr int kSysInfoDate = 4;

// Building a std::string from a null pointer is undefined, so a null field of a record is shown as
// a word instead.
std::string Text(const char* text) { return text ? text : "(null)"; }

}  // namespace

bool HostLoadUpdateKeys(const std::string& path, std::string& error) {
    std::string why;
    if (standin::keys::LoadKeysFile(path, why)) return true;
    error = "--update-keys " + path + ": " + why;
    return false;
}

bool HostInstallFirmware(const std::string& folder, std::string& error) {
    // This comes before the folder is looked at, so a wrong folder goes unreported when the flash
    // already holds a firmware.
    if (standin::upe::Installed().present) return true;
    std::ifstream in(fs::path(folder) / "firmware.txt");
    if (!in) {
        error = "--firmware " + folder + ": no firmware.txt";
        return false;
    }
    std::string device, version, date, line;
    while (std::getline(in, line)) {
        // Splits at the first blank, so a value may hold blanks itself: "version 1.2 beta" gives
        // the key "version" and the value "1.2 beta". Lines without a blank and unknown keys are
        // passed over, and of a repeated key the last line counts.
        const std::size_t blank = line.find(' ');
        if (blank == std::string::npos) continue;
        const std::string key = line.substr(0, blank), value = line.substr(blank + 1);
        if (key == "device") device = value;
        if (key == "version") version = value;
        if (key == "date") date = value;
    }
    std::vector<std::pair<std::string, std::vector<unsigned char>>> images;
    // With an error code the iterator does not throw on a folder it cannot open; the list stays
    // empty and is refused below.
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
        if (e.path().extension() != ".img") continue;
        std::ifstream image(e.path(), std::ios::binary);
        // The part is named by the file name without its extension: boot.img becomes "boot".
        images.emplace_back(e.path().stem().string(),
                            std::vector<unsigned char>(std::istreambuf_iterator<char>(image),
                                                       std::istreambuf_iterator<char>()));
    }
    // A directory is listed in no particular order; sorting by part name hands the images over in
    // the same order each time.
    std::sort(images.begin(), images.end());
    // All three identity lines and at least one image are required before the flash is touched.
    if (device.empty() || version.empty() || date.empty() || images.empty() ||
        !standin::upe::InstallFirmware(device, version, date, images)) {
        error = "--firmware " + folder + ": not a firmware the flash takes";
        return false;
    }
    return true;
}

void HostSetFirmwareInfo() {
    const standin::upe::Firmware f = standin::upe::Installed();
    // Without a firmware the three items are set to null, so that no earlier identity stays
    // behind.
    SysInfoSet(kSysInfoDeviceName, f.present ? f.device.c_str() : nullptr);
    SysInfoSet(kSysInfoVersion, f.present ? f.version.c_str() : nullptr);
    SysInfoSet(kSysInfoDate, f.present ? f.date.c_str() : nullptr);
}

std::string HostFirmwareLine() {
    const standin::upe::Firmware f = standin::upe::Installed();
    if (!f.present) return "firmware none";
    return "firmware version=" + f.version + " date=" + f.date + " device=" + f.device;
}

std::string HostDescribeUpdateEvent(uintptr_t kind, uintptr_t record, uintptr_t size) {
    std::ostringstream s;
    const void* r = reinterpret_cast<const void*>(record);
    switch (kind) {
        case UPDATE_EVENT_INFO:
            s << "kind=info";
            // The record is an address carried as an integer. It is read as this struct when it is
            // not null and the size matches exactly; otherwise the line ends after the kind.
            if (r && size == sizeof(UpdateAppInfo)) {
                const auto* i = static_cast<const UpdateAppInfo*>(r);
                s << " device=" << Text(i->deviceName) << " installed=" << Text(i->currentVersion)
                  << " date=" << Text(i->updateDate) << " version=" << Text(i->updateVersion)
                  << " source=" << i->sourceKind;
            }
            break;
        case UPDATE_EVENT_FLASH_PROGRESS:
        case UPDATE_EVENT_DOWNLOAD_PROGRESS:
            // Both progress events carry the same record, so the kind alone tells them apart.
            s << (kind == UPDATE_EVENT_FLASH_PROGRESS ? "kind=flash" : "kind=download");
            if (r && size == sizeof(UpdateAppProgress)) {
                const auto* p = static_cast<const UpdateAppProgress*>(r);
                s << " percent=" << p->percent << " seconds=" << p->secondsRemaining;
            }
            break;
        case UPDATE_EVENT_DISC_DONE:
            s << "kind=disc-done";
            break;
        case UPDATE_EVENT_RESULT:
            s << "kind=result";
            if (r && size == sizeof(UpdateAppResult)) {
                const auto* x = static_cast<const UpdateAppResult*>(r);
                s << " result=" << x->result << " detail=" << x->detail << " version=" << Text(x->version)
                  << " medium=" << x->mediumType;
            }
            break;
        case UPDATE_EVENT_COMPLETE:
            s << "kind=restart";
            break;
        default:
            // An unknown kind is printed as its number, and its record is not read.
            s << "kind=" << kind;
            break;
    }
    return s.str();
}

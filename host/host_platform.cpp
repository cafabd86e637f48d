#include "host_platform.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "drive/drive_control.h"
#include "ntfy/ntfy.h"
#include "power/power_control.h"
#include "sys/standin_fonts.h"
#include "sys/sys.h"

namespace fs = std::filesystem;

namespace {
// The persistent-storage root that Initialize looks for.
constexpr const char* kPersistentRoot = "/mnt/pstor/ps";
constexpr int kSysInfoPstorDevice = 27;
constexpr int kSysInfoPstorMount = 28;
constexpr int kSysInfoPstorFsType = 29;

const char* DriveError(int code) {
    switch (code) {
        case DRIVE_ERR_NOT_FOUND:
            return "the path does not exist";
        case DRIVE_ERR_NOT_A_DISC:
            return "no UDF or ISO 9660 file system on it";
        case DRIVE_ERR_TRUNCATED:
            return "the image is shorter than its file system says";
        case DRIVE_ERR_BAD_CUE:
            return "the CUE sheet cannot be understood";
        case DRIVE_ERR_MISSING_BIN:
            return "a file the CUE sheet names is missing or too short";
        case DRIVE_ERR_MOUNT:
            return "the disc mount point cannot be prepared (is it empty?)";
        default:
            return "the drive refused it";
    }
}
}  // namespace

HostPlatform::~HostPlatform() { Release(); }

bool HostPlatform::Prepare(const std::string& root, std::string& error) {
    if (root.empty()) {
        char tmpl[] = "/tmp/metanav-host-XXXXXX";
        if (!mkdtemp(tmpl)) {
            error = std::string("cannot make a temporary folder: ") + std::strerror(errno);
            return false;
        }
        root_ = tmpl;
        ownRoot_ = true;
    } else {
        std::error_code ec;
        root_ = fs::absolute(root, ec).string();
        if (ec) root_ = root;
    }
    SysSetRootDir(root_.c_str());
    std::error_code ec;
    fs::create_directories(SysMappedPath(kPersistentRoot), ec);
    if (ec) {
        error = "cannot make " + SysMappedPath(kPersistentRoot) + ": " + ec.message();
        return false;
    }
    // The box's mount points of the disc and of the BD virtual package: the
    // navigator binds folders onto the one and the package is mounted on the
    // other, and a mount needs its folder. Left as they are when present.
    for (const char* mountPoint : {"/mnt/cdrom", "/mnt/bdd"}) {
        std::error_code ignored;
        fs::create_directories(SysMappedPath(mountPoint), ignored);
    }
    // The subtitle fonts the player opens by name, as Debian's fonts.
    if (!standin::fonts::LinkBoxFonts(error)) return false;
    // Device, mount point and file system of the persistent storage, as the
    // box's system information gives them to the BD-Live storage set-up.
    SysInfoSet(kSysInfoPstorDevice, "/dev/pstor");
    SysInfoSet(kSysInfoPstorMount, "/mnt/pstor");
    SysInfoSet(kSysInfoPstorFsType, "ext4");
    if (standin::powerdev::Install() != 0) {
        error = "cannot make the power device below " + root_;
        return false;
    }
    powerInstalled_ = true;
    return true;
}

bool HostPlatform::InsertDisc(const std::string& path, std::string& error) {
    std::error_code ec;
    const std::string full = fs::absolute(path, ec).string();
    // The disc lies in the drive while the box comes on, and a drive spins
    // it up long before the engine's first look (a box boots for seconds):
    // no spin-up is left to wait out. Tray closes later still spin up.
    DRIVE_DISC_OPTIONS options{};
    options.spunUp = 1;
    const int rc = DriveInsertDiscWith(ec ? path.c_str() : full.c_str(), &options);
    if (rc != DRIVE_OK) {
        error = "cannot insert the disc '" + path + "': " + DriveError(rc);
        return false;
    }
    disc_ = true;
    return true;
}

bool HostPlatform::MountUsb(const std::string& folder, std::string& error) {
    std::error_code ec;
    const fs::path target = fs::absolute(folder, ec);
    const fs::path link = SysMappedPath(kUsbMountPath);
    fs::create_directories(link.parent_path(), ec);
    // A link an earlier run left behind (with the same --root) is replaced; anything else is not touched.
    std::error_code none;
    if (!ec && fs::is_symlink(fs::symlink_status(link, none))) fs::remove(link, ec);
    if (!ec) fs::create_directory_symlink(target, link, ec);
    if (ec) {
        error = "cannot mount '" + folder + "' at " + link.string() + ": " + ec.message();
        return false;
    }
    usbLink_ = link.string();
    if (NtfyPostMount(kUsbDevice, kUsbMountPath) != NTFY_OK) {
        error = "cannot post the mount notice";
        return false;
    }
    return true;
}

void HostPlatform::Release() {
    if (disc_) (void)DriveEject();
    disc_ = false;
    std::error_code ec;
    if (!usbLink_.empty()) fs::remove(usbLink_, ec);  // the link only, never what it points to
    usbLink_.clear();
    if (powerInstalled_) standin::powerdev::Uninstall();
    powerInstalled_ = false;
    if (ownRoot_ && !root_.empty()) fs::remove_all(root_, ec);  // links inside are removed, not followed
    ownRoot_ = false;
    for (int item : {kSysInfoPstorDevice, kSysInfoPstorMount, kSysInfoPstorFsType}) SysInfoSet(item, nullptr);
    if (!root_.empty()) SysSetRootDir("");
    root_.clear();
}

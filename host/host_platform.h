// The stand-in platform as a set-top box has it: the root folder of the
// player's fixed paths, the power device, the virtual drive and the host's
// notification queue.
#pragma once

#include <string>

#include "util/types.h"

class HostPlatform {
public:
    HostPlatform() = default;
    ~HostPlatform();
    HostPlatform(const HostPlatform&) = delete;
    HostPlatform& operator=(const HostPlatform&) = delete;

    // Sets up the root (a temporary folder when `root` is empty) with the
    // persistent-storage root and the power device. False with `error` set.
    bool Prepare(const std::string& root, std::string& error);
    // Puts a disc (image, CUE sheet or tree) into the virtual drive, as a disc
    // that was in it when the box came on: spun up, readable at once.
    bool InsertDisc(const std::string& path, std::string& error);
    // Makes the folder visible at the USB port a mount path and posts the
    // mount notice; the medium is then USB port a.
    bool MountUsb(const std::string& folder, std::string& error);
    // Takes the disc out, unmounts the folder and removes what Prepare made.
    void Release();

    const std::string& root() const { return root_; }
    static constexpr const char* kUsbMountPath = "/mnt/removable/usba";
    static constexpr const char* kUsbDevice = "/dev/sda1";

private:
    std::string root_;
    bool ownRoot_ = false;
    bool powerInstalled_ = false;
    bool disc_ = false;
    std::string usbLink_;  // the link made for the USB folder
};

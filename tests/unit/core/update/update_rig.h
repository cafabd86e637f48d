// The update navigator's world for one test: a root of its own with the
// update fixtures laid out as media, the key database holding the fixture's
// keys, the factory firmware in the stand-in flash, the player's identity in
// the system information, and the status events as lines:
//   "2"                     the task runs
//   "3 1"                   the navigator ended without a completed update
//   "65/1 DEV CUR DATE VER KIND"   the update's identity
//   "65/2 P S", "65/3 P S"  flash and download progress (percent, seconds)
//   "65/4", "65/6"
//   "65/5 RESULT DETAIL VERSION MEDIUM"
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "core/update/update_app_internal.h"
#include "fixtures/update_files.h"
#include "flash/upe_control.h"
#include "oracles/outside_programs.h"
#include "runtime/temp_root.h"
#include "runtime/wait_until.h"
#include "sys/sys.h"
#include "sys/sys_keys_control.h"
#include "usrapi/usrapi.h"

namespace update_test {

namespace fs = std::filesystem;

using update_files::kDevice;
using update_files::kFactoryDate;
using update_files::kFactoryVersion;
inline constexpr const char* kUpdateVersion = update_files::kVersion;
inline constexpr const char* kUpdateDate = update_files::kDate;
inline constexpr const char* kUsbPath = "/mnt/removable/usba";
inline constexpr const char* kStoragePath = "/mnt/pstor";

// A file's text without its line end.
inline std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    std::string text;
    std::getline(in, text);
    return text;
}

// A key of the fixtures' keys file in hex, as openssl takes it.
inline std::string KeyHex(const std::string& name) {
    std::string hex;
    char digits[3];
    for (const unsigned char b : update_files::Key(name)) {
        std::snprintf(digits, sizeof digits, "%02x", b);
        hex += digits;
    }
    return hex;
}

inline ZEBU_MEDIUM_INFO Medium(u32 type, const char* path) {
    ZEBU_MEDIUM_INFO m{};
    m.type = type;
    if (path) std::snprintf(m.path, sizeof m.path, "%s", path);
    return m;
}

class UpdateRig {
public:
    UpdateRig() : root_("update") {
        EXPECT_TRUE(fs::exists(update_files::Path("keys.txt")))
            << "the update fixtures are missing: " << update_files::Path("");
        std::string error;
        EXPECT_TRUE(update_files::LoadKeys(error)) << error;
        standin::upe::Reset();
        EXPECT_TRUE(update_files::InstallFactory());
        SysInfoSet(51, kDevice);
        SysInfoSet(2, kFactoryVersion);
        SysInfoSet(4, kFactoryDate);
        fs::create_directories(Path(kStoragePath));
        EXPECT_EQ(UsrInitialize(), 0);
        EXPECT_EQ(UsrRegisterCallback(&UpdateRig::OnEvent, this), 0);
    }
    ~UpdateRig() {
        (void)UsrRemoveCallback(&UpdateRig::OnEvent);
        (void)UsrUninitialize();
        SysInfoSet(51, nullptr);
        SysInfoSet(2, nullptr);
        SysInfoSet(4, nullptr);
        standin::upe::Reset();
    }
    UpdateRig(const UpdateRig&) = delete;
    UpdateRig& operator=(const UpdateRig&) = delete;

    // A player path below the root.
    std::string Path(const std::string& player) const { return root_.root() + player; }

    // Copies a fixture folder (or file) to a player path.
    void Lay(const std::string& fixture, const std::string& player) {
        fs::create_directories(fs::path(Path(player)).parent_path());
        std::error_code e;
        fs::copy(update_files::Path(fixture), Path(player),
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing, e);
        EXPECT_FALSE(e) << fixture << ": " << e.message();
    }

    // The navigator's handle for an update medium; null when none was made.
    void* Make(ZEBU_MEDIUM_INFO medium, const char* url = nullptr, int rollback = 0, int ignoreDevice = 0) {
        void* handle = nullptr;
        EXPECT_EQ(UpdateAppInitialize(nullptr, &handle, medium, url, Medium(MEDIUM_INTERNAL, kStoragePath),
                                      rollback, ignoreDevice),
                  0);
        return handle;
    }

    std::vector<std::string> Events() const {
        std::lock_guard<std::mutex> hold(m_);
        return events_;
    }
    // The events without the progress ones.
    std::vector<std::string> Course() const {
        std::vector<std::string> out;
        for (const std::string& e : Events())
            if (e.rfind("65/2 ", 0) != 0 && e.rfind("65/3 ", 0) != 0) out.push_back(e);
        return out;
    }
    bool Saw(const std::string& event) const {
        for (const std::string& e : Events())
            if (e == event) return true;
        return false;
    }
    // Waits for the event (on the OS clock).
    bool WaitFor(const std::string& event, u32 msec = 60000) const {
        return WaitUntil([&] { return Saw(event); }, msec);
    }
    void ClearEvents() {
        std::lock_guard<std::mutex> hold(m_);
        events_.clear();
    }

    static std::string InfoLine(u32 kind) {
        return std::string("65/1 ") + kDevice + " " + kFactoryVersion + " " + kUpdateDate + " " +
               kUpdateVersion + " " + std::to_string(kind);
    }
    static std::string ResultLine(u32 result, int detail, const char* version, u32 medium) {
        std::ostringstream s;
        s << "65/5 " << result << " " << detail << " " << version << " " << medium;
        return s.str();
    }

    // The flash as a fresh start finds it: whole, and naming the version.
    static std::string BootVersion() {
        const standin::upe::Boot boot = standin::upe::Reboot();
        if (!boot.whole) return "not whole";
        return boot.firmware.version;
    }

private:
    static i32 OnEvent(ZEBU_STATUS_EVENT* event, void* context) {
        auto* self = static_cast<UpdateRig*>(context);
        std::ostringstream s;
        s << event->type;
        if (event->type == USR_EVENT_STOPPED) s << " " << event->p1;
        if (event->type == USR_EVENT_UPDATE_STATUS) {
            s.str("");
            s << "65/" << event->p1;
            if (event->p1 == UPDATE_EVENT_INFO && event->p3 == sizeof(UpdateAppInfo)) {
                const auto* i = reinterpret_cast<const UpdateAppInfo*>(event->p2);
                s << " " << i->deviceName << " " << i->currentVersion << " " << i->updateDate << " "
                  << i->updateVersion << " " << i->sourceKind;
            } else if ((event->p1 == UPDATE_EVENT_FLASH_PROGRESS ||
                        event->p1 == UPDATE_EVENT_DOWNLOAD_PROGRESS) &&
                       event->p3 == sizeof(UpdateAppProgress)) {
                const auto* p = reinterpret_cast<const UpdateAppProgress*>(event->p2);
                s << " " << p->percent << " " << p->secondsRemaining;
            } else if (event->p1 == UPDATE_EVENT_RESULT && event->p3 == sizeof(UpdateAppResult)) {
                const auto* r = reinterpret_cast<const UpdateAppResult*>(event->p2);
                s << " " << r->result << " " << r->detail << " " << r->version << " " << r->mediumType;
            } else if (event->p3 != 0) {
                s << " size " << event->p3;
            }
        }
        std::lock_guard<std::mutex> hold(self->m_);
        self->events_.push_back(s.str());
        return 0;
    }

    TempRoot root_;
    mutable std::mutex m_;
    std::vector<std::string> events_;
};

}  // namespace update_test

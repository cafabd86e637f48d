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
#include "flash/upe_control.h"
#include "oracles/outside_programs.h"
#include "runtime/temp_root.h"
#include "runtime/wait_until.h"
#include "sys/sys.h"
#include "sys/sys_keys_control.h"
#include "usrapi/usrapi.h"

namespace update_test {

namespace fs = std::filesystem;

inline constexpr const char* kDevice = "MNV-BDP1";
inline constexpr const char* kFactoryVersion = "1.00.0";
inline constexpr const char* kFactoryDate = "2025-06-01";
inline constexpr const char* kUpdateVersion = "2.00.0";
inline constexpr const char* kUpdateDate = "2026-01-01";
inline constexpr const char* kUsbPath = "/mnt/removable/usba";
inline constexpr const char* kStoragePath = "/mnt/pstor";
inline constexpr const char* kImages[] = {"boot.img", "kernel.img", "rootfs.img"};

inline std::string Fixture(const std::string& relative) {
    return std::string(METANAV_FIXTURES_DIR) + "/update/" + relative;
}

inline std::vector<unsigned char> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A file's text without its line end.
inline std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    std::string text;
    std::getline(in, text);
    return text;
}

// The hex value of a key of the fixture's keys file.
inline std::string KeyHex(const std::string& name) {
    std::ifstream in(Fixture("keys.txt"));
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string key, value;
        if (words >> key >> value && key == name) return value;
    }
    return "";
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
        EXPECT_TRUE(fs::exists(Fixture("keys.txt"))) << "the update fixtures are missing: " << Fixture("");
        std::string error;
        EXPECT_TRUE(standin::keys::LoadKeysFile(Fixture("keys.txt"), error)) << error;
        standin::upe::Reset();
        std::vector<std::pair<std::string, std::vector<unsigned char>>> images;
        for (const char* name : kImages) {
            std::string partition(name);
            partition.resize(partition.size() - 4);
            images.emplace_back(partition, ReadBytes(Fixture(std::string("factory/") + name)));
        }
        EXPECT_TRUE(standin::upe::InstallFirmware(kDevice, kFactoryVersion, kFactoryDate, images));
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
        fs::copy(Fixture(fixture), Path(player),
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

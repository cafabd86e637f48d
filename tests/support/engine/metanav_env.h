// A whole engine object for tests: a platform root of its own (a fresh
// folder, with the persistent-storage root and the power device in it), the
// stand-ins reset, the status-event registry up with a recording callback,
// then cMetaNav constructed and initialised the way the host does it; and the
// reverse on the way down, with a check that nothing of the OS layer is left.
//
//   MetaNavEnv env;                         // root and stand-ins, no engine
//   ASSERT_EQ(env.Up(), 0u);                // construct + Initialize
//   ASSERT_TRUE(env.PowerUp());             // the boot cycle to full power
//   env.engine()->CommandHandler(ZEBU_COMMAND_MUTE, 0);
//   EXPECT_TRUE(env.WaitForEvent(USR_EVENT_MUTE));
//   env.Down();                             // or let the destructor do it
//   env.ExpectNothingLeft();
//
// or derive from MetaNavTest, whose SetUp brings the engine up (override
// Options() for others) and whose TearDown takes it down and runs the check.
//
// Drive: DriveReset() at construction; tests insert discs with
// DriveInsertDisc (drive/drive_control.h) before or after PowerUp.
// The persistent storage is reported as "pstor0" on "/mnt/pstor", "yaffs2"
// (system information 27 to 29); the BD virtual file system and the power
// device are their stand-ins (vfs/vfs_control.h, power/power_control.h).
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "core/metanav/engine/metanav.h"
#include "drive/drive_control.h"
#include "os/os.h"
#include "recorders/os_leak_check.h"
#include "rigs/pe_config_env.h"
#include "power/power_control.h"
#include "sys/sys.h"
#include "runtime/temp_root.h"
#include "usrapi/usrapi.h"
#include "util/env.h"
#include "vfs/vfs_control.h"
#include "runtime/wait_until.h"

class MetaNavEnv {
public:
    // The host's system-information items of the persistent storage.
    static constexpr int kInfoStorageDevice = 27;
    static constexpr int kInfoStorageMount = 28;
    static constexpr int kInfoStorageType = 29;

    struct Options {
        bool pstorRoot = true;    // create "/mnt/pstor/ps"
        bool psnvRoot = false;    // create "/mnt/psnv/ps"
        bool powerDevice = true;  // create "/dev/power"
        bool packageMount = true; // create "/mnt/bdd", the mount point of the BD virtual package
        // Environment variables set before construction, unset at Down.
        std::vector<std::pair<std::string, std::string>> env = {};
        u32 initParam = 0;
        bool initialize = true;  // false: construct only
    };

    // The variables the engine object reads at construction and power-up.
    static const std::vector<const char*>& EngineSwitchNames() {
        static const std::vector<const char*> names = {"FORCE_BOOTUP_TO_FULLPOWER",
                                                       "FORCE_BOOTUP_TO_FULLPOWER_NO_STANDBY"};
        return names;
    }

    MetaNavEnv() {
        PeConfigEnv::ResetSwitches();
        for (const char* name : EngineSwitchNames()) (void)EnvUnset(name);
        platformReset_ = standin::decode::ResetForTests();
        standin::hdmi::ResetTv();
        standin::cec::ResetBus();
        standin::audio::ResetControls();
        standin::power::ResetControls();
        standin::bmem::ResetControls();
        standin::vfs::Reset();
        standin::powerdev::Reset();
        DriveReset();
        // Where the persistent storage lives, as the host reports it.
        SysInfoSet(kInfoStorageDevice, "pstor0");
        SysInfoSet(kInfoStorageMount, "/mnt/pstor");
        SysInfoSet(kInfoStorageType, "yaffs2");
        leaks_ = OsLeakCheck{};
    }
    ~MetaNavEnv() {
        Down();
        standin::powerdev::Uninstall();
        standin::powerdev::Reset();
        standin::vfs::Reset();
        DriveReset();
        PeConfigEnv::ResetSwitches();
        for (int item : {kInfoStorageDevice, kInfoStorageMount, kInfoStorageType}) SysInfoSet(item, nullptr);
    }
    MetaNavEnv(const MetaNavEnv&) = delete;
    MetaNavEnv& operator=(const MetaNavEnv&) = delete;

    // Constructs the engine and (unless told not to) initialises it; the
    // result of Initialize (0 success, 1 failure), or 2 when the environment
    // could not be prepared. The object stays after a failed Initialize, as
    // it does for the host, until Down.
    u32 Up() { return Up(Options{}); }
    u32 Up(const Options& options) {
        if (!platformReset_ || !root_.made() || engine_) return 2;
        if (options.pstorRoot && !MakeDirs("/mnt/pstor/ps")) return 2;
        if (options.psnvRoot && !MakeDirs("/mnt/psnv/ps")) return 2;
        if (options.packageMount && !MakeDirs("/mnt/bdd")) return 2;
        if (options.powerDevice && standin::powerdev::Install() != 0) return 2;
        for (const auto& [name, value] : options.env) {
            if (EnvSet(name.c_str(), value.c_str()) != 0) return 2;
            setVars_.push_back(name);
        }
        if (UsrInitialize() != 0) return 2;
        if (UsrRegisterCallback(&MetaNavEnv::OnEvent, this) != 0) return 2;
        engine_ = new cMetaNav();
        if (!options.initialize) return 0;
        return engine_->Initialize(tag_METANAV_INIT_STRUCT{options.initParam});
    }

    // Deletes the engine (a standby in progress is woken first), then the
    // registry; the variables of Up are unset.
    void Down() {
        if (engine_) {
            if (standin::powerdev::StandbyWaiting()) standin::powerdev::Wake(POWER_EVENT_TIMER);
            delete engine_;
            engine_ = nullptr;
        }
        (void)UsrUninitialize();
        for (const auto& name : setVars_) (void)EnvUnset(name.c_str());
        setVars_.clear();
    }

    cMetaNav* engine() const { return engine_; }
    // Hands the engine over to the caller (who deletes it, e.g. on a task of
    // its own); Down then only takes the registry down.
    cMetaNav* Release() {
        cMetaNav* e = engine_;
        engine_ = nullptr;
        return e;
    }
    const std::string& root() const { return root_.root(); }
    // A player path below this environment's root.
    std::string Path(const std::string& playerPath) const { return root_.host(playerPath); }

    // The usual cycle from boot to full power (state 1): BootupToFullPower(1),
    // power toggle (to 2), dark (to 3), standby (the forced timer wake makes
    // it return at once; to 4), power toggle (to 1, status event 26). From
    // state 4 (FORCE_BOOTUP_TO_FULLPOWER_NO_STANDBY) only the last toggle.
    // The events are cleared afterwards. True when state 1 was reached.
    [[nodiscard]] bool PowerUp(u32 msec = 60000) {
        if (!engine_) return false;
        if (engine_->m_PowerState.load() == 0) {
            (void)engine_->BootupToFullPower(1);
            if (engine_->CommandHandler(ZEBU_COMMAND_POWER_TOGGLE, 0) != 0) return false;
            if (!WaitUntil([&] { return engine_->m_PowerState.load() == 2; }, msec)) return false;
            standin::powerdev::Wake(POWER_EVENT_TIMER);
            if (engine_->CommandHandler(ZEBU_COMMAND_DARK, 0) != 0) return false;
            if (engine_->CommandHandler(ZEBU_COMMAND_STANDBY, 0) != 0) return false;
        }
        if (engine_->m_PowerState.load() != 4) return false;
        ClearEvents();
        if (engine_->CommandHandler(ZEBU_COMMAND_POWER_TOGGLE, 0) != 0) return false;
        const bool up = WaitForEvent(USR_EVENT_POWERED_UP, msec) && engine_->m_PowerState.load() == 1;
        ClearEvents();
        return up;
    }

    // ---- status events ----
    std::vector<ZEBU_STATUS_EVENT> Events() const {
        std::lock_guard lock(m_);
        return events_;
    }
    // Only the types, in order.
    std::vector<u32> EventTypes() const {
        std::lock_guard lock(m_);
        std::vector<u32> types;
        for (const auto& e : events_) types.push_back(e.type);
        return types;
    }
    size_t CountEvents(u32 type) const {
        std::lock_guard lock(m_);
        size_t n = 0;
        for (const auto& e : events_) n += e.type == type;
        return n;
    }
    void ClearEvents() {
        std::lock_guard lock(m_);
        events_.clear();
    }
    bool WaitForEvent(u32 type, u32 msec = 5000) const {
        return WaitUntil([&] { return CountEvents(type) > 0; }, msec);
    }

    // After Down(): nothing of the OS layer made since construction is left.
    void ExpectNothingLeft() const { leaks_.expectNothingLeft(); }

private:
    static i32 OnEvent(ZEBU_STATUS_EVENT* event, void* context) {
        auto* self = static_cast<MetaNavEnv*>(context);
        std::lock_guard lock(self->m_);
        self->events_.push_back(*event);
        return 0;
    }
    bool MakeDirs(const std::string& playerPath) const {
        std::string path;
        size_t at = 1;
        while (at <= playerPath.size()) {
            size_t next = playerPath.find('/', at);
            if (next == std::string::npos) next = playerPath.size();
            path = root_.host(playerPath.substr(0, next));
            if (mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) return false;
            at = next + 1;
        }
        return true;
    }

    TempRoot root_{"core"};  // first: the root outlives everything below it
    bool platformReset_ = false;
    cMetaNav* engine_ = nullptr;
    std::vector<std::string> setVars_;
    mutable std::mutex m_;
    std::vector<ZEBU_STATUS_EVENT> events_;
    OsLeakCheck leaks_;
};

// A test whose engine is up from SetUp to TearDown.
class MetaNavTest : public ::testing::Test {
protected:
    virtual MetaNavEnv::Options Options() { return {}; }
    void SetUp() override { ASSERT_EQ(env_.Up(Options()), 0u); }
    void TearDown() override {
        env_.Down();
        env_.ExpectNothingLeft();
    }
    cMetaNav* engine() const { return env_.engine(); }

    MetaNavEnv env_;
};

// The navigator's start-up on a fixture disc: the disc of dvd_nav_disc.h with
// the status events recorded, the registers at their defaults and the
// navigator idle, so that init_nav reads the directory itself.
#pragma once

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/dvd/app/dvd_app.h"
#include "core/dvd/vm/dvd_regs.h"
#include "core/dvd/startup/nav_resume_file.h"
#include "core/dvd/startup/nav_startup.h"
#include "core/dvd/task/nav_task.h"
#include "core/dvd/pgc/pgc_play.h"
#include "fixtures/dvd_nav_disc.h"
#include "recorders/log_capture.h"
#include "os/os.h"
#include "usrapi/usrapi.h"

namespace startup_test {

using dvdnav_test::Fixture;

struct Event {
    u32 type;
    uintptr_t p1;
    uintptr_t p2;
    bool operator==(const Event&) const = default;
};

// Interposed fsync of the test binary: fails while set.
extern bool fail_fsync;

class StartupTest : public dvdnav_test::DvdNavDiscTest {
protected:
    void SetUp() override {
        ASSERT_EQ(UsrInitialize(), 0);
        ASSERT_EQ(UsrRegisterCallback(&StartupTest::OnEvent, this), 0);
        if (nvpck_sem == 0) nvpck_sem = OS_SemBCreate(0, 1);
        nav_state = NAV_STATE_IDLE;
        disc_type = 4;
        sprm_init();
        gprm_init();
        resume_location = {};
        fail_fsync = false;
    }
    void TearDown() override {
        (void)UsrRemoveCallback(&StartupTest::OnEvent);
        (void)UsrUninitialize();
        fail_fsync = false;
        DriveClearFaults();
    }
    static i32 OnEvent(ZEBU_STATUS_EVENT* e, void* self) {
        static_cast<StartupTest*>(self)->events.push_back({e->type, e->p1, e->p2});
        return 0;
    }
    u8 start(const std::string& image) {
        EXPECT_EQ(DriveInsertDisc(image.c_str()), DRIVE_OK) << image;
        return init_nav();
    }
    std::string folder() const { return disc.temp().host("/mnt/pstor/DVD/"); }
    // A copy of `image` beside the root, with every `from` replaced by `to`.
    std::string patched(const std::string& image, const std::string& from, const std::string& to) {
        std::vector<unsigned char> bytes = TempRoot::Read(image);
        for (auto it = bytes.begin();
             (it = std::search(it, bytes.end(), from.begin(), from.end())) != bytes.end(); it += from.size())
            std::copy(to.begin(), to.end(), it);
        const std::string path = disc.temp().dir() + "/patched.iso";
        TempRoot::Write(path, bytes);
        return path;
    }

    std::vector<Event> events;
};

inline tagNAV_DVD_LOCATION SampleRecord() {
    tagNAV_DVD_LOCATION r{};
    r.vts_start = 0x01020304;
    r.nv_pck_lbn = 0x0A0B0C0D;
    r.cell = 3;
    r.domain = DOMAIN_TITLE;
    r.vtsn = 2;
    r.resumable = 1;
    for (u16 i = 0; i < 7; ++i) r.sprm[i] = static_cast<u16>(0x1100 + i);
    for (u16 i = 0; i < 16; ++i) r.gprm[i] = static_cast<u16>(0xA000 + i);
    r.angle = 0x00000002;
    return r;
}

}  // namespace startup_test

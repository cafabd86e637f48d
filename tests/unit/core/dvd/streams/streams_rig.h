// The stream selection and decoder set-up on tables a test writes: the title
// set's streams, the loaded PGC's control words and the registers, with the
// engine's calls recorded (nav_engine_calls.h) and the status events kept.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "core/dvd/ifo/dvd_pgci.h"
#include "core/dvd/vm/dvd_regs.h"
#include "core/dvd/streams/dvd_stream.h"
#include "core/dvd/ifo/dvd_vtsi.h"
#include "core/dvd/streams/hw_init.h"
#include "core/dvd/task/nav_task.h"
#include "core/dvd/pgc/pgc_play.h"
#include "rigs/dvd_nav_state.h"
#include "recorders/log_capture.h"
#include "doubles/nav_engine_calls.h"
#include "usrapi/usrapi.h"

namespace streams_test {

constexpr u16 Lang(const char* two) {
    return two[0] ? static_cast<u16>(static_cast<u8>(two[0]) << 8 | static_cast<u8>(two[1])) : 0;
}
inline std::string LangName(u16 code) {
    return code ? std::string{static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)} : "--";
}

// One stream of the title set; `absent` leaves its control word unavailable.
struct Audio {
    const char* lang = "";
    u8 coding = 0;  // bits 7-5 of the first attribute byte
    u8 ext = 0;
    bool absent = false;
    u8 number = 0;  // the control word's decoding number
    u8 second = 0;  // second attribute byte
};
struct Subpicture {
    const char* lang = "";
    u8 ext = 0;
    bool absent = false;
    u8 numbers[4] = {0, 0, 0, 0};  // the control word's decoder numbers for 4:3, wide, letterbox, pan-scan
    u8 attr = 0;
    u16 rawLang = 0;  // a code that is not two letters (0xFFFF), used instead of lang
};

inline void SetAudio(const std::vector<Audio>& streams) {
    vtsi_mat.vts_audio_count[1] = static_cast<u8>(streams.size());
    for (u32 i = 0; i < streams.size(); ++i) {
        const Audio& a = streams[i];
        vtsi_mat.vts_audio_attr[i] = {{static_cast<u8>(a.coding << 5), a.second}, Lang(a.lang), a.ext, 0};
        pgc_gi.audio_control[i][0] = static_cast<u8>((a.absent ? 0 : 0x80) | a.number);
    }
}
inline void SetSubpictures(const std::vector<Subpicture>& streams) {
    vtsi_mat.vts_subp_count[1] = static_cast<u8>(streams.size());
    for (u32 i = 0; i < streams.size(); ++i) {
        const Subpicture& s = streams[i];
        vtsi_mat.vts_subp_attr[i] = {s.attr, s.rawLang ? s.rawLang : Lang(s.lang), s.ext};
        for (u32 k = 0; k < 4; ++k) pgc_gi.subp_control[i][k] = s.numbers[k];
        if (!s.absent) pgc_gi.subp_control[i][0] |= 0x80;
    }
}

struct Event {
    u32 type;
    uintptr_t p1;
    bool operator==(const Event&) const = default;
};

// The navigator as a VOB of a title leaves it, with no streams.
class StreamsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(UsrInitialize(), 0);
        ASSERT_EQ(UsrRegisterCallback(Keep, this), 0);
        reset();
    }
    void TearDown() override {
        navcalls::PassThrough();
        UsrRemoveCallback(Keep);
        UsrUninitialize();
        dvdstate::ResetNavigatorState();
    }

    // Every case of a table starts from here.
    void reset() {
        dvdstate::ResetNavigatorWithoutDisc();
        resetRegisters();
    }
    // The registers, the decoder state and the records, on the tables as they are.
    void resetRegisters() {
        for (auto& r : sprm) r = 0;
        sprm[1] = 15;
        sprm[2] = 62;
        dvd_system_params = {};
        dvd_system_params.audio_lang = kLangNone;
        dvd_system_params.subpicture_lang = kLangNone;
        dvd_system_params.menu_lang = kLangNone;
        pgc_domain = DOMAIN_TITLE;
        nav_state = NAV_STATE_PLAY;
        dvdstate::ResetDecoderModes();
        zoom_on = 0;
        navcalls::Record();
        log_.clear();
        std::lock_guard lock(m_);
        events_.clear();
    }

    std::vector<Event> events() {
        std::lock_guard lock(m_);
        return events_;
    }
    void clearAll() {
        navcalls::Clear();
        std::lock_guard lock(m_);
        events_.clear();
    }
    // The calls without the state reads that come between them.
    static std::vector<std::string> Actions() {
        std::vector<std::string> out = navcalls::Names();
        std::erase_if(out, [](const std::string& n) {
            return n == "PEiConfigureGetSubPicState" || n == "PEiStreamCtrlGetState";
        });
        return out;
    }
    static std::vector<std::vector<u64>> Args(const std::string& name) {
        std::vector<std::vector<u64>> out;
        for (const navcalls::Call& c : navcalls::Named(name)) out.push_back(c.args);
        return out;
    }
    std::vector<Event> prohibited() {
        std::vector<Event> out;
        for (const Event& e : events())
            if (e.type == USR_EVENT_PROHIBITED) out.push_back(e);
        return out;
    }

    LogCapture log_;

private:
    static i32 Keep(ZEBU_STATUS_EVENT* e, void* self) {
        auto* t = static_cast<StreamsTest*>(self);
        std::lock_guard lock(t->m_);
        t->events_.push_back({e->type, e->p1});
        return 0;
    }
    std::mutex m_;
    std::vector<Event> events_;
};

}  // namespace streams_test

// A Video CD or Super Video CD played by the whole engine as the host plays
// it: the engine up at full power, a fixture disc inserted and detected,
// navigation started through the engine, host commands, the host's getters,
// the status events in order and the reader's play requests (play_log.cpp).
// vcd-info's and cd-info's readings of the same image give the lists, links
// and sectors the scenarios expect.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/metanav/engine/metanav.h"
#include "core/vcd/app/vcd_app.h"
#include "core/vcd/pbc/pbc.h"
#include "drive/drive_control.h"
#include "engine/engine_scenario.h"
#include "oracles/cd_info_oracle.h"
#include "oracles/outside_programs.h"
#include "runtime/wait_until.h"
#include "util/timing_profiling.h"

namespace vcdscen {

using scenario::Event;
using scenario::Fixture;

// One DRPlay of the Video CD navigator as the reader received it.
struct Play {
    u32 mode = 0;  // 1: after the range in progress
    u32 start = 0, end = 0;
    u32 sectorKind = 0;
    i32 speed = 0;
    u32 trick = 0;
    bool operator==(const Play&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const Play& p) {
    return os << "{mode " << p.mode << ", " << p.start << ".." << p.end << ", kind " << p.sectorKind
              << ", speed " << p.speed << (p.trick ? ", trick" : "") << "}";
}
std::vector<Play> Plays();
void ClearPlays();

// ---- vcd-info -B as the oracle of the disc's lists ----

// A play item as vcd-info names it: SEQUENCE[n] is track n + 2, SEGMENT[n]
// segment play item n + 1; its number as the PSD holds it.
struct Item {
    std::string kind;  // "SEQUENCE", "SEGMENT", "ENTRY"
    u32 index = 0;
    u32 number = 0;
};
struct Lid {
    std::string type;                                  // "selection", "play", "end"
    std::optional<u32> prev, next, ret, def, timeout;  // list IDs; none when disabled
    std::vector<u32> ofs;                              // the selections' list IDs
    std::vector<Item> items;                           // a play list's items, a selection list's one
    u32 bsn = 0;
};
struct VcdInfo {
    std::map<u32, Lid> lids;
    std::map<u32, u32> trackLsn;  // CD track number -> LSN
    u32 leadOut = 0;
    std::vector<u32> segmentLsn;
    std::vector<bool> segmentContinues;  // continues the segment before it
    std::string infoId;                  // INFO's ID, e.g. "VIDEO_CD", "SUPERVCD", "HQ-VCD  "
};

inline std::optional<u32> LidOf(const std::string& text) {
    u32 lid = 0;
    if (std::sscanf(text.c_str(), " LID[%u]", &lid) == 1) return lid;
    return std::nullopt;
}
// The field after `key` up to the next '|' or the line's end.
inline std::string FieldAfter(const std::string& line, const std::string& key) {
    const size_t at = line.find(key);
    if (at == std::string::npos) return "";
    const size_t from = at + key.size();
    const size_t bar = line.find('|', from);
    return line.substr(from, bar == std::string::npos ? std::string::npos : bar - from);
}
inline Item ItemOf(const std::string& text) {
    Item item;
    char kind[16] = {};
    if (std::sscanf(text.c_str(), " %15[A-Z][%u] (0x%x)", kind, &item.index, &item.number) == 3)
        item.kind = kind;
    return item;
}

inline VcdInfo ReadVcdInfo(const std::string& cue) {
    VcdInfo o;
    const std::string missing = outside::Missing("vcd-info");
    if (!missing.empty()) {
        ADD_FAILURE() << missing;
        return o;
    }
    int status = 0;
    const std::string out =
        outside::Run("vcd-info --no-banner -B --no-ext-psd -i '" + Fixture(cue) + "' 2>/dev/null", &status);
    EXPECT_EQ(status, 0) << out;
    Lid* lid = nullptr;
    bool tracks = false, inInfo = false;
    for (const std::string& line : outside::Lines(out)) {
        u32 a = 0, b = 0;
        char id[16] = {};
        if (line.find("/INFO.") != std::string::npos) inInfo = true;
        if (inInfo && std::sscanf(line.c_str(), " ID: `%15[^']'", id) == 1 && o.infoId.empty()) o.infoId = id;
        if (std::sscanf(line.c_str(), " SEGMENT[%u]: track# %*u, LSN %u", &a, &b) == 2)
            o.segmentLsn.push_back(b);
        if (!o.segmentLsn.empty() && o.segmentContinues.size() < o.segmentLsn.size() &&
            line.find("continuation ") != std::string::npos)
            o.segmentContinues.push_back(line.find("continuation yes") != std::string::npos);
        if (std::sscanf(line.c_str(), " PSD[%*u] (LID[%u] @0x%*x): %15s", &a, id) == 2) {
            lid = &o.lids[a];
            lid->type = id;
            continue;
        }
        if (line.rfind("CD-ROM TRACKS", 0) == 0) tracks = true;
        if (tracks && std::sscanf(line.c_str(), " %u: %*u:%*u:%*u %u", &a, &b) == 2) {
            if (a == 170)
                o.leadOut = b;
            else
                o.trackLsn[a] = b;
        }
        if (!lid || line.rfind("---", 0) == 0) {
            lid = nullptr;
            continue;
        }
        if (line.find("prev:") != std::string::npos) {
            lid->prev = LidOf(FieldAfter(line, "prev:"));
            lid->next = LidOf(FieldAfter(line, "next:"));
            lid->ret = LidOf(FieldAfter(line, "return:"));
        }
        if (line.find("default:") != std::string::npos) {
            lid->def = LidOf(FieldAfter(line, "default:"));
            lid->timeout = LidOf(FieldAfter(line, "timeout:"));
        }
        if (std::sscanf(line.c_str(), " Flags: 0x%*x | NOS: %*u | BSN: %u", &a) == 1) lid->bsn = a;
        if (std::sscanf(line.c_str(), " ofs[%u]: LID[%u]", &a, &b) == 2) lid->ofs.push_back(b);
        if (line.find("play-item") != std::string::npos) lid->items.push_back(ItemOf(FieldAfter(line, ": ")));
    }
    return o;
}

// The sector range a play item plays: a track from its start to 151 frames
// before the next track or the lead-out, a segment its 150 sectors and those
// of the segments that continue it.
struct Range {
    u32 start = 0, end = 0;
};
inline Range RangeOf(const VcdInfo& disc, const Item& item) {
    if (item.kind == "SEGMENT") {
        const u32 start = disc.segmentLsn.at(item.index);
        u32 last = item.index;
        while (last + 1 < disc.segmentContinues.size() && disc.segmentContinues[last + 1]) ++last;
        return {start, start + 150 * (last - item.index + 1) - 1};
    }
    const u32 track = item.index + 2;
    const auto next = disc.trackLsn.find(track + 1);
    const u32 following = next == disc.trackLsn.end() ? disc.leadOut : next->second;
    return {disc.trackLsn.at(track), following - 151};
}

// The host's commands the scenarios give.
enum HostCommand : u32 {
    kPlay = ZEBU_COMMAND_PLAY,
    kPlayLocation = ZEBU_COMMAND_PLAY_LOCATION,
    kNext = ZEBU_COMMAND_NEXT_CHAPTER,
    kPrev = ZEBU_COMMAND_PREV_CHAPTER,
    kNumber = ZEBU_COMMAND_NUMBER,
    kGotoTime = ZEBU_COMMAND_GOTO_TIME,
    kReturn = ZEBU_COMMAND_RESUME,
};

class VcdEngineScenario : public scenario::EngineScenario {
protected:
    void AfterUp() override { ClearPlays(); }

    // Navigation starts the way the host starts it, from the beginning or
    // at a saved location.
    ::testing::AssertionResult Start(u32 format, void* location = nullptr) {
        env_.ClearEvents();
        ClearPlays();
        return Navigate(format, location);
    }
    ::testing::AssertionResult InsertAndStart(const std::string& cue, u32 format) {
        auto inserted = Insert(cue, format);
        if (!inserted) return inserted;
        return Start(format);
    }

    // Waits for a play request since `from` to arrive; the first of them.
    std::optional<Play> NextPlay(size_t from, u32 msec = 20000) const {
        if (!WaitUntil([&] { return Plays().size() > from; }, msec)) return std::nullopt;
        return Plays()[from];
    }
    // The navigator waits in the list's end once its play's end came.
    static bool ListEnded() { return vcd::pbc_mode.load() == vcd::MODE_LIST_END; }
    static u16 CurrentLid() { return vcd::g_scene.load(); }

};

}  // namespace vcdscen

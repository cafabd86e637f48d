/*
 * Turns the words for recorded DVDs into engine commands and lists the programs and playlists of a
 * disc. HostParseVrPlay packs the number and an optional starting point into one code and one
 * parameter, with kWays giving the code's offset and the value's limit. HostPrintVrList asks the
 * engine for the counts and has PrintOne query and print each item. Numbers of programs,
 * playlists, entry points and bookmarks start at 1.
 */
#include "host_vrm.h"

#include <array>
#include <cstdio>

#include "core/metanav/engine/metanav.h"
#include "host_names.h"
#include "host_output.h"

namespace {

constexpr u32 kPrograms = 1;
constexpr u32 kPlaylists = 2;

// One way to start a play other than from the beginning. The offsets go up in twos because each
// way has one code for programs and one for playlists.
struct Way {
    const char* word;
    u32 offset;  // from the play of the whole program
    u32 limit;   // the largest value bits 8 and up carry
};
// Bits 0 to 7 of the parameter hold the number, which leaves 24 bits for a value; a time may use
// them all, an entry point or bookmark 16.
constexpr std::array<Way, 3> kWays{{
    {"entry", 2, 0xFFFF},
    {"bookmark", 4, 0xFFFF},
    {"time", 6, 0xFFFFFF},
}};

// Hours are not wrapped into days: 3725 gives 1:02:05. The largest u32 needs 13 characters, so the
// buffer holds any value.
std::string Clock(u32 seconds) {
    char text[16];
    std::snprintf(text, sizeof text, "%u:%02u:%02u", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return text;
}

// The disc's text, cut at its first NUL and kept to what prints.
std::string Text(const u8* raw, size_t size) {
    // Each byte outside printable ASCII becomes its own '?', so a two-byte character shows as two,
    // and control bytes do not reach the terminal.
    std::string s;
    for (size_t i = 0; i < size && raw[i] != 0; ++i)
        s += raw[i] >= 0x20 && raw[i] < 0x7F ? char(raw[i]) : '?';
    return s;
}

void PrintOne(cMetaNav& engine, u32 kind, u32 number) {
    const bool playlist = kind == kPlaylists;
    tagZEBU_VRM_INFO info{kind, 0, static_cast<u8>(number), 0, 0};
    // Large enough for any primary text the disc keeps.
    std::array<u8, 256> text{};
    const u32 textResult = playlist ? engine.GetPlaylistPrimaryText(info, text.data())
                                    : engine.GetProgramPrimaryText(info, text.data());
    const u32 duration = playlist ? engine.GetPlaylistDuration(number, 0) : engine.GetProgramDuration(number);
    const u32 entries = engine.GetNumberOfEntryPoints(info);
    const u32 bookmarks = engine.GetNumberOfBookmarks(info);
    std::string line = std::string("vr ") + (playlist ? "playlist " : "program ") + std::to_string(number) +
                       " duration " + Clock(duration) + " entries " + std::to_string(entries) +
                       " bookmarks " + std::to_string(bookmarks);
    // A text the engine does not deliver is left out of the line and is not an error.
    if (textResult == 0) line += " text \"" + Text(text.data(), text.size()) + "\"";
    if (playlist) {
        tagZEBU_DATE_TIME when{};
        if (engine.GetPlaylistCreationTime(tagZEBU_CREATION_TIME_INFO{0, number}, &when) == 0) {
            char stamp[32];
            std::snprintf(stamp, sizeof stamp, "%04u-%02u-%02u %02u:%02u:%02u", when.year, when.month,
                          when.day, when.hour, when.minute, when.second);
            line += std::string(" created ") + stamp;
        }
    }
    HostPrint(line);
    // A program whose cells are all erased (and not played) has no entry
    // point to measure.
    if (duration == 0) return;
    for (u32 e = 1; e <= entries; ++e) {
        // The same info serves all the queries below; only its entry changes.
        info.entry = static_cast<u16>(e);
        const u32 code = engine.GetEntryPointDuration(info);
        char bcd[16];
        // The code holds hours, minutes and seconds as BCD in its upper three bytes, so hex digits
        // print as decimal ones: 0x01023000 gives 01:02:30. The lowest byte is not shown.
        std::snprintf(bcd, sizeof bcd, "%02x:%02x:%02x", code >> 24, code >> 16 & 0xFF, code >> 8 & 0xFF);
        HostPrint("vr   entry " + std::to_string(e) + " lasts " + bcd);
    }
    for (u32 b = 1; b <= bookmarks; ++b) {
        info.entry = static_cast<u16>(b);
        // The buffer still holds the previous text, whose tail could show after a shorter one.
        text.fill(0);
        const bool named = engine.GetBookmarkPrimaryText(info, text.data()) == 0;
        // Unlike an entry point's duration, this one is formatted as a plain count of seconds.
        HostPrint("vr   bookmark " + std::to_string(b) + " at +" + Clock(engine.GetBookmarkDuration(info)) +
                  (named ? " text \"" + Text(text.data(), text.size()) + "\"" : ""));
    }
}

}  // namespace

bool HostParseVrPlay(bool playlist, const std::vector<std::string>& words, size_t& i, HostVrPlay& out,
                     std::string& error) {
    // The caller guarantees that i is within words. The reference stays on the leading word while
    // i advances, so later messages still name it.
    const std::string& word = words[i];
    const auto number = i + 1 < words.size() ? HostNumber(words[i + 1]) : std::nullopt;
    if (!number || *number == 0 || *number > 0xFF) {
        error = word + ": needs a number from 1 to 255";
        return false;
    }
    ++i;
    out = {playlist ? ZEBU_COMMAND_PLAY_PLAYLIST : ZEBU_COMMAND_PLAY_PROGRAM, *number};
    if (i + 1 >= words.size()) return true;
    for (const Way& way : kWays) {
        // A word that is no way is not an error: it is left untaken for the caller, and the play
        // starts from the beginning.
        if (words[i + 1] != way.word) continue;
        const auto value = i + 2 < words.size() ? HostNumber(words[i + 2]) : std::nullopt;
        if (!value || *value > way.limit) {
            error = word + ": " + way.word + " needs a number up to " + std::to_string(way.limit);
            return false;
        }
        out.code += way.offset;
        // Program 3 from 90 seconds gives 90 << 8 | 3, which is 0x5A03.
        out.parameter |= *value << 8;
        i += 2;
        return true;
    }
    return true;
}

void HostPrintVrList(cMetaNav& engine) {
    const u32 programs = engine.GetNumberOfTitles(kPrograms);
    const u32 playlists = engine.GetNumberOfTitles(kPlaylists);
    HostPrint("vr programs " + std::to_string(programs) + " playlists " + std::to_string(playlists) +
              " total " + Clock(engine.GetTotalDuration()));
    for (u32 p = 1; p <= programs; ++p) PrintOne(engine, kPrograms, p);
    for (u32 l = 1; l <= playlists; ++l) PrintOne(engine, kPlaylists, l);
}

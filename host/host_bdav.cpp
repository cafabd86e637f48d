/*
 * Parses the command words for recorded Blu-ray discs and prints what the engine reports of their
 * directories, playlists and chapters. The two parsers need no engine: they check the numbers
 * through one shared range test, fill in the caller's parameter or thumbnail call, and move the
 * caller's word index to the last word they used. The listing asks the running engine one query at
 * a time and prints as it goes, so it first makes sure that a navigator runs and, for a single
 * directory, that the directory exists and is loaded.
 */
#include "host_bdav.h"

#include <array>
#include <cstdio>

#include "core/metanav/engine/metanav.h"
#include "host_names.h"
#include "host_output.h"
#include "host_thumbnail.h"

namespace {

// Bounds the directory numbers the parsers take (0 to 4) and the lines of the full listing.
constexpr u32 kDirectories = 5;  // BDAV to BDAV4
constexpr u32 kDirectoryKind = 2, kPlaylistKind = 3, kMarkKind = 4;

// Hours are neither padded nor wrapped: 3725 gives "1:02:05". The largest u32 gives
// "1193046:28:15", 13 characters, so the buffer holds any value.
std::string Clock(u32 seconds) {
    char text[16];
    std::snprintf(text, sizeof text, "%u:%02u:%02u", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return text;
}

// A name as the disc keeps it, with what would not print replaced.
std::string Printable(const char* name) {
    // The comparison is unsigned so that bytes from 0x80 up, as in multi-byte characters, are
    // kept; as signed chars they would be negative and turn into '?'.
    std::string s;
    for (const char* c = name; *c != '\0'; ++c) s += static_cast<unsigned char>(*c) < 0x20 ? '?' : *c;
    return "\"" + s + "\"";
}

const char* YesNo(u32 value) { return value != 0 ? "yes" : "no"; }

// The numbers after the word at words[i], one per limit {lowest, highest};
// false with `error` set to the word's form.
bool Numbers(const std::vector<std::string>& words, size_t i, const std::vector<std::pair<u32, u32>>& limits,
             std::vector<u32>& out, const std::string& form, std::string& error) {
    out.clear();
    for (size_t k = 0; k < limits.size(); ++k) {
        // A missing word and a word that is no number both become nullopt and fail like a number
        // out of range.
        const auto n = i + 1 + k < words.size() ? HostNumber(words[i + 1 + k]) : std::nullopt;
        if (!n || *n < limits[k].first || *n > limits[k].second) {
            error = form;
            return false;
        }
        out.push_back(*n);
    }
    return true;
}

// `number` counts from 1 as printed; the engine's queries here take the index from 0, so playlist
// 1 is asked for as 0.
void PrintPlaylist(cMetaNav& engine, u8 directory, u32 number) {
    const u16 playlist = static_cast<u16>(number - 1);
    // Zeroed first, because the query's status is ignored: if nothing is written, the name prints
    // as "".
    std::array<char, kZebuNameBytes> name{};
    (void)engine.GetPlaylistName(playlist, name.data(), directory);
    std::string line = "bdav playlist " + std::to_string(number) + " " + Printable(name.data()) + " duration " +
                       Clock(engine.GetPlaylistDuration(playlist, directory));
    tagZEBU_DATE_TIME when{};
    // The record time is left out of the line unless the query answers 0.
    if (engine.GetPlaylistCreationTime(directory, playlist, &when) == 0) {
        char stamp[32];
        std::snprintf(stamp, sizeof stamp, "%04u-%02u-%02u %02u:%02u:%02u", when.year, when.month, when.day,
                      when.hour, when.minute, when.second);
        line += std::string(" recorded ") + stamp;
    }
    // One record serves the chapter count and then each chapter's name and time; only its playmark
    // changes in the loop.
    tagZEBU_PLAYMARK_INFO mark{0, 0, directory, playlist};
    const u32 chapters = engine.GetNumberOfPlaymarks(mark);
    HostPrint(line + " chapters " + std::to_string(chapters));
    for (u32 c = 0; c < chapters; ++c) {
        mark.playmark = c;
        // Cleared each time so that a chapter whose name is not written does not show the previous
        // one's.
        name.fill(0);
        (void)engine.GetPlaymarkName(mark, name.data());
        HostPrint("bdav   chapter " + std::to_string(c) + " at " + Clock(engine.GetPlaymarkTime(mark)) + " " +
                  Printable(name.data()));
    }
}

}  // namespace

bool HostParseBdavPlay(const std::vector<std::string>& words, size_t& i, u32& parameter, std::string& error) {
    std::vector<u32> n;
    if (!Numbers(words, i, {{0, kDirectories - 1}, {1, 0xFFFF}}, n, "bdav-play: needs D (0-4) and N (1-65535)",
                 error))
        return false;
    // The playlist number stays as typed, from 1: "bdav-play 2 7" gives 0x00020007.
    parameter = n[0] << 16 | n[1];
    i += 2;
    return true;
}

bool HostParseBdavThumbnail(const std::vector<std::string>& words, size_t& i, HostThumbnailCall& call,
                            std::string& error) {
    const std::string kind = i + 1 < words.size() ? words[i + 1] : std::string();
    const std::string form = "thumbnail: needs dir D | playlist D N | mark D N M, then FILE [W H]";
    const std::pair<u32, u32> directory{0, kDirectories - 1}, playlist{1, 0xFFFF}, chapter{0, 0xFFFF};
    std::vector<u32> n;
    call = HostThumbnailCall{};
    if (kind == "dir") {
        if (!Numbers(words, i + 1, {directory}, n, form, error)) return false;
        call.kind = kDirectoryKind;
        call.identification = {n[0]};
    } else if (kind == "playlist") {
        if (!Numbers(words, i + 1, {directory, playlist}, n, form, error)) return false;
        call.kind = kPlaylistKind;
        // Unlike the play parameter, this counts playlists from 0: "playlist 1 3" gives
        // 0x00010002.
        call.identification = {n[0] << 16 | (n[1] - 1)};
    } else {
        if (!Numbers(words, i + 1, {directory, playlist, chapter}, n, form, error)) return false;
        call.kind = kMarkKind;
        // A chapter mark's record: its type, the chapter, the directory, the playlist.
        call.identification = {0, n[2], n[0], n[1] - 1};
    }
    // The last number as typed, before any subtraction: the directory, the playlist from 1, or the
    // chapter.
    call.number = n.back();
    call.subject = kind;
    for (const u32 v : n) call.subject += " " + std::to_string(v);
    // The kind word and its numbers: "mark 0 2 5" moves `i` by four, onto the 5.
    i += 1 + n.size();
    return true;
}

bool HostPrintBdavList(cMetaNav& engine, std::optional<u32> directory) {
    if (!engine.m_MediaNav.load()) {
        HostError("bdav-list: no navigator runs (start bdav)");
        return false;
    }
    const u32 directories = engine.GetNumberOfDirectories();
    if (!directory) {
        HostPrint("bdav directories " + std::to_string(directories));
        for (u32 d = 0; d < directories && d < kDirectories; ++d) {
            const u8 dir = static_cast<u8>(d);
            std::array<char, kZebuNameBytes> name{};
            (void)engine.GetDirectoryName(dir, name.data());
            HostPrint("bdav directory " + std::to_string(d) + " " + Printable(name.data()) + " locked " +
                      YesNo(engine.IsDirectoryLocked(dir)) + " loaded " + YesNo(engine.IsDirectoryLoaded(dir)) +
                      " playlists " + std::to_string(engine.GetNumberOfPlaylists(dir)));
        }
        return true;
    }
    const u8 dir = static_cast<u8>(*directory);
    // Compares the whole number, not `dir`: cut to a u8, 256 would pass as directory 0.
    if (*directory >= directories) {
        HostError("bdav-list " + std::to_string(*directory) + ": the disc has " + std::to_string(directories) +
                  " directories");
        return false;
    }
    // Any answer but 1 counts as not loaded.
    if (engine.IsDirectoryLoaded(dir) != 1) {
        HostError("bdav-list " + std::to_string(*directory) + ": not loaded (set load-directory " +
                  std::to_string(*directory) + ")");
        return false;
    }
    const u32 playlists = engine.GetNumberOfPlaylists(dir);
    HostPrint("bdav directory " + std::to_string(*directory) + " playlists " + std::to_string(playlists));
    for (u32 p = 1; p <= playlists; ++p) PrintPlaylist(engine, dir, p);
    return true;
}

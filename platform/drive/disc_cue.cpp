// CUE sheets: AUDIO and data tracks in BINARY files, in one session or more
// ("REM SESSION nn").
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <sstream>

#include "disc.h"
#include "os/os.h"

namespace drive {

namespace {

constexpr size_t kMaxCueBytes = 1 << 20;
constexpr size_t kMaxTextChars = 160;
// A session's lead-out, the next one's lead-in and its first pregap, as a
// disc recorded track at once lays them out.
constexpr u32 kSessionGapSectors = 11400;

struct CueIndex {
    u32 number;
    u32 frames;  // from the start of the track's file
};

struct CueTrack {
    u32 number = 0;
    SectorKind kind = SectorKind::Audio2352;
    u8 mode = 0;
    u32 sectorBytes = 2352;
    u8 flags = 0;  // CONTROL bits from FLAGS
    u32 pregap = 0;
    u32 postgap = 0;
    std::vector<CueIndex> indexes;
    std::string title, performer;
    // Index into Cue::files and also into Disc::sources, which OpenCueDisc fills in the same
    // order.
    int file = -1;
    u8 session = 1;
};

struct Cue {
    std::vector<std::string> files;
    std::vector<CueTrack> tracks;
    std::string title, performer;
    u8 session = 1;  // of the next TRACK
};

// Turns the sheet's text into a Cue, line by line. Syntax and order are checked here; whether the
// tracks fit their files is left to OpenCueDisc, as no file is opened here. On failure the Cue may
// be partly filled.
class Parser {
public:
    Parser(const std::string& cuePath, const std::string& text) : cuePath_(cuePath), text_(text) {}

    // Stops at the first bad line. After success each track has an INDEX 01, and so a non-empty
    // index list, which FirstIndexFrames and the layout in OpenCueDisc rely on.
    int parse(Cue& cue) {
        std::istringstream in(text_);
        std::string line;
        while (std::getline(in, line)) {
            ++lineNo_;
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (lineNo_ == 1 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
            std::vector<std::string> words;
            if (!split(line, words)) return fail("unbalanced quotes");
            if (words.empty()) continue;
            const int r = command(cue, words);
            if (r != DRIVE_OK) return r;
        }
        if (cue.tracks.empty()) return fail("no TRACK");
        for (const CueTrack& t : cue.tracks) {
            const bool hasOne = std::any_of(t.indexes.begin(), t.indexes.end(),
                                            [](const CueIndex& i) { return i.number == 1; });
            if (!hasOne) {
                // The message concerns a track and not the last line read, so the line number is
                // left out of it.
                lineNo_ = 0;
                return fail("track " + std::to_string(t.number) + " has no INDEX 01");
            }
        }
        return DRIVE_OK;
    }

private:
    int fail(const std::string& why) {
        if (lineNo_ > 0) {
            DriveLog("bad CUE sheet %s, line %u: %s", cuePath_.c_str(), lineNo_, why.c_str());
        } else {
            DriveLog("bad CUE sheet %s: %s", cuePath_.c_str(), why.c_str());
        }
        return DRIVE_ERR_BAD_CUE;
    }

    // A quote opens a text only at the start of a word, and there is no escape. The quotes are
    // dropped, and an empty pair gives an empty word. FILE "My Disc.bin" BINARY becomes three
    // words. A missing closing quote fails the line.
    static bool split(const std::string& line, std::vector<std::string>& words) {
        size_t i = 0;
        while (i < line.size()) {
            while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
            if (i >= line.size()) break;
            std::string w;
            if (line[i] == '"') {
                const size_t close = line.find('"', i + 1);
                if (close == std::string::npos) return false;
                w = line.substr(i + 1, close - i - 1);
                i = close + 1;
            } else {
                while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) w += line[i++];
            }
            words.push_back(w);
        }
        return true;
    }

    static std::string upper(std::string s) {
        for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return s;
    }

    // Turns minutes, seconds and frames into a frame count, 75 frames to the second: 00:02:00
    // gives 150 and 99:59:74 gives 449999. The extra %c would be a fourth conversion, so trailing
    // characters make the result differ from 3 and the text is refused.
    static std::optional<u32> msf(const std::string& s) {
        unsigned m = 0, sec = 0, f = 0;
        char tail = 0;
        if (std::sscanf(s.c_str(), "%u:%u:%u%c", &m, &sec, &f, &tail) != 3) return std::nullopt;
        if (sec >= 60 || f >= 75 || m > 99) return std::nullopt;
        return (m * 60 + sec) * 75 + f;
    }

    // Takes three digits at most, so the value stays within 999 and cannot overflow. Signs and
    // spaces are refused, while leading zeros are accepted: 01 gives 1.
    static std::optional<u32> number(const std::string& s, u32 low, u32 high) {
        if (s.empty() || s.size() > 3) return std::nullopt;
        u32 v = 0;
        for (char c : s) {
            if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
            v = v * 10 + static_cast<u32>(c - '0');
        }
        if (v < low || v > high) return std::nullopt;
        return v;
    }

    // Applies one line to the Cue; w must hold at least one word. Lines after a TRACK belong to
    // the newest track, so track points at the last element and must not be used after
    // tracks.push_back, which may move the elements.
    int command(Cue& cue, const std::vector<std::string>& w) {
        const std::string cmd = upper(w[0]);
        CueTrack* track = cue.tracks.empty() ? nullptr : &cue.tracks.back();
        // Must come before the general REM case below, which would skip it as a remark.
        if (cmd == "REM" && w.size() >= 2 && upper(w[1]) == "SESSION") return session(cue, w);
        if (cmd == "REM" || cmd == "CATALOG" || cmd == "ISRC" || cmd == "SONGWRITER" || cmd == "CDTEXTFILE") {
            return DRIVE_OK;
        }
        if (cmd == "FILE") {
            if (w.size() != 3) return fail("FILE needs a name and a type");
            if (upper(w[2]) != "BINARY") return fail("only BINARY files are supported, not " + w[2]);
            if (cue.files.size() >= 99) return fail("too many FILE lines");
            cue.files.push_back(w[1]);
            return DRIVE_OK;
        }
        if (cmd == "TRACK") {
            if (w.size() != 3) return fail("TRACK needs a number and a mode");
            if (cue.files.empty()) return fail("TRACK before FILE");
            const auto n = number(w[1], 1, 99);
            if (!n) return fail("bad track number " + w[1]);
            // The first track may have any number from 1 to 99; the rest count up from it without
            // gaps, also across FILE and REM SESSION lines.
            if (track && *n != track->number + 1) return fail("track numbers must follow each other");
            CueTrack t;
            t.number = *n;
            t.file = static_cast<int>(cue.files.size() - 1);
            // Each mode branch below replaces the whole struct, which puts session back to its
            // default of 1. The number and file are carried over in the initializers, and session
            // is set again after the chain.
            const u8 session = cue.session;
            const std::string mode = upper(w[2]);
            if (mode == "AUDIO") {
                t = {t.number, SectorKind::Audio2352, 0, 2352, 0, 0, 0, {}, {}, {}, t.file};
            } else if (mode == "MODE1/2048") {
                t = {t.number, SectorKind::Cooked2048, 1, 2048, 0, 0, 0, {}, {}, {}, t.file};
            } else if (mode == "MODE1/2352") {
                t = {t.number, SectorKind::Raw2352, 1, 2352, 0, 0, 0, {}, {}, {}, t.file};
            } else if (mode == "MODE2/2352") {
                t = {t.number, SectorKind::Raw2352, 2, 2352, 0, 0, 0, {}, {}, {}, t.file};
            } else if (mode == "MODE2/2336") {
                t = {t.number, SectorKind::Mode2_2336, 2, 2336, 0, 0, 0, {}, {}, {}, t.file};
            } else {
                return fail("unsupported track mode " + w[2]);
            }
            t.session = session;
            cue.tracks.push_back(t);
            return DRIVE_OK;
        }
        if (cmd == "INDEX") {
            if (!track) return fail("INDEX before TRACK");
            if (w.size() != 3) return fail("INDEX needs a number and a time");
            const auto n = number(w[1], 0, 99);
            const auto at = msf(w[2]);
            if (!n || !at) return fail("bad INDEX");
            // Two indexes may share a time, but a later one may not go back. Together with the
            // rule on the first index, this makes a list start at 00 or 01 and have no holes.
            if (!track->indexes.empty() &&
                (*n != track->indexes.back().number + 1 || *at < track->indexes.back().frames)) {
                return fail("INDEX out of order");
            }
            if (track->indexes.empty() && *n > 1) return fail("INDEX 00 or 01 must come first");
            if (track->file != static_cast<int>(cue.files.size() - 1)) {
                // An index in a later file than its TRACK line: the track
                // continues there only in sheets we do not take.
                return fail("a track's indexes must be in its own FILE");
            }
            track->indexes.push_back({*n, *at});
            return DRIVE_OK;
        }
        if (cmd == "PREGAP" || cmd == "POSTGAP") {
            if (!track) return fail(cmd + " before TRACK");
            // One time and nothing else; a repeated line replaces the earlier value. These gaps
            // are not in the file, so OpenCueDisc adds sectors for them.
            const auto at = w.size() == 2 ? msf(w[1]) : std::nullopt;
            if (!at) return fail("bad " + cmd);
            (cmd == "PREGAP" ? track->pregap : track->postgap) = *at;
            return DRIVE_OK;
        }
        if (cmd == "FLAGS") {
            if (!track) return fail("FLAGS before TRACK");
            // Bits add up over words and lines: FLAGS DCP PRE gives 0x3. SCMS is accepted but sets
            // no bit. The data bit 0x4 comes from the track's mode in OpenCueDisc.
            for (size_t i = 1; i < w.size(); ++i) {
                const std::string f = upper(w[i]);
                if (f == "DCP")
                    track->flags |= 0x2;
                else if (f == "4CH")
                    track->flags |= 0x8;
                else if (f == "PRE")
                    track->flags |= 0x1;
                else if (f != "SCMS")
                    return fail("unknown flag " + w[i]);
            }
            return DRIVE_OK;
        }
        if (cmd == "TITLE" || cmd == "PERFORMER") {
            if (w.size() != 2) return fail(cmd + " needs one text");
            std::string text = w[1].substr(0, kMaxTextChars);
            std::string& slot = cmd == "TITLE" ? (track ? track->title : cue.title)
                                               : (track ? track->performer : cue.performer);
            slot = text;
            return DRIVE_OK;
        }
        return fail("unknown command " + w[0]);
    }

    // "REM SESSION nn": the tracks from here on are session nn, the one after
    // the last that has tracks ("REM SESSION 01" may open the sheet).
    int session(Cue& cue, const std::vector<std::string>& w) {
        const auto n = w.size() == 3 ? number(w[2], 1, 99) : std::nullopt;
        if (!n) return fail("bad REM SESSION");
        // In session 1 with a track, 02 moves on while 01 and 03 fail. In session 1 without a
        // track, 01 is accepted and changes nothing while 02 fails, so no session number is passed
        // over without a track.
        const bool sessionHasTracks = !cue.tracks.empty() && cue.tracks.back().session == cue.session;
        if (*n == cue.session && !sessionHasTracks) return DRIVE_OK;
        if (*n != cue.session + 1u || !sessionHasTracks) {
            return fail("sessions must follow each other, each with a track");
        }
        cue.session = static_cast<u8>(*n);
        return DRIVE_OK;
    }

    std::string cuePath_;
    const std::string& text_;
    unsigned lineNo_ = 0;
};

// Where the track's stored sectors begin: INDEX 00 when there is one, else INDEX 01. The list must
// not be empty.
u32 FirstIndexFrames(const CueTrack& t) { return t.indexes.front().frames; }
u32 IndexOneFrames(const CueTrack& t) {
    for (const CueIndex& i : t.indexes) {
        if (i.number == 1) return i.frames;
    }
    return t.indexes.front().frames;
}

// The disc type of the session holding track `last`: CD-ROM XA when one of
// its tracks is Mode 2.
u8 SessionType(const Cue& cue, size_t last) {
    bool xa = false;
    for (const CueTrack& t : cue.tracks) xa = xa || (t.session == cue.tracks[last].session && t.mode == 2);
    return xa ? kCdDiscTypeXa : kCdDiscTypeCdda;
}

}  // namespace

int OpenCueDisc(const std::string& path, std::unique_ptr<Disc>& out) {
    namespace fs = std::filesystem;
    // Sheet and BINs go through the bounded open: a FIFO in their place is
    // a missing file, not an insertion that never ends.
    const int sheet = OS_OpenHostFile(path.c_str(), 0);
    if (sheet < 0) {
        DriveLog("cannot open CUE sheet %s: %s", path.c_str(), std::strerror(errno));
        return DRIVE_ERR_NOT_FOUND;
    }
    std::string text;
    // One byte more than allowed, so that a sheet of exactly kMaxCueBytes passes while a longer
    // one is noticed without reading it to its end.
    text.resize(kMaxCueBytes + 1);
    size_t have = 0;
    while (have < text.size()) {
        const ssize_t n = ::read(sheet, text.data() + have, text.size() - have);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        have += static_cast<size_t>(n);
    }
    ::close(sheet);
    text.resize(have);
    if (text.size() > kMaxCueBytes) {
        DriveLog("CUE sheet %s is too large", path.c_str());
        return DRIVE_ERR_BAD_CUE;
    }
    if (text.find('\0') != std::string::npos) {
        DriveLog("%s is not a CUE sheet (binary data)", path.c_str());
        return DRIVE_ERR_BAD_CUE;
    }
    Cue cue;
    const int r = Parser(path, text).parse(cue);
    if (r != DRIVE_OK) return r;

    auto disc = std::make_unique<Disc>();
    disc->kind = DRIVE_DISC_CUE;
    disc->path = path;
    const fs::path base = fs::path(path).parent_path();
    std::vector<u64> fileBytes;
    for (const std::string& name : cue.files) {
        // Relative names are taken from the sheet's own directory, not from the working directory.
        const fs::path p = fs::path(name).is_absolute() ? fs::path(name) : base / name;
        const int fd = OS_OpenHostFile(p.c_str(), 0);
        struct stat st {};
        if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            DriveLog("CUE sheet %s names %s, which cannot be read", path.c_str(), p.c_str());
            if (fd >= 0) ::close(fd);
            return DRIVE_ERR_MISSING_BIN;
        }
        // From here the Disc owns the descriptor, and its destructor closes it on an early return
        // below. The failure branch above closes it by hand because it was not yet handed over.
        disc->sources.push_back({p.string(), fd});
        fileBytes.push_back(static_cast<u64>(st.st_size));
    }

    // The next free LBA on the disc, not a position in a file. It is 64 bits wide, so the length
    // check at the end of each round sees the true sum even when a huge file gives more sectors
    // than a u32 holds.
    u64 lba = 0;
    int file = -1;
    u64 fileOffset = 0;  // where the next track of the current file begins
    for (size_t i = 0; i < cue.tracks.size(); ++i) {
        const CueTrack& t = cue.tracks[i];
        const bool lastInFile = i + 1 == cue.tracks.size() || cue.tracks[i + 1].file != t.file;
        // Tracks of one file follow each other, each with its own sector size.
        if (t.file != file) {
            file = t.file;
            fileOffset = static_cast<u64>(FirstIndexFrames(t)) * t.sectorBytes;
        }
        const u64 offset = fileOffset;
        const u64 bytes = fileBytes[static_cast<size_t>(t.file)];
        u64 count = 0;
        if (lastInFile) {
            // The last track of a file takes what is left of it; a remainder shorter than one
            // sector is dropped.
            count = offset > bytes ? 0 : (bytes - offset) / t.sectorBytes;
        } else if (FirstIndexFrames(cue.tracks[i + 1]) < FirstIndexFrames(t)) {
            DriveLog("bad CUE sheet %s: track %u starts before track %u", path.c_str(),
                     cue.tracks[i + 1].number, t.number);
            return DRIVE_ERR_BAD_CUE;
        } else {
            count = FirstIndexFrames(cue.tracks[i + 1]) - FirstIndexFrames(t);
        }
        // Index times count sectors, but the sector size can change between tracks, so byte
        // offsets have to be summed. A 2048-byte track of 45000 sectors puts the audio track after
        // it at byte 92160000, where 45000 * 2352 would point too far.
        fileOffset = offset + count * t.sectorBytes;
        const u64 indexOne = IndexOneFrames(t) - FirstIndexFrames(t);
        // At least the sector at INDEX 01 must exist: with INDEX 00 lying 150 frames earlier, 151
        // sectors are the minimum. The second test catches a track whose successor's index lies
        // beyond the end of the file.
        if (count <= indexOne || offset + count * t.sectorBytes > bytes) {
            DriveLog("CUE sheet %s: %s is too short for track %u", path.c_str(),
                     disc->sources[static_cast<size_t>(t.file)].path.c_str(), t.number);
            return DRIVE_ERR_MISSING_BIN;
        }
        // A session's lead-out is where its last track ends, postgap included. If that is LBA
        // 20000, the gap covers 20000 to 31399 and the new session's first track begins at 31400.
        if (i > 0 && t.session != cue.tracks[i - 1].session) {
            disc->sessions.push_back(
                {cue.tracks[i - 1].session, static_cast<u32>(lba), SessionType(cue, i - 1)});
            disc->extents.push_back(
                {static_cast<u32>(lba), kSessionGapSectors, SectorKind::Unreadable, 0, -1, 0, 0});
            lba += kSessionGapSectors;
        }
        CdTrack ct;
        ct.pregapStart = static_cast<u32>(lba);
        if (t.pregap) {
            disc->extents.push_back({static_cast<u32>(lba), t.pregap, SectorKind::Zero, t.mode, -1, 0, 0});
            lba += t.pregap;
        }
        Extent e;
        e.first = static_cast<u32>(lba);
        e.count = static_cast<u32>(count);
        e.kind = t.kind;
        e.mode = t.mode;
        e.source = t.file;
        e.offset = offset;
        e.sourceBytes = bytes;
        disc->extents.push_back(e);
        ct.toc.number = static_cast<u8>(t.number);
        ct.toc.control = static_cast<u8>((t.mode == 0 ? 0 : kCdControlData) | t.flags);
        // lba is already past the PREGAP here, so both kinds of pregap count. From LBA 1000, with
        // PREGAP 00:02:00 and INDEX 01 lying 75 frames after INDEX 00, the start is 1000 + 150 +
        // 75 = 1225, while pregapStart stays 1000.
        ct.toc.start = static_cast<u32>(lba + indexOne);
        ct.toc.session = t.session;
        ct.mode = t.mode;
        lba += count;
        if (t.postgap) {
            disc->extents.push_back({static_cast<u32>(lba), t.postgap, SectorKind::Zero, t.mode, -1, 0, 0});
            lba += t.postgap;
        }
        ct.end = static_cast<u32>(lba);
        if (lba > 449999) {  // 99:59:74 less the lead-in offset
            DriveLog("CUE sheet %s: longer than a CD can be", path.c_str());
            return DRIVE_ERR_BAD_CUE;
        }
        disc->tracks.push_back(ct);
    }
    disc->sectors = static_cast<u32>(lba);
    // The loop closes a session only when the next one begins, so the last one is closed here,
    // with its lead-out at the end of the disc.
    disc->sessions.push_back(
        {cue.tracks.back().session, disc->sectors, SessionType(cue, cue.tracks.size() - 1)});
    disc->cdText.titles.push_back(cue.title);
    disc->cdText.performers.push_back(cue.performer);
    for (const CueTrack& t : cue.tracks) {
        // A track without a text adds an empty string, so both lists keep one entry for the disc
        // and one per track.
        disc->cdText.titles.push_back(t.title);
        disc->cdText.performers.push_back(t.performer);
    }
    disc->defaultMediaType = LOADER_MEDIA_CD_ROM;
    out = std::move(disc);
    return DRIVE_OK;
}

}  // namespace drive

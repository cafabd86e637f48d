// exiftool, exiv2 and id3v2 as the oracles of the media library's
// extractors: what each reads from a picture's EXIF block, a song's ID3 tags
// or a WMA's ASF header, in the shape a test compares a record with.
// - exiftool -s -n: tag name to value, the numbers as stored (no names for
//   codes, no rounding of rationals into prose);
// - exiftool -a -G1 -s -n: the same keyed "Group:Tag", every duplicate kept
//   apart by its group (ID3v2_3, ID3v2_4, ID3v1, ASF, IFD0, ExifIFD, IFD1);
// - exiftool -b -TAG: the bytes of one binary tag (ThumbnailImage, Picture);
// - exiv2 -pv: each entry's directory, type and value as stored, so a
//   rational reads as the numerator and denominator the file holds;
// - id3v2 -l: the 2.3 frames by id, and the version 1 fields.
// A program that is missing or fails throws, naming what to install, so a
// test fails saying why instead of comparing with nothing.
// No gtest here, so that the benchmarks can use it too.
#pragma once

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "oracles/outside_programs.h"

namespace library_tags {

// A path quoted for the shell.
inline std::string Quoted(const std::string& path) {
    std::string q = "'";
    for (char c : path) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// The output of `program arguments`, or an exception naming what went wrong.
inline std::string RunOracle(const std::string& program, const std::string& arguments) {
    if (const std::string missing = outside::Missing(program); !missing.empty())
        throw std::runtime_error(missing);
    int status = 0;
    std::string out = outside::Run(program + " " + arguments + " 2>/dev/null", &status);
    if (status != 0)
        throw std::runtime_error(program + " " + arguments + " failed with status " + std::to_string(status) +
                                 " (" + outside::Install(outside::PackageOf(program)) + ")");
    return out;
}

// Lines "Name   : value" (exiftool's -s) into name -> value; with -G1 the
// name is "Group:Name". A later line of the same name replaces an earlier
// one, which -a with -G1 never gives.
inline std::map<std::string, std::string> ParseExiftool(const std::string& text) {
    std::map<std::string, std::string> tags;
    for (const std::string& line : outside::Lines(text)) {
        std::string rest = line;
        std::string group;
        if (!rest.empty() && rest[0] == '[') {
            const size_t close = rest.find(']');
            if (close == std::string::npos) continue;
            group = rest.substr(1, close - 1) + ":";
            rest = rest.substr(close + 1);
        }
        const size_t colon = rest.find(": ");
        if (colon == std::string::npos) continue;
        size_t b = rest.find_first_not_of(' ');
        size_t e = rest.find_last_not_of(' ', colon - 1);
        if (b == std::string::npos || e == std::string::npos || e < b) continue;
        tags[group + rest.substr(b, e - b + 1)] = rest.substr(colon + 2);
    }
    return tags;
}

// exiftool -s -n FILE: every tag of every group, the last of a name winning
// (exiftool's own choice without -a).
inline std::map<std::string, std::string> Exiftool(const std::string& path) {
    return ParseExiftool(RunOracle("exiftool", "-s -n " + Quoted(path)));
}

// exiftool -a -G1 -s -n FILE, keyed "Group:Tag" ("ID3v2_4:Title", "ASF:Year").
inline std::map<std::string, std::string> ExiftoolGroups(const std::string& path) {
    return ParseExiftool(RunOracle("exiftool", "-a -G1 -s -n " + Quoted(path)));
}

// exiftool -b -TAG FILE: the tag's bytes (empty when the file has no such tag).
inline std::string ExiftoolBinary(const std::string& path, const std::string& tag) {
    return RunOracle("exiftool", "-b -" + tag + " " + Quoted(path));
}

// One entry of exiv2 -pv: "0x829a Photo ExposureTime Rational 1 1/250".
struct Exiv2Entry {
    unsigned tag = 0;
    std::string ifd;   // Image (IFD0), Photo (the EXIF directory), Thumbnail (IFD1), ...
    std::string name;  // exiv2's name of the tag
    std::string type;  // Ascii, Short, Long, Rational, SRational, Undefined
    long count = 0;
    std::string value;  // as exiv2 prints it: "1/250", "72/1", "6", a text
};

inline std::vector<Exiv2Entry> ParseExiv2(const std::string& text) {
    std::vector<Exiv2Entry> entries;
    for (const std::string& line : outside::Lines(text)) {
        if (line.rfind("0x", 0) != 0) continue;
        Exiv2Entry e;
        size_t at = 0;
        auto word = [&]() {
            const size_t b = line.find_first_not_of(' ', at);
            if (b == std::string::npos) return std::string();
            const size_t end = std::min(line.find(' ', b), line.size());
            at = end;
            return line.substr(b, end - b);
        };
        e.tag = static_cast<unsigned>(std::stoul(word(), nullptr, 16));
        e.ifd = word();
        e.name = word();
        e.type = word();
        e.count = std::stol(word());
        // The value is the rest after the count's blanks; a text keeps its
        // own inner blanks.
        const size_t b = line.find_first_not_of(' ', at);
        e.value = b == std::string::npos ? "" : line.substr(b);
        entries.push_back(e);
    }
    return entries;
}

// exiv2 -pv FILE.
inline std::vector<Exiv2Entry> Exiv2(const std::string& path) {
    return ParseExiv2(RunOracle("exiv2", "-pv " + Quoted(path)));
}

// The first entry of `ifd` with `tag`, or nullptr.
inline const Exiv2Entry* Find(const std::vector<Exiv2Entry>& entries, const std::string& ifd, unsigned tag) {
    for (const Exiv2Entry& e : entries)
        if (e.ifd == ifd && e.tag == tag) return &e;
    return nullptr;
}

// What id3v2 -l reads: the version 2 frames by id (the text after the
// frame's description; for APIC the whole "(desc)[, type]: mime, N bytes"),
// and the version 1 fields, right blanks trimmed.
struct Id3v2Listing {
    std::map<std::string, std::string> frames;
    bool hasV1 = false;
    std::string v1Title, v1Artist, v1Album, v1Year, v1Comment, v1Track, v1Genre;
};

inline std::string TrimRight(std::string s) {
    const size_t e = s.find_last_not_of(' ');
    return e == std::string::npos ? std::string() : s.substr(0, e + 1);
}

// The v1 lines print each field padded to 30 columns behind a 9-column
// label ("Title  : ", "Album  : ", "Comment: "), and the second field behind
// its own label on the same line.
inline Id3v2Listing ParseId3v2(const std::string& text) {
    Id3v2Listing out;
    auto after = [](const std::string& line, const std::string& label) {
        const size_t at = line.find(label);
        return at == std::string::npos ? std::string() : TrimRight(line.substr(at + label.size()));
    };
    for (const std::string& line : outside::Lines(text)) {
        if (line.rfind("id3v1 tag info", 0) == 0) {
            out.hasV1 = true;
        } else if (line.rfind("Title  : ", 0) == 0) {
            out.v1Title = TrimRight(line.substr(9, 30));
            out.v1Artist = after(line, "Artist: ");
        } else if (line.rfind("Album  : ", 0) == 0) {
            out.v1Album = TrimRight(line.substr(9, 30));
            const std::string year = after(line, "Year: ");
            out.v1Year = year.substr(0, year.find(','));
            const std::string genre = after(line, "Genre: ");
            const size_t open = genre.rfind('(');
            out.v1Genre = open == std::string::npos ? genre : genre.substr(open + 1, genre.size() - open - 2);
        } else if (line.rfind("Comment: ", 0) == 0) {
            out.v1Comment = TrimRight(line.substr(9, 30));
            out.v1Track = after(line, "Track: ");
        } else if (line.size() > 5 && line[4] == ' ' && line[5] == '(') {
            // "TPE1 (Lead performer(s)/Soloist(s)): Metanav Fixtures": the
            // description holds parentheses of its own, so the value starts
            // after the first "): ".
            const size_t colon = line.find("): ");
            if (colon != std::string::npos) out.frames[line.substr(0, 4)] = line.substr(colon + 3);
        }
    }
    return out;
}

// id3v2 -l FILE (id3v2 exits 0 whether or not the file has tags).
inline Id3v2Listing Id3v2(const std::string& path) {
    return ParseId3v2(RunOracle("id3v2", "-l " + Quoted(path)));
}

}  // namespace library_tags

// The IG fixtures' streams (tools/fixtures/bdmv/ig/NAME.txt, written by
// bdmv_writer --ig; the format is in the writer's README.md) read back: what
// each display set's segments are and the composition model they describe.
// No gtest here, so that the benchmarks can use it too.
#pragma once

#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace igs_description {

// Parses a line-based text description into plain structs that tests can compare against. Read
// takes one line at a time, splits it into words and chooses a branch by the first word; the
// remaining words are values, found by position or after a key. Nesting comes from line order
// alone: a line attaches to the latest set, page, group, button, effect or palette, so a parent
// must come before its children. The structs own their contents by value and check nothing
// themselves. Any line that cannot be placed or parsed ends the read with an exception.
struct Segment {
    std::string type;  // ics, pds, ods or end
    std::size_t length;
    bool first, last;
};
// The three words are read as hexadecimal; text is only carried along and is not checked against
// them.
struct Command {
    uint32_t op, dst, src;
    std::string text;  // the mnemonic it was assembled from
};
struct Button {
    int id, index;
    std::size_t at;  // offset in the joined composition body
    int numeric;
    bool autoAction;
    int x, y, up, down, left, right;
    int normalStart, normalEnd;
    bool normalRepeat;
    int selectedSound, selectedStart, selectedEnd;
    bool selectedRepeat;
    int activatedSound, activatedStart, activatedEnd;
    std::vector<Command> commands;
};
struct Group {
    int index, defaultValid;
    std::vector<Button> buttons;
};
// Read fills this by position from five ints, so reordering the members would still compile but
// would swap values without notice. The same holds for Entry and Object.
struct Window {
    int id, x, y, width, height;
};
struct Placement {
    int object, window;
    bool forced;
    int x, y;
};
struct Effect {
    uint32_t duration;  // 90 kHz
    int palette;
    std::vector<Placement> objects;
};
// One direction of a page's transition. Its windows and its effects are separate lists, and either
// may be empty.
struct Effects {
    std::vector<Window> windows;
    std::vector<Effect> effects;
};
struct Page {
    int id, version;
    uint64_t uoMask;
    int animationRate, defaultSelected, defaultActivated, palette;
    Effects in, out;
    std::vector<Group> groups;
};
struct Composition {
    int number;
    std::string state;  // normal, acquisition-point, epoch-start or epoch-continue
    int width, height, frameRate, model;
    uint64_t compositionTimeout, selectionTimeout;  // 33-bit PTS
    uint32_t userTimeout;                           // 90 kHz
    std::size_t length;                             // the joined body
    std::vector<Page> pages;
};
struct Entry {
    int id, y, cr, cb, t;
};
struct Palette {
    int id, version;
    std::vector<Entry> entries;
};
// Holds the size and two sampled pixels rather than the image, so a comparison against it covers
// only those two positions.
struct Object {
    int id, version, width, height;
    int corner, middle;  // colour indices of the first and the middle pixel
};
// Holds just what this set's own lines give; nothing is carried over from an earlier set. A set
// with no composition line keeps zeros and an empty state there.
struct Set {
    uint32_t pts, dts;  // 90 kHz
    std::vector<Segment> segments;
    Composition composition;
    std::vector<Palette> palettes;
    std::vector<Object> objects;
};
struct Stream {
    std::string name;
    std::vector<Set> sets;
};

// The fixture folder of the streams (below METANAV_FIXTURES_DIR).
inline std::string Folder(const std::string& fixturesDir) { return fixturesDir + "/bdmv/ig"; }

namespace detail {

// One line's words; a value is the word `k` places after its key.
struct Line {
    // words[0] is the keyword that Read dispatches on.
    std::vector<std::string> words;
    const std::string& after(const std::string& key, std::size_t k = 1) const {
        // The search skips the keyword and takes the first match. The bound i + k < size means a
        // key with too few values after it counts as absent: with "size 1920 1080" at the end of a
        // line, k = 2 gives 1080 and k = 3 throws "no size".
        for (std::size_t i = 1; i + k < words.size(); ++i)
            if (words[i] == key) return words[i + k];
        throw std::runtime_error("no " + key);
    }
    long long num(const std::string& key, std::size_t k = 1) const {
        // Base 0 lets the prefix choose the radix: "16" and "0x10" both give 16, while "010" gives
        // 8. A word that does not start with a number makes stoll throw, which Read reports with
        // the line.
        return std::stoll(after(key, k), nullptr, 0);
    }
    long long at(std::size_t i) const {
        if (i >= words.size()) throw std::runtime_error("too few words");
        return std::stoll(words[i], nullptr, 0);
    }
};

}  // namespace detail

// Throws std::runtime_error naming the file and line of anything it cannot read.
inline Stream Read(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path);
    Stream stream;
    Effects* effects = nullptr;
    std::string text;
    // The counter advances in the loop header, so skipped blank lines still count and reported
    // numbers match the file.
    for (int number = 1; std::getline(in, text); ++number) {
        detail::Line l;
        std::istringstream w(text);
        for (std::string s; w >> s;) l.words.push_back(s);
        if (l.words.empty()) continue;
        const std::string& word = l.words[0];
        try {
            // set and page are looked up afresh for each line because a push_back may move the
            // elements; only effects is kept from one line to the next.
            Set* set = stream.sets.empty() ? nullptr : &stream.sets.back();
            Page* page = set && !set->composition.pages.empty() ? &set->composition.pages.back() : nullptr;
            // Past this check the branches below may use set without testing it. page and effects
            // can still be null and are tested where they are needed.
            if (word != "stream" && word != "set" && !set) throw std::runtime_error("before any set");
            if (word == "stream") {
                stream.name = l.words.at(1);
            } else if (word == "set") {
                // effects points into a page held by the vectors, so it is cleared before the
                // push_back that may reallocate them. This also stops a window in the new set from
                // landing in the old one.
                effects = nullptr;
                stream.sets.push_back({});
                stream.sets.back().pts = static_cast<uint32_t>(l.num("pts"));
                stream.sets.back().dts = static_cast<uint32_t>(l.num("dts"));
            } else if (word == "segment") {
                set->segments.push_back({l.words.at(1), static_cast<std::size_t>(l.at(2)),
                                         l.num("first") != 0, l.num("last") != 0});
            } else if (word == "composition") {
                // Fills the fields in place and leaves pages alone, so pages are kept whichever
                // side of this line they come.
                Composition& c = set->composition;
                c.number = static_cast<int>(l.num("number"));
                c.state = l.after("state");
                c.width = static_cast<int>(l.num("size")), c.height = static_cast<int>(l.num("size", 2));
                c.frameRate = static_cast<int>(l.num("frame-rate"));
                c.model = static_cast<int>(l.num("model"));
                c.compositionTimeout = static_cast<uint64_t>(l.num("composition-timeout"));
                c.selectionTimeout = static_cast<uint64_t>(l.num("selection-timeout"));
                c.userTimeout = static_cast<uint32_t>(l.num("user-timeout"));
                c.length = static_cast<std::size_t>(l.num("length"));
            } else if (word == "page") {
                // Value-initialised, so a page without effects lines has empty in and out lists.
                Page p{};
                p.id = static_cast<int>(l.at(1));
                p.version = static_cast<int>(l.num("version"));
                p.uoMask = static_cast<uint64_t>(l.num("uo-mask"));
                p.animationRate = static_cast<int>(l.num("animation-rate"));
                p.defaultSelected = static_cast<int>(l.num("default-selected"));
                p.defaultActivated = static_cast<int>(l.num("default-activated"));
                p.palette = static_cast<int>(l.num("palette"));
                // Adding a page can move the earlier ones, which would leave effects dangling.
                effects = nullptr;
                set->composition.pages.push_back(p);
            } else if (word == "effects") {
                if (!page) throw std::runtime_error("effects outside a page");
                // Later window and effect lines go here until another effects, page, set or end
                // line. Any word other than "in" selects out.
                effects = l.words.at(1) == "in" ? &page->in : &page->out;
            } else if (word == "window") {
                if (!effects) throw std::runtime_error("window outside effects");
                effects->windows.push_back({static_cast<int>(l.at(1)), static_cast<int>(l.at(2)),
                                            static_cast<int>(l.at(3)), static_cast<int>(l.at(4)),
                                            static_cast<int>(l.at(5))});
            } else if (word == "effect") {
                if (!effects) throw std::runtime_error("effect outside effects");
                effects->effects.push_back(
                    {static_cast<uint32_t>(l.num("duration")), static_cast<int>(l.num("palette")), {}});
            } else if (word == "placement") {
                if (!effects || effects->effects.empty())
                    throw std::runtime_error("placement outside an effect");
                // The key "at" carries two values: "placement 3 window 0 forced 1 at 100 200"
                // gives object 3 in window 0, forced, at x 100 and y 200.
                effects->effects.back().objects.push_back(
                    {static_cast<int>(l.at(1)), static_cast<int>(l.num("window")), l.num("forced") != 0,
                     static_cast<int>(l.num("at")), static_cast<int>(l.num("at", 2))});
            } else if (word == "group") {
                if (!page) throw std::runtime_error("group outside a page");
                page->groups.push_back({static_cast<int>(l.at(1)), static_cast<int>(l.num("default")), {}});
            } else if (word == "button") {
                if (!page || page->groups.empty()) throw std::runtime_error("button outside a group");
                Button b{};
                b.id = static_cast<int>(l.at(1));
                b.index = static_cast<int>(l.num("index"));
                b.at = static_cast<std::size_t>(l.num("at"));
                b.numeric = static_cast<int>(l.num("numeric"));
                b.autoAction = l.num("auto") != 0;
                b.x = static_cast<int>(l.num("xy")), b.y = static_cast<int>(l.num("xy", 2));
                b.up = static_cast<int>(l.num("up")), b.down = static_cast<int>(l.num("down"));
                b.left = static_cast<int>(l.num("left")), b.right = static_cast<int>(l.num("right"));
                // The three states differ in layout: normal is start, end, repeat; selected is
                // sound, start, end, repeat; activated is sound, start, end with no repeat. So
                // "normal 5 8 1" gives start 5, end 8, repeating.
                b.normalStart = static_cast<int>(l.num("normal")),
                b.normalEnd = static_cast<int>(l.num("normal", 2));
                b.normalRepeat = l.num("normal", 3) != 0;
                b.selectedSound = static_cast<int>(l.num("selected"));
                b.selectedStart = static_cast<int>(l.num("selected", 2));
                b.selectedEnd = static_cast<int>(l.num("selected", 3));
                b.selectedRepeat = l.num("selected", 4) != 0;
                b.activatedSound = static_cast<int>(l.num("activated"));
                b.activatedStart = static_cast<int>(l.num("activated", 2));
                b.activatedEnd = static_cast<int>(l.num("activated", 3));
                page->groups.back().buttons.push_back(b);
            } else if (word == "command") {
                if (!page || page->groups.empty() || page->groups.back().buttons.empty())
                    throw std::runtime_error("command outside a button");
                // Base 16 applies with or without a 0x prefix, so "10" is 16 here, whereas num and
                // at would read it as 10.
                Command c{static_cast<uint32_t>(std::stoul(l.words.at(1), nullptr, 16)),
                          static_cast<uint32_t>(std::stoul(l.words.at(2), nullptr, 16)),
                          static_cast<uint32_t>(std::stoul(l.words.at(3), nullptr, 16)),
                          {}};
                // Joins the remaining words with single spaces, so runs of blanks in the file
                // collapse. With just the three numbers on the line, text stays empty.
                for (std::size_t i = 4; i < l.words.size(); ++i) c.text += (i > 4 ? " " : "") + l.words[i];
                page->groups.back().buttons.back().commands.push_back(c);
            } else if (word == "palette") {
                set->palettes.push_back({static_cast<int>(l.at(1)), static_cast<int>(l.num("version")), {}});
            } else if (word == "entry") {
                if (set->palettes.empty()) throw std::runtime_error("entry outside a palette");
                set->palettes.back().entries.push_back({static_cast<int>(l.at(1)), static_cast<int>(l.at(2)),
                                                        static_cast<int>(l.at(3)), static_cast<int>(l.at(4)),
                                                        static_cast<int>(l.at(5))});
            } else if (word == "object") {
                set->objects.push_back({static_cast<int>(l.at(1)), static_cast<int>(l.num("version")),
                                        static_cast<int>(l.num("size")), static_cast<int>(l.num("size", 2)),
                                        static_cast<int>(l.num("corner")),
                                        static_cast<int>(l.num("middle"))});
            } else if (word == "end") {
                // Closes the current effects, so a window, effect or placement after it is an
                // error until a new effects line.
                effects = nullptr;
            } else {
                // Unknown keywords are refused rather than skipped, so a new kind of line needs
                // its own branch here.
                throw std::runtime_error("unknown line");
            }
        } catch (const std::exception& e) {
            throw std::runtime_error(path + ":" + std::to_string(number) + ": " + e.what() + ": " + text);
        }
    }
    // A readable but empty file is no error: it gives a stream with no name and no sets.
    return stream;
}

}  // namespace igs_description

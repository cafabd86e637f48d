// The media library through the reference host as its users run it: the
// README's walk over the fixture stick, on the command line and typed by
// hand, the bytes it writes against what went into the fixture, and the
// words that cannot do what they are asked.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fixtures/media_files.h"
#include "host_run.h"

namespace {

// Runs the host as a whole program over the library fixture and judges it by its exit status, the
// order of its output lines, its error text and the files it writes. The first test gives one list
// of words twice, as arguments and then as typed lines, and holds the second run's library lines
// against those kept from the first. The other two tests pass words as arguments only, one for tag
// contents and one for failures. Words that take an entry number refer to the last browse, so the
// order of words matters throughout.
const std::string kFixtures = METANAV_FIXTURES_DIR;

bool SameBytes(const std::string& a, const std::string& b) {
    // An empty read counts as a mismatch; without that, two empty results would pass as equal.
    const auto x = media::ReadFile(a);
    return !x.empty() && x == media::ReadFile(b);
}

// The library's own lines: the listings and what the words printed.
std::vector<std::string> LibraryLines(const HostRun& run) {
    // A line is kept only if a prefix matches at its very start, so an echo such as "command quit"
    // is left out. The two-space prefix takes in the entries below a browse line. The run's order
    // is kept, since the caller compares whole vectors.
    std::vector<std::string> keep;
    for (const auto& l : run.lines)
        for (const char* p : {"browse ", "  ", "meta ", "picture ", "item-info "})
            if (l.rfind(p, 0) == 0) {
                keep.push_back(l);
                break;
            }
    return keep;
}

TEST(HostLibraryProgram, TheReadmesLibraryCommandWalksToTheSongsAndPhotos) {
    const std::string command = ReadmeUsbCommand("library");
    ASSERT_FALSE(command.empty()) << "README.md holds no main command on the library stick";
    const std::vector<std::string> ci = CiHostCommands();
    EXPECT_NE(std::find(ci.begin(), ci.end(), command), ci.end())
        << ".ci/run runs the README's library command";
    TempDir dir;
    const std::vector<std::string> words = HostArguments(command, dir.path);
    // Typed by hand: the options on the command line, each word with its
    // arguments a line of standard input.
    const auto first = std::find(words.begin(), words.end(), "browse");
    // With no browse among the words, the whole command would count as options and nothing would
    // be typed.
    ASSERT_NE(first, words.end());
    const std::vector<std::string> options(words.begin(), first);
    std::string typed;
    for (auto w = first; w != words.end(); ++w) {
        // A listed word begins a new line and any other joins the current one after a space:
        // browse, /mnt, music, meta, 1 become "browse /mnt music" and "meta 1". A command word
        // missing from this list would be typed as an argument of the line before it.
        const bool starts =
            *w == "browse" || *w == "meta" || *w == "picture" || *w == "item-info" || *w == "quit";
        typed += (starts && w != first ? "\n" : (w == first ? "" : " ")) + *w;
    }
    typed += "\n";

    std::vector<std::string> onTheLine;
    // The command line run must come first, because it fills onTheLine for the typed run to
    // compare with.
    for (const bool byHand : {false, true}) {
        SCOPED_TRACE(byHand ? "typed on standard input" : "on the command line");
        // Both runs write to the same folder, so files left by the first could satisfy the byte
        // checks of the second.
        for (const char* f : {"/cover.jpg", "/thumbnail.jpg", "/picture.png"})
            std::remove((dir.path + f).c_str());
        const HostRun run = byHand ? RunHost(options, typed) : RunHost(words);
        ASSERT_EQ(run.status, 0) << run.dump();
        EXPECT_EQ(run.err.find("metanav-host:"), std::string::npos) << run.dump();
        EXPECT_TRUE(run.inOrder({
            "browse /mnt music 0 100: 4 entries",
            "  4 container removable 1 ",
            "  1 container usba 3 ",
            "  1 container music 5 ",
            "  4 music song_v23.mp3 0 ",
            "meta file:///mnt/removable/usba/music//song_v23.mp3 music format 1",
            "meta title Song in 2.3",
            "meta picture image/jpeg type 3 \"Front\" 3531 bytes -> " + dir.path + "/cover.jpg",
            "meta file:///mnt/removable/usba/music//song.wma music format 2",
            "meta duration-us 6118000",
            "meta title Song in WMA",
            "meta genre 26",
            "item-info url /mnt/removable/usba/music/song_v23.mp3",
            "item-info size 0 valid 1 range 1 pcm 0 bits -1 rate -1 channels -1 format 0",
            "browse file:///mnt/removable/usba//photos pictures 0 100: 5 entries",
            "  1 picture photo_ii.jpg 0 ",
            "  5 container x.jpg 1 ",
            "meta camera-model Fixture Camera 1",
            "meta flash Flash Fired",
            "meta thumbnail 5148 bytes jpeg orientation 8 -> " + dir.path + "/thumbnail.jpg",
            "picture file:///mnt/removable/usba/photos//picture.png ",
            "command quit",
            "host down",
        })) << run.dump();
        // The cover and thumbnail are compared with the separate sources, the picture with the
        // file on the stick itself. The thumbnail must match byte for byte although orientation 8
        // is reported, so it is written unturned.
        EXPECT_TRUE(SameBytes(dir.path + "/cover.jpg", kFixtures + "/library_sources/cover.jpg"));
        EXPECT_TRUE(SameBytes(dir.path + "/thumbnail.jpg", kFixtures + "/library_sources/thumbnail.jpg"));
        EXPECT_TRUE(SameBytes(dir.path + "/picture.png", kFixtures + "/library/photos/picture.png"));
        if (!byHand)
            onTheLine = LibraryLines(run);
        else
            EXPECT_EQ(LibraryLines(run), onTheLine) << "typed by hand, the same lines";
    }
}

// A version 1 title carries the comment behind its padding; the ID3v2.4
// tag's texts come through its UTF-8 encoding.
TEST(HostLibraryProgram, MetaShowsEachTagLayoutAndTheWmasGenreByItsPrefix) {
    const std::string music = "file:///mnt/removable/usba/music//";
    const HostRun run = RunHost({"--usb", kFixtures + "/library", "meta", music + "song_v1.mp3", "meta",
                                 music + "song_v24.mp3", "meta", music + "song.m4a", "quit"});
    ASSERT_EQ(run.status, 0) << run.dump();
    // Each file's heading precedes its expected lines, which ties the repeated "meta picture none"
    // first to song_v1.mp3 and then to song.m4a.
    EXPECT_TRUE(run.inOrder({"meta " + music + "song_v1.mp3 music format 1", "meta encoding 0",
                             "meta title Song in ID3 version 1.1 | Only the short tag",
                             "meta artist Metanav Fixtures", "meta album Library Tones", "meta year 2026",
                             "meta picture none", "meta " + music + "song_v24.mp3 music format 1",
                             "meta encoding 3", "meta title Song in 2.4", "meta track 3/5",
                             "meta genre Ambient", "meta picture image/jpeg type 3 \"Front\" 3531 bytes",
                             "meta " + music + "song.m4a music format 1", "meta picture none"}))
        << run.dump();
}

TEST(HostLibraryProgram, WordsThatCannotDoWhatTheyAreAskedFailNamingWhy) {
    struct Case {
        std::vector<std::string> words;
        std::string error;
    };
    const std::string usba = "file:///mnt/removable/usba//";
    // Each case gets past the earlier checks to reach its own error: 5 is one past the 4 entries
    // of the bare browse before it, and entry 1 of photos is a picture, so only the missing folder
    // can stop its writing.
    const Case cases[] = {
        {{"meta", "1"}, "meta: no entry 1 in the last browse (0 entries)"},
        {{"browse", "browse", "5"}, "browse: no entry 5 in the last browse (4 entries)"},
        {{"browse", "file:///mnt/removable//usba", "meta", "1"},
         "is a container, neither a picture nor music"},
        {{"browse", usba + "photos", "pictures", "picture", "1", "/no/such/folder/p.jpg"},
         "picture: cannot write /no/such/folder/p.jpg"},
        {{"browse", usba + "photos", "pictures", "item-info", "1"}, "is a picture, which no player opens"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"-q", "--usb", kFixtures + "/library"};
        args.insert(args.end(), c.words.begin(), c.words.end());
        SCOPED_TRACE(c.error);
        // No quit is passed, so the status of 1 has to come from the failing word.
        const HostRun run = RunHost(args);
        EXPECT_EQ(run.status, 1) << run.dump();
        EXPECT_NE(run.err.find(c.error), std::string::npos) << run.dump();
    }
}

}  // namespace

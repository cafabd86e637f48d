// The host's media-file words against the stub engine of this binary: the
// file name of the unplayable-file events, `play-item` as typed, the USB
// folder's playlists, and the lines printed once per item of a clip or song
// playlist while the host waits.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/metanav/adapters/medianav.h"
#include "core/metanav/engine/metanav.h"
#include "core/metanav/streaming_playlist/streaming_playlist.h"
#include "host_commands.h"
#include "host_events.h"
#include "host_media.h"
#include "recorders/log_capture.h"
#include "runtime/temp_root.h"
#include "streaming/filereader/scanner.h"

namespace {

namespace fs = std::filesystem;

// Returns each line holding `start`, cut so that it begins there: with start "item 2", the line
// "xyz item 2 subtitles 1" gives "item 2 subtitles 1". What a log puts before the text is thus
// dropped and callers can compare whole strings. The match is plain text, so "item 2" would also
// find "item 20".
std::vector<std::string> LinesWith(const std::string& text, const std::string& start) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find('\n', at);
        const std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        const size_t found = line.find(start);
        if (found != std::string::npos) lines.push_back(line.substr(found));
        // A last line without a newline ends the walk here. Going on would make `end + 1` wrap
        // from npos to 0 and read the text from its start again, without end.
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return lines;
}

TEST(HostMediaEvents, TheUnplayableFileEventsPrintTheFileNameTheyPointTo) {
    // The name buffer is the navigator's, 256 bytes; the line holds no address.
    char name[256] = "clip.avi";
    for (u32 type : {85u, 86u, 87u, 88u}) {
        SCOPED_TRACE(type);
        // A capture for each turn of the loop, so the count of one below covers this event alone.
        LogCapture log;
        // The second parameter carries the name's address and the third its size. The expected
        // line shows them as p2=0 and p3=256: the address is replaced by 0, the size stays.
        ZEBU_STATUS_EVENT e{type, 0, reinterpret_cast<uintptr_t>(name), sizeof name};
        ASSERT_EQ(HostStatusCallback(&e, nullptr), 0);
        const std::vector<std::string> lines = LinesWith(log.text(), "event " + std::to_string(type));
        ASSERT_EQ(lines.size(), 1u) << log.text();
        EXPECT_NE(lines[0].find(" p1=0 p2=0 p3=256 file=clip.avi"), std::string::npos) << lines[0];
    }
    // Never read past the buffer's size, terminated or not.
    char unterminated[4] = {'a', 'b', 'c', 'd'};
    LogCapture log;
    ZEBU_STATUS_EVENT e{85, 0, reinterpret_cast<uintptr_t>(unterminated), sizeof unterminated};
    ASSERT_EQ(HostStatusCallback(&e, nullptr), 0);
    // The newline straight after the "d" is part of the check: a fifth byte taken from beyond the
    // buffer would come before it.
    EXPECT_NE(log.text().find("file=abcd\n"), std::string::npos) << log.text();
}

TEST(HostMediaWords, PlayItemTakesAnEntryOrAUri) {
    struct Row {
        std::vector<std::string> words;
        std::string target;
        size_t commands;
    };
    // The second row's "wait 10" must stay a command of its own, hence two commands. A play-item
    // that took a further word would change that count.
    for (const Row& r : {Row{{"play-item", "3"}, "3", 1},
                         Row{{"play-item", "file:///mnt/removable/usba/video/clip.mkv", "wait", "10"},
                             "file:///mnt/removable/usba/video/clip.mkv", 2}}) {
        std::vector<HostCommand> commands;
        std::string error;
        ASSERT_TRUE(HostParseCommandWords(r.words, commands, error)) << error;
        ASSERT_EQ(commands.size(), r.commands);
        EXPECT_EQ(commands[0].library.word, HostLibraryCall::Word::kPlayItem);
        EXPECT_EQ(commands[0].library.target, r.target);
    }
    std::vector<HostCommand> commands;
    std::string error;
    // "clip" is neither a number nor a URI, so it is refused while parsing, before anything could
    // look for such a file.
    EXPECT_FALSE(HostParseCommandWords({"play-item", "clip"}, commands, error));
    EXPECT_EQ(error, "play-item: needs an entry number of the last browse or an object URI");
}

// A USB folder below a root of its own, with the media library's scanner.
class HostMediaPlaylists : public ::testing::Test {
protected:
    // The scanner lives within one test: gtest builds the fixture, and with it `root_`, before
    // SetUp and destroys it after TearDown, so the folder outlasts the scanner.
    void SetUp() override { cds::Scanner::Create(); }
    void TearDown() override { cds::Scanner::Destroy(); }
    // Each file holds the single byte "x". A test that finds its files this way shows that they
    // are picked without valid media inside.
    void Files(const std::vector<std::string>& names) {
        for (const std::string& n : names) {
            const fs::path p = root_.host("/mnt/removable/usba/" + n);
            fs::create_directories(p.parent_path());
            std::ofstream(p) << "x";
        }
    }
    // Moves the playlist's own position, so a second walk does not start afresh. The bound by
    // numItems() ends the loop even if getNextItem would go on past the last entry, and a failing
    // call ends it early.
    static std::vector<std::string> Items(StreamingPlaylist& p) {
        // As a navigator walks it from the start.
        std::vector<std::string> uris;
        std::string uri;
        StreamingMediaType type{};
        for (int i = 0; i < p.numItems() && p.getNextItem(&uri, &type) == 0; ++i) uris.push_back(uri);
        return uris;
    }
    TempRoot root_{"host_media"};
};

TEST_F(HostMediaPlaylists, VideoAndMusicTakeTheirOwnFilesOfTheUsbFolder) {
    Files({"video/clip.avi", "video/clip.mkv", "music/tone.mp3", "photos/a.jpg"});
    std::string error;
    auto video = HostMediaPlaylist(MEDIA_FORMAT_STREAM_VIDEO, error);
    ASSERT_TRUE(video) << error;
    std::vector<std::string> items = Items(*video);
    // Sorted because the order in which the folder's files are listed is not part of what is
    // checked here.
    std::sort(items.begin(), items.end());
    EXPECT_EQ(items, (std::vector<std::string>{"file:///mnt/removable/usba/video/clip.avi",
                                                 "file:///mnt/removable/usba/video/clip.mkv"}));
    auto music = HostMediaPlaylist(MEDIA_FORMAT_MUSIC, error);
    ASSERT_TRUE(music) << error;
    EXPECT_EQ(Items(*music), std::vector<std::string>{"file:///mnt/removable/usba/music/tone.mp3"});
    // The item lines' list, read before the navigator walks it, leaves it at
    // its start, with no current item for the navigator to name.
    std::vector<std::string> uris = HostPlaylistUris(*video);
    // `Items` has already walked this playlist to its last entry, so finding both URIs again shows
    // that HostPlaylistUris does not depend on where the position was.
    ASSERT_EQ(uris.size(), 2u);
    EXPECT_EQ((std::set<std::string>(uris.begin(), uris.end())), (std::set<std::string>(items.begin(), items.end())));
    EXPECT_EQ(video->currItem(), -1);
    std::string first;
    StreamingMediaType type{};
    ASSERT_EQ(video->getNextItem(&first, &type), 0);
    // Here the order does count: the unsorted list must begin with the item the navigator gets
    // first, or the item lines would name the wrong file.
    EXPECT_EQ(first, uris[0]);
}

TEST_F(HostMediaPlaylists, AFolderWithoutSuchFilesGivesNone) {
    Files({"photos/a.jpg"});
    std::string error;
    EXPECT_FALSE(HostMediaPlaylist(MEDIA_FORMAT_MUSIC, error));
    EXPECT_EQ(error, "no music files on the USB folder");
}

TEST(HostMediaItems, OneItemsPlaylistHoldsItsUriInTheFormatItPlaysIn) {
    std::string error;
    // The flag chooses the format: true gives music, false stream video, as the clip below shows.
    // The dlna URI has no file extension to go by and must come through unchanged.
    HostMediaItem song = HostMediaItemPlaylist("dlna:uuid:1//root//64", true, error);
    ASSERT_TRUE(song.playlist);
    EXPECT_EQ(song.format, u32{MEDIA_FORMAT_MUSIC});
    std::string uri;
    StreamingMediaType type{};
    ASSERT_EQ(song.playlist->getNextItem(&uri, &type), 0);
    EXPECT_EQ(uri, "dlna:uuid:1//root//64");
    HostMediaItem clip = HostMediaItemPlaylist("file:///mnt/removable/usba/video/clip.mkv", false, error);
    ASSERT_TRUE(clip.playlist);
    EXPECT_EQ(clip.format, u32{MEDIA_FORMAT_STREAM_VIDEO});
    ASSERT_EQ(clip.playlist->getNextItem(&uri, &type), 0);
    EXPECT_EQ(type, STREAMING_MEDIA_MKV);
    // An empty URI gives no playlist, so a caller has to test the pointer before using it.
    EXPECT_FALSE(HostMediaItemPlaylist("", false, error).playlist);
}

// A clip navigator: item 1, then item 2 after a number of chapter queries;
// two audio tracks and one subtitle.
class ClipNav : public cMediaNav {
public:
    ClipNav() : cMediaNav(nullptr, nullptr, nullptr) {}
    u32 NavStart() override { return 0; }
    u32 NavStop() override { return 0; }
    u32 NavCommandHandler(ZEBU_COMMAND, uintptr_t) override { return 0; }
    u32 NavSet(_tagNAVSET, u32, void*) override { return 0; }
    // Answers just what the item lines need. Any other query sets its result to 0 and says it was
    // not answered.
    u32 NavGet(_tagNAVGET id, u32* out, void* record, uintptr_t parameter) override {
        switch (id) {
            case NAVGET_CURRENT_CHAPTER:
                *out = item.load();
                return NAVGET_OK;
            case NAVGET_NUMBER_OF_AUDIO_STREAMS:
                *out = 2;
                return NAVGET_OK;
            case NAVGET_NUMBER_OF_SUBTITLE_STREAMS:
                *out = 1;
                return NAVGET_OK;
            case NAVGET_PRIMARY_AUDIO_ATTRIBUTES: {
                auto* a = static_cast<tagZEBU_AUDIO_ATTR*>(record);
                *a = {static_cast<u32>(10 + parameter), 2, 48000, 0};
                return NAVGET_OK;
            }
            default:
                *out = 0;
                return NAVGET_NOT_ANSWERED;
        }
    }
    // Changes only when a test stores a new number; no query advances it. 0 stands for no current
    // item.
    std::atomic<u32> item{1};
};

class HostMediaWatch : public ::testing::Test {
protected:
    void SetUp() override {
        engine_ = new cMetaNav();
        nav_ = new ClipNav();
        engine_->m_MediaNav = nav_;
        engine_->m_ActiveFormat = MEDIA_FORMAT_STREAM_VIDEO;
        watch_.OnMediaItem([this](cMetaNav& e, u32 item) {
            items_.push_back(item);
            HostPrintMediaItem(e, item, "file:///clip" + std::to_string(item), nullptr);
        });
    }
    void TearDown() override {
        // The navigator is taken out of the engine before it is deleted, so the engine's
        // destructor finds null there and not a dangling pointer.
        delete engine_->m_MediaNav.exchange(nullptr);
        delete engine_;
    }
    void Poll() { watch_.Poll(*engine_, true); }

    cMetaNav* engine_ = nullptr;
    // The same object as the engine's m_MediaNav, kept under its own type so that tests can set
    // `item`. It is deleted through the engine's pointer in TearDown, never through this one.
    ClipNav* nav_ = nullptr;
    HostPositionWatch watch_;
    std::vector<u32> items_;
};

TEST_F(HostMediaWatch, EachClipIsDescribedOnceWhenItsNumberComes) {
    LogCapture log;
    Poll();
    Poll();
    EXPECT_EQ(items_, std::vector<u32>{1}) << "once per item";
    nav_->item = 2;
    Poll();
    EXPECT_EQ(items_, (std::vector<u32>{1, 2}));
    // One audio line for each of the navigator's two streams, counted from 1, then the subtitle
    // count.
    EXPECT_EQ(LinesWith(log.text(), "item 2"),
              (std::vector<std::string>{"item 2 file:///clip2", "item 2 audio 1 coding=11 channels=2 frequency=48000",
                                        "item 2 audio 2 coding=12 channels=2 frequency=48000",
                                        "item 2 subtitles 1"}));
    // Between items the navigator names none; the next one is new again.
    nav_->item = 0;
    Poll();
    nav_->item = 3;
    Poll();
    EXPECT_EQ(items_, (std::vector<u32>{1, 2, 3}));
}

TEST_F(HostMediaWatch, ASongIsNamedWhenItsNumberComesAndNothingNavigatingForgetsIt) {
    engine_->m_ActiveFormat = MEDIA_FORMAT_MUSIC;
    Poll();
    EXPECT_EQ(items_, std::vector<u32>{1});
    // The poll with no format active is what clears the remembered number. Without it, item 1
    // would count as already reported and the list would stay at one entry.
    engine_->m_ActiveFormat = MEDIA_FORMAT_NONE;
    Poll();
    engine_->m_ActiveFormat = MEDIA_FORMAT_MUSIC;
    Poll();
    EXPECT_EQ(items_, (std::vector<u32>{1, 1})) << "a new navigation names its first item again";
    // Other formats' chapters are no items.
    engine_->m_ActiveFormat = MEDIA_FORMAT_DVD_V;
    // 3 differs from the last number reported, so only the DVD format can keep this poll silent.
    nav_->item = 3;
    Poll();
    EXPECT_EQ(items_.size(), 2u);
}

// A navigator whose chapter query is answered by its own task, which is
// delivering a status event at that moment, as the file navigators' are.
class EventingNav : public ClipNav {
public:
    u32 NavGet(_tagNAVGET id, u32* out, void* record, uintptr_t parameter) override {
        if (id == NAVGET_CURRENT_CHAPTER) {
            std::thread task([] {
                ZEBU_STATUS_EVENT e{USR_EVENT_PLAYING, 0, 0, 0};
                (void)HostStatusCallback(&e, nullptr);
            });
            // The query does not return until the other thread has delivered its event. A caller
            // holding a lock that HostStatusCallback needs would wait here forever.
            task.join();
        }
        return ClipNav::NavGet(id, out, record, parameter);
    }
};

TEST(HostMediaAwait, AnAwaitPollsTheNavigatorWithoutHoldingTheEvents) {
    auto* engine = new cMetaNav();
    engine->m_MediaNav = new EventingNav();
    engine->m_ActiveFormat = MEDIA_FORMAT_STREAM_VIDEO;
    HostSession session;
    session.engine = engine;
    // Never asks for a stop, so the await can end only by its event or its time limit.
    session.stop = [] { return false; };
    std::vector<HostCommand> commands;
    std::string error;
    ASSERT_TRUE(HostParseCommandWords({"await", "99", "300"}, commands, error)) << error;
    ::testing::internal::CaptureStderr();
    // Event 99 never comes, as the navigator sends only PLAYING, so the await must fail at its
    // limit of 300 ms. A deadlock would show as a hanging test, not as a failed check.
    EXPECT_EQ(HostRunCommand(commands[0], session), HostResult::kFailed) << "no event 99, and no deadlock";
    (void)::testing::internal::GetCapturedStderr();
    delete engine->m_MediaNav.exchange(nullptr);
    delete engine;
}

}  // namespace

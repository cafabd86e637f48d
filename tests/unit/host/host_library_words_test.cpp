// The media library's words as typed: what each takes from the words after
// it, and what it refuses. Several words on one line keep their order, so a
// word must not swallow the next command's words.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host_commands.h"

namespace {

using W = HostLibraryCall::Word;

struct Case {
    std::vector<std::string> words;
    W word;
    std::string target;
    cds::ObjectType kind;
    int start, count;
    std::string file;
    size_t commands;  // how many commands the words make
};

TEST(HostLibraryWords, EachWordTakesItsArgumentsAndLeavesTheNextCommand) {
    const Case cases[] = {
        {{"browse"}, W::kBrowse, "", cds::OBJECT_MUSIC, 0, 100, "", 1},
        {{"browse", "2"}, W::kBrowse, "2", cds::OBJECT_MUSIC, 0, 100, "", 1},
        {{"browse", "2", "pictures"}, W::kBrowse, "2", cds::OBJECT_PICTURE, 0, 100, "", 1},
        {{"browse", "3", "video", "5", "10"}, W::kBrowse, "3", cds::OBJECT_VIDEO, 5, 10, "", 1},
        // Two numbers alone are the page, not an entry.
        {{"browse", "0", "10"}, W::kBrowse, "", cds::OBJECT_MUSIC, 0, 10, "", 1},
        {{"browse", "flash", "1", "1"}, W::kBrowse, "", cds::OBJECT_FLASH, 1, 1, "", 1},
        {{"browse", "file:///mnt/removable/usb", "pictures"},
         W::kBrowse,
         "file:///mnt/removable/usb",
         cds::OBJECT_PICTURE,
         0,
         100,
         "",
         1},
        // One number after a kind is no page: it stays for the next word,
        // which refuses it (below), so "browse 2 status" runs both.
        {{"browse", "2", "status"}, W::kBrowse, "2", cds::OBJECT_MUSIC, 0, 100, "", 2},
        // The kind is plural, so the picture word after a browse is a word of its own.
        {{"browse", "2", "picture", "1", "p.jpg"}, W::kBrowse, "2", cds::OBJECT_MUSIC, 0, 100, "", 2},
        {{"meta", "4"}, W::kMeta, "4", cds::OBJECT_MUSIC, 0, 100, "", 1},
        {{"meta", "4", "build/cover.jpg"}, W::kMeta, "4", cds::OBJECT_MUSIC, 0, 100, "build/cover.jpg", 1},
        {{"meta", "4", "quit"}, W::kMeta, "4", cds::OBJECT_MUSIC, 0, 100, "", 2},
        {{"picture", "file:///mnt/removable/usb/photos/picture.png", "/tmp/p.png"},
         W::kPicture,
         "file:///mnt/removable/usb/photos/picture.png",
         cds::OBJECT_MUSIC,
         0,
         100,
         "/tmp/p.png",
         1},
        {{"item-info", "1", "browse"}, W::kItemInfo, "1", cds::OBJECT_MUSIC, 0, 100, "", 2},
        {{"dlna", "on", "wait", "3000"}, W::kDlna, "", cds::OBJECT_MUSIC, 0, 100, "", 2},
        {{"dlna", "off"}, W::kDlna, "", cds::OBJECT_MUSIC, 0, 100, "", 1},
        {{"servers", "browse", "1"}, W::kServers, "", cds::OBJECT_MUSIC, 0, 100, "", 2},
    };
    for (const Case& c : cases) {
        std::string text;
        for (const auto& w : c.words) text += w + " ";
        SCOPED_TRACE(text);
        std::vector<HostCommand> commands;
        std::string error;
        ASSERT_TRUE(HostParseCommandWords(c.words, commands, error)) << error;
        ASSERT_EQ(commands.size(), c.commands);
        const HostLibraryCall& l = commands[0].library;
        EXPECT_EQ(l.word, c.word);
        EXPECT_EQ(l.target, c.target);
        EXPECT_EQ(l.kind, c.kind);
        EXPECT_EQ(l.start, c.start);
        EXPECT_EQ(l.count, c.count);
        EXPECT_EQ(l.file, c.file);
        if (c.word == W::kDlna) {
            EXPECT_EQ(l.on, c.words[1] == "on");
        }
    }
}

TEST(HostLibraryWords, WordsWithoutTheirTargetOrFileAreRefused) {
    const std::vector<std::vector<std::string>> bad = {
        {"meta"},      {"meta", "cover.jpg"},  {"picture"}, {"picture", "2"}, {"picture", "2", "quit"},
        {"item-info"}, {"item-info", "music"}, {"dlna"}, {"dlna", "1"}, {"dlna", "servers"},
    };
    for (const auto& words : bad) {
        std::vector<HostCommand> commands;
        std::string error;
        EXPECT_FALSE(HostParseCommandWords(words, commands, error)) << words[0];
        EXPECT_EQ(error.rfind(words[0] + ": ", 0), 0u) << error;
    }
}

}  // namespace

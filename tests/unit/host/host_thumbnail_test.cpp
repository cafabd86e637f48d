// The host's thumbnail word against a stub navigator: the record it lends
// (kind, buffer, size, sides, number), the answer it waits for (its own
// context only), the PNG it writes from the ARGB buffer, and the cancel that
// follows whatever came; and the words refused as typed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/metanav/adapters/medianav.h"
#include "core/metanav/engine/metanav.h"
#include "fixtures/png_file.h"
#include "host_commands.h"
#include "host_events.h"
#include "host_session_fixture.h"
#include "recorders/log_capture.h"
#include "runtime/temp_root.h"

namespace {

// Answers a thumbnail request at once, as a navigator's engine event would:
// a stranger's answer first, then its own (77 with the picture drawn, or 78).
class ThumbnailNav : public cMediaNav {
public:
    ThumbnailNav() : cMediaNav(nullptr, nullptr, nullptr) {}
    u32 NavStart() override { return 0; }
    u32 NavStop() override { return 0; }
    u32 NavCommandHandler(ZEBU_COMMAND, uintptr_t) override { return 0; }
    u32 NavSet(_tagNAVSET, u32, void*) override { return 0; }
    u32 NavGet(_tagNAVGET id, u32* out, void* argument, uintptr_t parameter) override {
        *out = 0;
        if (id == NAVGET_CANCEL_THUMBNAIL) {
            ++cancels;
            return NAVGET_OK;
        }
        if (id != NAVGET_REQUEST_THUMBNAIL) return NAVGET_NOT_ANSWERED;
        if (refuse) return 1;
        asked = *static_cast<tag_ZEBU_THUMBNAIL_INFO*>(argument);
        contexts.push_back(parameter);
        auto* pixels = static_cast<u32*>(asked.buffer);
        for (u32 y = 0; y < asked.height; ++y)
            for (u32 x = 0; x < asked.width; ++x)
                pixels[y * asked.width + x] = 0xFF000000u | (x & 0xFF) << 16 | (y & 0xFF) << 8 | 0x40;
        Send(USR_EVENT_THUMBNAIL_READY, parameter + 1);  // another request's
        if (answer) Send(answer, parameter);
        return NAVGET_OK;
    }
    void Send(u32 type, uintptr_t context) const {
        ZEBU_STATUS_EVENT event{type, asked.kind, asked.identification[0], context};
        (void)HostStatusCallback(&event, nullptr);
    }

    u32 answer = USR_EVENT_THUMBNAIL_READY;  // 0: none
    bool refuse = false;
    int cancels = 0;
    tag_ZEBU_THUMBNAIL_INFO asked{};
    std::vector<uintptr_t> contexts;  // of each request, in order
};

class HostThumbnail : public HostSessionTest {
protected:
    void SetUp() override {
        HostSessionTest::SetUp();
        nav_ = new ThumbnailNav();
        engine_->m_MediaNav = nav_;
    }

    TempRoot dir_{"host_thumbnail"};
    LogCapture log_;
    ThumbnailNav* nav_ = nullptr;  // the engine's, deleted with it
};

// Default and given sides, program and playlist: the record names the lent
// buffer and its size, the PNG holds the picture as drawn, the capture is
// cancelled after.
TEST_F(HostThumbnail, APictureIsWrittenAsPngAndTheCaptureCancelled) {
    struct Case {
        std::vector<std::string> words;
        u32 kind, number, width, height;
    };
    const std::string a = dir_.dir() + "/a.png", b = dir_.dir() + "/b.png";
    const Case cases[] = {
        {{"thumbnail", "program", "2", a}, 0, 2, 160, 90},
        {{"thumbnail", "playlist", "1", b, "720", "480"}, 1, 1, 720, 480},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words[3]);
        const int cancels = nav_->cancels;
        EXPECT_EQ(Run(c.words), (std::vector<HostResult>{HostResult::kDone}));
        EXPECT_EQ(nav_->asked.kind, c.kind);
        EXPECT_EQ(nav_->asked.identification[0], c.number);
        EXPECT_EQ(nav_->asked.width, c.width);
        EXPECT_EQ(nav_->asked.height, c.height);
        EXPECT_EQ(nav_->asked.bufferSize, c.width * c.height * 4);
        EXPECT_EQ(nav_->cancels, cancels + 1);
        const pngfile::Rgba png = pngfile::Read(c.words[3]);
        ASSERT_EQ(png.width, c.width);
        ASSERT_EQ(png.height, c.height);
        for (u32 y = 0; y < c.height; y += 7)
            for (u32 x = 0; x < c.width; x += 13)
                ASSERT_EQ(png.pixels[y * c.width + x],
                          (x & 0xFF) << 24 | (y & 0xFF) << 16 | 0x40u << 8 | 0xFF)
                    << x << "," << y;
        EXPECT_TRUE(log_.contains("thumbnail " + std::string(c.kind ? "playlist " : "program ") +
                                  std::to_string(c.number) + " " + std::to_string(c.width) + "x" +
                                  std::to_string(c.height) + " " + c.words[3]));
    }
}

// Requests in a row carry contexts of their own, never null, so that the
// late answer of one is never taken for the next one's.
TEST_F(HostThumbnail, EachRequestHasAContextOfItsOwn) {
    const std::string file = dir_.dir() + "/a.png";
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Run({"thumbnail", "program", "1", file}), (std::vector<HostResult>{HostResult::kDone}));
    ASSERT_EQ(nav_->contexts.size(), 3u);
    EXPECT_NE(nav_->contexts[0], 0u);
    EXPECT_NE(nav_->contexts[0], nav_->contexts[1]);
    EXPECT_NE(nav_->contexts[1], nav_->contexts[2]);
    EXPECT_NE(nav_->contexts[0], nav_->contexts[2]);
}

// A failed capture, a refused request and a missing answer write nothing;
// the capture is cancelled whenever it was asked for.
TEST_F(HostThumbnail, FailuresWriteNothing) {
    const std::string file = dir_.dir() + "/never.png";
    nav_->answer = USR_EVENT_THUMBNAIL_FAILED;
    EXPECT_EQ(Run({"thumbnail", "program", "1", file}), (std::vector<HostResult>{HostResult::kFailed}));
    EXPECT_EQ(nav_->cancels, 1);
    nav_->refuse = true;
    EXPECT_EQ(Run({"thumbnail", "program", "1", file}), (std::vector<HostResult>{HostResult::kFailed}));
    EXPECT_EQ(nav_->cancels, 1) << "nothing to cancel";
    EXPECT_FALSE(std::ifstream(file).good());
}

TEST_F(HostThumbnail, WordsRefusedAsTyped) {
    const std::vector<std::vector<std::string>> refused = {
        {"thumbnail"},
        {"thumbnail", "title", "1", "/tmp/x.png"},
        {"thumbnail", "program", "0", "/tmp/x.png"},
        {"thumbnail", "program", "256", "/tmp/x.png"},
        {"thumbnail", "program", "1"},
        {"thumbnail", "program", "1", "/tmp/x.png", "160"},
        {"thumbnail", "program", "1", "/tmp/x.png", "0", "90"},
        {"thumbnail", "program", "1", "/tmp/x.png", "1921", "1080"},
    };
    for (const auto& words : refused) {
        std::vector<HostCommand> commands;
        std::string error;
        EXPECT_FALSE(HostParseCommandWords(words, commands, error)) << words.size();
        EXPECT_NE(error.find("thumbnail"), std::string::npos) << error;
    }
    std::vector<HostCommand> commands;
    std::string error;
    ASSERT_TRUE(HostParseCommandWords({"thumbnail", "playlist", "2", "/tmp/x.png", "quit"}, commands, error));
    EXPECT_EQ(commands.size(), 2u) << "the sides are optional";
}

}  // namespace

// The BDAV capture across its tasks on the real clock: the event task
// collects the capture channel's batches while the data task resets and
// decodes each section and stream control closes and reopens the capture.
// Sections one after another are each answered once; a close racing the
// batches never takes or gives back a batch of a channel being closed, and
// every channel still open has given back all it delivered.
#include <gtest/gtest.h>

#include <atomic>

#include "bdav_capture_rig.h"
#include "recorders/log_capture.h"

namespace bdavrig {
namespace {

class BdavCaptureThreads : public BdavConsumerTest {
protected:
    void SetUp() override {
        ASSERT_EQ(outside::Missing("ffmpeg"), "");
        Make();
        images = std::make_unique<ImageDecoder>();
        ASSERT_EQ(rig->Consumer().Run(), PE_SUCCESS);
    }
    void TearDown() override {
        images.reset();
        BdavConsumerTest::TearDown();
    }
    std::unique_ptr<ImageDecoder> images;
};

TEST_F(BdavCaptureThreads, SectionsOneAfterAnotherAreEachAnsweredOnce) {
    const Section section = KeyFrameSection(RecordedClip(), 0);
    ASSERT_FALSE(section.bytes.empty());
    cPEConsumer_BDAV& c = rig->Consumer();
    Thumbnail t(160, 90);
    ASSERT_EQ(c.OpenCaptureVideoTS(kCaptureVideoPid, PE_ISTREAMCTRL_VIDEO_TYPE_MPEG2, &t.request),
              PE_SUCCESS);
    constexpr int kSections = 4;
    int contexts[kSections] = {};
    for (int i = 0; i < kSections; ++i) {
        rig->Play(0, section.bytes, &contexts[i]);
        ASSERT_TRUE(pectest::WaitFor([&] { return Answers(rig->Events()).size() > static_cast<size_t>(i); }));
    }
    const auto answers = Answers(rig->Events());
    ASSERT_EQ(answers.size(), static_cast<size_t>(kSections));
    for (int i = 0; i < kSections; ++i) {
        EXPECT_EQ(answers[i].event, PE_EVENT_THUMBNAIL_DONE) << i;
        EXPECT_EQ(answers[i].context, &contexts[i]) << i;
    }
    EXPECT_EQ(c.CloseCaptureVideoTS(), PE_SUCCESS);
}

struct Churn {
    cPEConsumer_BDAV* consumer = nullptr;
    _tagPE_ISTREAMCTRL_THUMBNAIL_IMAGE* request = nullptr;
    std::atomic<bool> stop{false};
    std::atomic<u32> rounds{0};
    std::atomic<u32> failures{0};

    static u32 Entry(void* self) {
        auto* c = static_cast<Churn*>(self);
        while (!c->stop.load()) {
            u32 r = c->consumer->OpenCaptureVideoTS(kCaptureVideoPid, PE_ISTREAMCTRL_VIDEO_TYPE_MPEG2,
                                                    c->request);
            OS_TaskDelayMsec(3);
            if (c->rounds.load() % 2 == 0) r |= c->consumer->CloseCaptureVideoTS();
            if (r != PE_SUCCESS) c->failures.fetch_add(1);
            c->rounds.fetch_add(1);
        }
        OS_TaskExit();
        return 0;
    }
};

TEST_F(BdavCaptureThreads, CloseAndReopenRaceTheBatches) {
    const Section section = KeyFrameSection(RecordedClip(), 1);
    ASSERT_FALSE(section.bytes.empty());
    Thumbnail t(160, 90);
    const LogCapture log;
    Churn churn;
    churn.consumer = &rig->Consumer();
    churn.request = &t.request;
    const u32 task = OS_TaskSpawnParam("test churn", 100, 64 * 1024, &Churn::Entry, &churn, 0u);
    ASSERT_NE(task, 0u);
    int context = 0;
    for (int i = 0; i < 4; ++i) rig->Play(0, section.bytes, &context);
    churn.stop = true;
    OS_TaskJoin(task);
    OS_TaskDelete(task);
    EXPECT_GT(churn.rounds.load(), 0u);
    EXPECT_EQ(churn.failures.load(), 0u);
    EXPECT_TRUE(pectest::WaitFor([] {
        for (const auto& p : standin::decode::Packets())
            if (p.open && p.released < p.bytes) return false;
        return true;
    }));
    EXPECT_FALSE(log.contains("not an open packet channel")) << log.text();
    rig->Consumer().Reset();
    for (const auto& p : standin::decode::Packets()) EXPECT_FALSE(p.open) << "the reset closed the capture";
}

}  // namespace
}  // namespace bdavrig

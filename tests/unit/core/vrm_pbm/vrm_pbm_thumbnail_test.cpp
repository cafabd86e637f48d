// Thumbnail requests on the ntsc fixture's management information, with the
// engine's and the reader's calls recorded: a request opens the capture with
// the caller's picture, reads the range that holds the program's or
// playlist's picture, and is answered exactly once (77 ready, 78 failed, with
// kind, number and the caller's context), whatever the engine reports, late
// or twice.
#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "rigs/vrm_smm_rig.h"
#include "core/vrm/pbm/vrm_pbm.h"
#include "core/vrm/vrm_app_thumbnail.h"
#include "core/vrm/vrm_ifo.h"
#include "core/vrm/vrm_sru.h"
#include "fixtures/dvdvr_drive.h"
#include "pe/pe_app/pe_events.h"
#include "pe/pe_app/pe_status.h"
#include "recorders/log_capture.h"
#include "runtime/wait_until.h"
#include "usrapi/usrapi.h"

namespace {

struct Answer {
    u32 type;
    uintptr_t kind, number, context;
    bool operator==(const Answer&) const = default;
};

struct Ntsc {
    static constexpr const char* kDisc = "ntsc";
};
struct Pal {  // program 1 begins with a still cell
    static constexpr const char* kDisc = "pal";
};

template <class Disc>
class ThumbnailsOn : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(UsrInitialize(), 0);
        ASSERT_EQ(UsrRegisterCallback(&ThumbnailsOn::On, this), 0);
        VRM_SPM_SetParam(34, 1);  // temporarily erased cells play, as the start-up sets them
        ASSERT_EQ(VRM_IFO_Init(), 0u);
    }
    void TearDown() override {
        EXPECT_EQ(VRM_IFO_Deinit(), 0u);
        (void)UsrRemoveCallback(&ThumbnailsOn::On);
        (void)UsrUninitialize();
    }
    static i32 On(ZEBU_STATUS_EVENT* e, void* self) {
        auto* me = static_cast<ThumbnailsOn*>(self);
        std::lock_guard lock(me->m_);
        me->answers_.push_back({e->type, e->p1, e->p2, e->p3});
        return 0;
    }
    std::vector<Answer> Answers() {
        std::lock_guard lock(m_);
        return answers_;
    }

    tagVRM_THUMBNAIL_REQUEST Request(u8 number, void* context, u16 width = 160, u16 height = 90) {
        picture_.assign(static_cast<size_t>(width) * height, 0);
        return {number, picture_.data(), static_cast<u32>(picture_.size() * 4), {width, height}, context};
    }
    static u32 Start(u32 kind, const tagVRM_THUMBNAIL_REQUEST& r) {
        return kind == 0 ? VRM_PBM_PlayPgThumbnail(&r) : VRM_PBM_PlayPlThumbnail(&r);
    }
    // The play context of the last thumbnail read: the request's slot.
    static void* LastSlot() {
        const auto plays = navcalls::Named("DRPlay");
        return plays.empty() ? nullptr
                             : reinterpret_cast<void*>(static_cast<uintptr_t>(plays.back().args.back()));
    }
    static uintptr_t Ctx(const void* p) { return reinterpret_cast<uintptr_t>(p); }

    DiscInDrive disc_{Disc::kDisc};
    SmmRig rig_;
    std::vector<u32> picture_;
    std::mutex m_;
    std::vector<Answer> answers_;
};

using Thumbnails = ThumbnailsOn<Ntsc>;
using StillThumbnails = ThumbnailsOn<Pal>;

// Programs and playlists at both sizes: the capture opens on the movie's
// video with the caller's picture, the reader is asked for the thumbnail's
// VOBU range with the request's slot as play context, the engine runs, and a
// decoded picture is answered with 77 {kind, number, context}.
TEST_F(Thumbnails, RequestsReadTheirPictureAndAreAnsweredReady) {
    struct Case {
        u32 kind;
        u8 number;
        u16 width, height;
    };
    const Case cases[] = {{0, 1, 160, 90}, {0, 3, 720, 480}, {1, 1, 720, 480}, {1, 2, 160, 90}};
    int contexts[4] = {};
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " number " << int{c.number});
        navcalls::Clear();
        const tagVRM_THUMBNAIL_REQUEST r = Request(c.number, &contexts[i], c.width, c.height);
        ASSERT_EQ(Start(c.kind, r), 0u);

        const auto open = navcalls::Named("PEiStreamCtrlOpenCaptureVideoPS");
        ASSERT_EQ(open.size(), 1u);
        EXPECT_EQ(open[0].args, (std::vector<u64>{0xE0, 0xFFFFFFFF, 0, 0 /* MPEG-2 */, Ctx(picture_.data()),
                                                  u64{c.width} * c.height * 4, c.width, c.height}));
        VRM_THUMBNAIL_INFO where{};
        ASSERT_EQ(VRM_SRU_GetThumbnailInfo(c.kind, c.number, &where), 0u);
        const auto read = navcalls::Named("DRPlay");
        ASSERT_EQ(read.size(), 1u);
        const std::vector<u64> expected{
            0, 0, 0, 0, 0, 0, where.ulVobuAddr, where.ulVobuRefEnd, where.ullTime, where.ullTime + 3000, 0};
        EXPECT_EQ(std::vector<u64>(read[0].args.begin(), read[0].args.end() - 1), expected);
        EXPECT_GT(where.ulVobuRefEnd, where.ulVobuAddr) << "the range holds the first reference picture";
        EXPECT_EQ(navcalls::Named("PEiStreamCtrlRun").size(), 1u);

        EXPECT_EQ(pbmHandleThumbnailEvent(PE_EVENT_THUMBNAIL_DONE, 0, LastSlot()), 0u);
        ASSERT_FALSE(Answers().empty());
        EXPECT_EQ(Answers().back(), (Answer{USR_EVENT_THUMBNAIL_READY, c.kind, c.number, Ctx(&contexts[i])}));
    }
    EXPECT_EQ(Answers().size(), std::size(cases));
}

// What the engine may report for one request: another play's answer is not
// taken, a failure with no context is, and anything after the answer is
// dropped as a duplicate.
TEST_F(Thumbnails, EachRequestIsAnsweredOnce) {
    int context = 0, other = 0;
    const tagVRM_THUMBNAIL_REQUEST r = Request(2, &context);
    ASSERT_EQ(Start(0, r), 0u);
    void* slot = LastSlot();
    EXPECT_EQ(pbmHandleThumbnailEvent(PE_EVENT_THUMBNAIL_DONE, 0, &other), 0u);
    EXPECT_EQ(pbmHandleThumbnailEvent(PE_EVENT_THUMBNAIL_FAILED, 0, &other), 0u);
    EXPECT_EQ(pbmHandleThumbnailEvent(PE_EVENT_THUMBNAIL_DONE, 0, nullptr), 0u);
    EXPECT_TRUE(Answers().empty()) << "nothing of this request's own";

    EXPECT_EQ(pbmHandleThumbnailEvent(PE_EVENT_THUMBNAIL_FAILED, 0, nullptr), 0u);
    EXPECT_EQ(Answers(), (std::vector<Answer>{{USR_EVENT_THUMBNAIL_FAILED, 0, 2, Ctx(&context)}}));
    LogCapture log;
    EXPECT_EQ(pbmHandleThumbnailEvent(PE_EVENT_THUMBNAIL_DONE, 0, slot), 0u);
    EXPECT_EQ(pbmHandleThumbnailEvent(PE_EVENT_THUMBNAIL_FAILED, 0, slot), 0u);
    EXPECT_EQ(pbmHandleThumbnailEvent(PE_EVENT_THUMBNAIL_FAILED, 0, nullptr), 0u);
    EXPECT_EQ(log.count("pbmHandleThumbnailEvent: ***** Drop duplicated Event Message ***** "), 3u);
    EXPECT_EQ(Answers().size(), 1u);
}

// A newer request answers a still-open older one with 78 and takes the other
// slot, so the older one's late answer finds its own slot, already answered,
// and the newer one is answered by its own.
TEST_F(Thumbnails, ANewerRequestClosesTheOlderAndLateAnswersAreDropped) {
    int first = 0, second = 0, third = 0;
    const tagVRM_THUMBNAIL_REQUEST a = Request(1, &first);
    ASSERT_EQ(Start(0, a), 0u);
    void* older = LastSlot();
    const tagVRM_THUMBNAIL_REQUEST b = Request(2, &second);
    ASSERT_EQ(Start(1, b), 0u);
    void* newer = LastSlot();
    EXPECT_NE(older, newer);
    EXPECT_EQ(Answers(), (std::vector<Answer>{{USR_EVENT_THUMBNAIL_FAILED, 0, 1, Ctx(&first)}}));

    EXPECT_EQ(pbmHandleThumbnailEvent(PE_EVENT_THUMBNAIL_DONE, 0, older), 0u);
    EXPECT_EQ(Answers().size(), 1u) << "the late answer of the older request";
    EXPECT_EQ(pbmHandleThumbnailEvent(PE_EVENT_THUMBNAIL_DONE, 0, newer), 0u);
    EXPECT_EQ(Answers().back(), (Answer{USR_EVENT_THUMBNAIL_READY, 1, 2, Ctx(&second)}));

    // The slots alternate: the third request reuses the first's.
    const tagVRM_THUMBNAIL_REQUEST c = Request(3, &third);
    ASSERT_EQ(Start(0, c), 0u);
    EXPECT_EQ(LastSlot(), older);
    EXPECT_EQ(Answers().size(), 2u) << "an answered request is not answered again";
    EXPECT_EQ(pbmHandleThumbnailEvent(PE_EVENT_THUMBNAIL_DONE, 0, older), 0u);
    EXPECT_EQ(Answers().back(), (Answer{USR_EVENT_THUMBNAIL_READY, 0, 3, Ctx(&third)}));
}

// A cancelled request's capture is stopped without waiting; its stop, which
// names that request, may come only after the next request opened: it is
// dropped, and the next request stays open until its own picture answers it.
TEST_F(Thumbnails, AnAnsweredRequestsLateStopLeavesTheNextOneOpen) {
    int first = 0, second = 0;
    ASSERT_EQ(Start(0, Request(1, &first)), 0u);
    void* older = LastSlot();
    EXPECT_EQ(pbmHandleThumbnailEvent(PE_EVENT_THUMBNAIL_DONE, 0, older), 0u);
    ASSERT_EQ(Start(1, Request(2, &second)), 0u);
    void* newer = LastSlot();
    {
        LogCapture log;
        EXPECT_EQ(pbmHandleThumbnailEvent(PE_EVENT_THUMBNAIL_FAILED, 0, older), 0u) << "the first one's stop";
        EXPECT_TRUE(log.contains("pbmHandleThumbnailEvent: ***** Drop duplicated Event Message ***** "));
    }
    EXPECT_EQ(Answers(), (std::vector<Answer>{{USR_EVENT_THUMBNAIL_READY, 0, 1, Ctx(&first)}}));
    EXPECT_EQ(pbmHandleThumbnailEvent(PE_EVENT_THUMBNAIL_DONE, 0, newer), 0u);
    EXPECT_EQ(Answers().back(), (Answer{USR_EVENT_THUMBNAIL_READY, 1, 2, Ctx(&second)}));
    EXPECT_EQ(Answers().size(), 2u);
}

// A start that fails at any step answers its request with 78 at once, and
// once only.
TEST_F(Thumbnails, AFailedStartAnswersFailed) {
    struct Case {
        const char* what;
        u32 kind;
        u8 number;
        const char* failing;  // the call that answers a failure; null: none
        const char* line;
    };
    const Case cases[] = {
        {"a program the disc lacks", 0, 9, nullptr,
         "VRM_PBM_PlayPgThumbnail(): VRM_SRU_GetThumbnailInfo() API Failed "},
        {"a playlist the disc lacks", 1, 3, nullptr,
         "VRM_PBM_PlayPlThumbnail():VRM_SRU_GetThumbnailInfo() API Failed  "},
        {"the capture does not open", 0, 1, "PEiStreamCtrlOpenCaptureVideoPS", nullptr},
        {"the reader refuses", 1, 1, "DRPlay", nullptr},
        {"the engine does not run", 0, 2, "PEiStreamCtrlRun", nullptr},
    };
    int contexts[std::size(cases)] = {};
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        navcalls::Record();
        if (c.failing) navcalls::Answer(c.failing, static_cast<i32>(PE_FAILURE));
        LogCapture log;
        const size_t before = Answers().size();
        const tagVRM_THUMBNAIL_REQUEST r = Request(c.number, &contexts[i]);
        EXPECT_EQ(Start(c.kind, r), 1u);
        if (c.line) {
            EXPECT_TRUE(log.contains(c.line));
        }
        ASSERT_EQ(Answers().size(), before + 1);
        EXPECT_EQ(Answers().back(),
                  (Answer{USR_EVENT_THUMBNAIL_FAILED, c.kind, c.number, Ctx(&contexts[i])}));
        (void)pbmHandleThumbnailEvent(PE_EVENT_THUMBNAIL_FAILED, 0, nullptr);
        (void)pbmHandleThumbnailEvent(PE_EVENT_THUMBNAIL_DONE, 0, LastSlot());
        EXPECT_EQ(Answers().size(), before + 1) << "answered once";
    }
}

// The application's requests: bad numbers and buffers are refused before
// anything is posted; a good one reaches the reader through "VRMThread", with
// the caller's context in its answer.
TEST_F(Thumbnails, ApplicationRequestsAreCheckedThenQueued) {
    std::vector<u32> buffer(160 * 90);
    int context = 0;
    struct Case {
        const char* what;
        bool playlist;
        u32 number;
        void* buffer;
        u32 size, width, height;
    };
    const u32 full = 160 * 90 * 4;
    const Case refused[] = {
        {"program 0", false, 0, buffer.data(), full, 160, 90},
        {"program 4 of 3", false, 4, buffer.data(), full, 160, 90},
        {"playlist 3 of 2", true, 3, buffer.data(), full, 160, 90},
        {"no buffer", false, 1, nullptr, full, 160, 90},
        {"a buffer a byte short", true, 1, buffer.data(), full - 1, 160, 90},
        {"width 0", false, 1, buffer.data(), full, 0, 90},
        {"sides that wrap in 32 bits", false, 1, buffer.data(), full, 0xFFFF, 0xFFFF},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        const u32 result =
            c.playlist
                ? VrmAppRequestPlaylistThumbnail(c.number, c.buffer, c.size, c.width, c.height, &context)
                : VrmAppRequestProgramThumbnail(c.number, c.buffer, c.size, c.width, c.height, &context);
        EXPECT_EQ(result, 3u);
    }
    OS_TaskDelayMsec(20);
    EXPECT_TRUE(navcalls::Named("PEiStreamCtrlOpenCaptureVideoPS").empty());

    ASSERT_EQ(VrmAppRequestPlaylistThumbnail(2, buffer.data(), full, 160, 90, &context), 0u);
    ASSERT_TRUE(WaitUntil([] { return !navcalls::Named("PEiStreamCtrlRun").empty(); }));
    EXPECT_EQ(pbmHandleThumbnailEvent(PE_EVENT_THUMBNAIL_DONE, 0, LastSlot()), 0u);
    EXPECT_EQ(Answers(), (std::vector<Answer>{{USR_EVENT_THUMBNAIL_READY, 1, 2, Ctx(&context)}}));
}

// A still's thumbnail reads the still's video sectors from the still file.
TEST_F(StillThumbnails, AStillCellsPictureIsReadFromItsVideoSectors) {
    int context = 0;
    const tagVRM_THUMBNAIL_REQUEST r = Request(1, &context);
    ASSERT_EQ(Start(0, r), 0u);
    VRM_THUMBNAIL_INFO where{};
    ASSERT_EQ(VRM_SRU_GetThumbnailInfo(0, 1, &where), 0u);
    ASSERT_EQ(where.ulCellType, 1u) << "the fixture's first program begins with a still";
    const auto read = navcalls::Named("DRPlay");
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(std::vector<u64>(read[0].args.begin(), read[0].args.end() - 1),
              (std::vector<u64>{0, 1, 0, 0, 0, 0, where.ulStillAddr, where.ullTime, 0, 0, 0}));
    EXPECT_GT(where.ullTime, 0u) << "the still's video sectors";
    EXPECT_EQ(pbmHandleThumbnailEvent(PE_EVENT_THUMBNAIL_DONE, 0, LastSlot()), 0u);
    EXPECT_EQ(Answers(), (std::vector<Answer>{{USR_EVENT_THUMBNAIL_READY, 0, 1, Ctx(&context)}}));
}

}  // namespace

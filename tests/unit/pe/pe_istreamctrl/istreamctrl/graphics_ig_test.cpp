// The interactive-graphics commands and events between navigator and IG
// decoder: each command of "PECmds" command 48 reaches its decoder operation,
// an unknown one none; each IG event raises its PE event with its record, and
// the listener's reply words go back to the decoder.
#include <array>
#include <utility>

#include "config_fixture.h"
#include "ig_decode/api/ig_decode.h"
#include "ig_decode/model/ig_model.h"

namespace ctrl2_test {
namespace {

constexpr u64 kIgEvents = 0x80 | 0x100 | 0x200 | 0x400 | 0x800 | 0x1000 | 0x2000;

// One IG event as the navigator's listener saw it.
struct Seen {
    u64 event = 0;
    bool data = false;
    tagPE_EVENT_IG_PAGE page{};
    tagPE_EVENT_IG_BUTTON_SELECTED selected{};
    tagPE_EVENT_IG_BUTTON_ACTIVATED activated{};
};

// The IG events go to a listener of their own, which answers as a navigator
// would: both query words, the page's reply word, and a result per event.
class GraphicsIg : public StrmFixture {
protected:
    void SetUp() override {
        StrmFixture::SetUp();
        savedMask_ = pe_->ullEventMask[0];
        pe_->ullEventMask[0] &= ~kIgEvents;
        ASSERT_EQ(PERegisterForEvents(pe_, &GraphicsIg::IgListener, kIgEvents, this), PE_SUCCESS);
    }
    void TearDown() override {
        (void)PEDetachEvent(pe_, &GraphicsIg::IgListener);
        pe_->ullEventMask[0] = savedMask_;
        StrmFixture::TearDown();
    }
    std::vector<Seen> TakeSeen() {
        std::lock_guard lock(seenLock_);
        return std::exchange(seen_, {});
    }

    u32 refuse = 0;  // the listener's result for every event

private:
    static u32 IgListener(void* context, u64 event, void* data) {
        auto* self = static_cast<GraphicsIg*>(context);
        Seen s{event, data != nullptr};
        if (event == PE_EVENT_IG_COMPOSITION_QUERY && data) {
            auto* query = static_cast<tagPE_EVENT_IG_COMPOSITION_QUERY*>(data);
            query->reply[0] = 0x11;
            query->reply[1] = 0x22;
        } else if (event == PE_EVENT_IG_PAGE_ACTIVATED && data) {
            s.page = *static_cast<tagPE_EVENT_IG_PAGE*>(data);
            static_cast<tagPE_EVENT_IG_PAGE*>(data)->reply = 0x33;
        } else if (event == PE_EVENT_IG_BUTTON_SELECTED && data) {
            s.selected = *static_cast<tagPE_EVENT_IG_BUTTON_SELECTED*>(data);
        } else if ((event == PE_EVENT_IG_BUTTON_ACTIVATED || event == PE_EVENT_IG_ACTIVATION_COMPLETE) &&
                   data) {
            s.activated = *static_cast<tagPE_EVENT_IG_BUTTON_ACTIVATED*>(data);
        }
        std::lock_guard lock(self->seenLock_);
        self->seen_.push_back(s);
        return self->refuse;
    }

    u64 savedMask_ = 0;
    std::mutex seenLock_;
    std::vector<Seen> seen_;
};

TEST_F(GraphicsIg, EveryIgEventRaisesItsPeEventWithItsRecord) {
    IGPage page{};
    page.pageId = 4;
    page.uoMask = 0x0102030405060708ull;
    _tag_Button button{};
    button.buttonId = 12;
    button.selectedSoundId = 5;
    button.activatedSoundId = 6;
    button.commandCount = 2;
    auto* activation = reinterpret_cast<IGActivation*>(uintptr_t{0x123456789A});

    // Query: both words come back into the decoder's record.
    u32 words[2] = {1, 2};
    EXPECT_EQ(peiStrmGraphicsEvent_cb(pe_, 0, words), IG_STATUS_OK);
    EXPECT_EQ(words[0], 0x11u);
    EXPECT_EQ(words[1], 0x22u);
    auto seen = TakeSeen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].event, PE_EVENT_IG_COMPOSITION_QUERY);

    // Pages: the mask of the page only with event 2; the reply goes back each time.
    for (u32 code : {2u, 4u}) {
        SCOPED_TRACE(code);
        IG_PAGE_SELECT select{&page, 0xFFFF};
        EXPECT_EQ(peiStrmGraphicsEvent_cb(pe_, code, &select), IG_STATUS_OK);
        EXPECT_EQ(select.answer, 0x33u);
        seen = TakeSeen();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].event, PE_EVENT_IG_PAGE_ACTIVATED);
        EXPECT_EQ(seen[0].page.pageId, 4);
        EXPECT_EQ(seen[0].page.userOperationMask, code == 2 ? &page.uoMask : nullptr);
    }

    // Selections: the selected-state sound only with event 3.
    for (const auto& [code, sound] : {std::pair{3u, 5}, std::pair{5u, 0xFF}}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(peiStrmGraphicsEvent_cb(pe_, code, &button), IG_STATUS_OK);
        seen = TakeSeen();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].event, PE_EVENT_IG_BUTTON_SELECTED);
        EXPECT_EQ(seen[0].selected.buttonId, 12);
        EXPECT_EQ(seen[0].selected.soundId, sound);
    }

    // Activations carry the button's commands and hand out the activation
    // whole, as the navigator gives it back with commands 12 and 16.
    for (const auto& [code, event] :
         {std::pair{6u, PE_EVENT_IG_BUTTON_ACTIVATED}, std::pair{7u, PE_EVENT_IG_ACTIVATION_COMPLETE}}) {
        SCOPED_TRACE(code);
        IG_BUTTON_ACTIVATE record{&button, activation};
        EXPECT_EQ(peiStrmGraphicsEvent_cb(pe_, code, &record), IG_STATUS_OK);
        seen = TakeSeen();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].event, event);
        if (code == 6) {
            EXPECT_EQ(seen[0].activated.buttonId, 12);
        }
        EXPECT_EQ(seen[0].activated.commands, static_cast<const void*>(button.commands));
        EXPECT_EQ(seen[0].activated.commandCount, 2);
        EXPECT_EQ(seen[0].activated.soundId, 6);
        EXPECT_EQ(seen[0].activated.userValue, reinterpret_cast<uintptr_t>(activation));
    }

    for (const auto& [code, event] :
         {std::pair{1u, PE_EVENT_IG_COMPOSITION_INVALID}, std::pair{8u, PE_EVENT_IG_SELECTION_TIMEOUT}}) {
        EXPECT_EQ(peiStrmGraphicsEvent_cb(pe_, code, &button), IG_STATUS_OK);
        seen = TakeSeen();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].event, event);
        EXPECT_FALSE(seen[0].data);
    }
}

TEST_F(GraphicsIg, EventsWithoutTheirDataOrRefused) {
    // Without data, events 0, 6 and 7 raise nothing; 3 and 5 name no button.
    for (u32 code : {0u, 6u, 7u}) {
        EXPECT_EQ(peiStrmGraphicsEvent_cb(pe_, code, nullptr), IG_STATUS_FAILURE) << code;
        EXPECT_TRUE(TakeSeen().empty()) << code;
    }
    for (u32 code : {3u, 5u}) {
        EXPECT_EQ(peiStrmGraphicsEvent_cb(pe_, code, nullptr), IG_STATUS_OK) << code;
        const auto seen = TakeSeen();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].selected.buttonId, 0xFFFF);
        EXPECT_EQ(seen[0].selected.soundId, 0xFF);
    }
    // A page event without a page still raises, with page 0 and no mask;
    // the reply goes back when there is a record to take it.
    IG_PAGE_SELECT noPage{nullptr, 0xFFFF};
    EXPECT_EQ(peiStrmGraphicsEvent_cb(pe_, 2, &noPage), IG_STATUS_OK);
    EXPECT_EQ(noPage.answer, 0x33u);
    EXPECT_EQ(peiStrmGraphicsEvent_cb(pe_, 2, nullptr), IG_STATUS_OK);
    for (const Seen& s : TakeSeen()) {
        EXPECT_EQ(s.page.pageId, 0);
        EXPECT_EQ(s.page.userOperationMask, nullptr);
    }
    // Beyond the codes, or without a PE, nothing is raised.
    u32 words[2] = {1, 2};
    EXPECT_EQ(peiStrmGraphicsEvent_cb(pe_, 9, words), IG_STATUS_FAILURE);
    EXPECT_EQ(peiStrmGraphicsEvent_cb(nullptr, 0, words), IG_STATUS_FAILURE);
    EXPECT_TRUE(TakeSeen().empty());
    EXPECT_EQ(words[0], 1u);

    // A listener that refuses makes the event fail; its reply still goes back.
    refuse = PE_FAILURE;
    IGPage page{};
    IG_PAGE_SELECT select{&page, 0xFFFF};
    EXPECT_EQ(peiStrmGraphicsEvent_cb(pe_, 2, &select), IG_STATUS_FAILURE);
    EXPECT_EQ(select.answer, 0x33u);
    EXPECT_EQ(peiStrmGraphicsEvent_cb(pe_, 8, nullptr), IG_STATUS_FAILURE);
}

// Through command 48 each IG command calls its own decoder operation (the
// decoder's handle check names it), and the button commands pass the button.
// Without a decoder there is no menu whose user time-out a key could restart:
// that command succeeds without a call.
TEST_F(GraphicsIg, EachIgCommandCallsItsDecoderOperation) {
    ASSERT_EQ(Configure(PE_ISTREAMCTRL_STREAM_TYPE_BDROM), PE_SUCCESS);
    ASSERT_EQ(h->hIGDecoder, nullptr);  // no graphics mode yet: the handle check answers
    const char* const operations[] = {
        "IGPopupOn",
        "IGPopupOff",
        "IGButtonDisable",
        "IGButtonEnable",
        "IGButtonUp",
        "IGButtonDown",
        "IGButtonLeft",
        "IGButtonRight",
        "IGButtonSelect",
        "IGSetButtonPage",
        "IGButtonActivate",
        "IGButtonSelect",
        "IGButtonActivateComplete",
        "IGResetUserTimeout",
        "IGShowHide",
        "IGShowHide",
        "IGAnimateActivatedButton",
        "IGReset",
    };
    constexpr u32 kResetUserTimeout = 13;
    for (u32 command = 0; command < 18; ++command) {
        SCOPED_TRACE(command);
        LogCapture log;
        if (command == kResetUserTimeout) {
            EXPECT_EQ(Send(48, command), PE_SUCCESS);
            EXPECT_EQ(log.text(), "");
            continue;
        }
        EXPECT_EQ(Send(48, command, 0x10005, 3, 1), PE_FAILURE);
        EXPECT_TRUE(log.contains(std::string(operations[command]) + ": Invalid handle")) << log.text();
        // Command 11 activates only what it could select.
        if (command == 11) {
            EXPECT_FALSE(log.contains("IGButtonActivate:")) << log.text();
        }
        if (command == 16) {
            EXPECT_TRUE(log.contains("peiStrmSendIGCmd(): PE_IG_ANIMATE_ACTIVE_BUTTON"));
        }
    }
    for (u32 command : {18u, 0xFFFFFFFFu}) {
        LogCapture log;
        EXPECT_EQ(Send(48, command), PE_INVALID_PARAM);
        EXPECT_TRUE(log.contains("peiStrmSendIGCmd(): PE_INVALID_PARAM!")) << log.text();
        EXPECT_FALSE(log.contains("Invalid handle")) << log.text();
    }
}

// The real decoder of mode 1, running without a menu: a page and button it
// cannot show are still reported with the ids the navigator asked for, back
// through the graphics-event callback; a selection it cannot make activates
// nothing.
TEST_F(GraphicsIg, IgCommandsReachTheRunningDecoder) {
    ASSERT_EQ(Configure(PE_ISTREAMCTRL_STREAM_TYPE_BDROM), PE_SUCCESS);
    ASSERT_EQ(Send(3, 1), PE_SUCCESS);
    ASSERT_NE(h->hIGDecoder, nullptr);
    ASSERT_EQ(IGRun(h->hIGDecoder, false), IG_STATUS_OK);
    (void)TakeSeen();

    // Button 7, page 3, both flags.
    EXPECT_EQ(Send(48, 9, 7, 3, 3), PE_SUCCESS);
    Settle();
    auto seen = TakeSeen();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].event, PE_EVENT_IG_PAGE_ACTIVATED);
    EXPECT_EQ(seen[0].page.pageId, 3);
    EXPECT_EQ(seen[0].page.userOperationMask, nullptr);
    EXPECT_EQ(seen[1].event, PE_EVENT_IG_BUTTON_SELECTED);
    EXPECT_EQ(seen[1].selected.buttonId, 7);
    EXPECT_EQ(seen[1].selected.soundId, 0xFF);
    // The page word's sign bit (a page change without out-effects) passes
    // through: the page is still page 3.
    EXPECT_EQ(Send(48, 9, 7, 0x80000003u, 1), PE_SUCCESS);
    Settle();
    seen = TakeSeen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].event, PE_EVENT_IG_PAGE_ACTIVATED);
    EXPECT_EQ(seen[0].page.pageId, 3);

    EXPECT_EQ(Send(48, 11, 5), PE_FAILURE);
    EXPECT_EQ(Send(48, 18), PE_INVALID_PARAM);
    Settle();
    EXPECT_TRUE(TakeSeen().empty());
    // With a decoder the user time-out's restart reaches it, menu or not.
    {
        LogCapture log;
        EXPECT_EQ(Send(48, 13), PE_SUCCESS);
        Settle();
        EXPECT_TRUE(log.contains("IGRenderResetUserTimeout(): No Current ICS is valid")) << log.text();
    }
    // Commands the decoder takes while running without a menu.
    EXPECT_EQ(Send(48, 15, 0, 0, 0), PE_SUCCESS);
    EXPECT_EQ(standin::graphics::Layer(bdvd_dfb_ext_layer_ig).level, -1) << "15 hides the plane";
    EXPECT_EQ(Send(48, 14, 0, 0, 0), PE_SUCCESS);
    EXPECT_NE(standin::graphics::Layer(bdvd_dfb_ext_layer_ig).level, -1) << "14 shows it";
    EXPECT_EQ(Send(48, 13), PE_SUCCESS);
}

}  // namespace
}  // namespace ctrl2_test

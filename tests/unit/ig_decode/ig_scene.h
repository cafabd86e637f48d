// A running IG decoder with one of the writer's menus (bdmv/ig/NAME.pes and
// its description) at hand, and the events it sends recorded, for the tests
// of the renderer, the buttons, the effects and the time-outs.
//
// load() puts one display set's palettes, objects and composition into the
// decoder as its loaders do; install() makes a composition current with a
// page shown as presenting it leaves the buttons (each group's default valid
// button normal, the others hidden), without any event, so that a test of
// one operation starts from a known screen.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <mutex>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "ig_decode/render/ig_render.h"
#include "ig_rig.h"
#include "fixtures/igs_description.h"
#include "igs_packets.h"
#include "fixtures/lut8_surface.h"
#include "os/os.h"

// One event as the navigator saw it.
struct IgEvent {
    u32 code = 0;
    u16 page = kIgNoButton;              // 2, 4: the page id (kIgNoButton: no page)
    u16 button = kIgNoButton;            // 3, 5, 6, 7: the button id (kIgNoButton: none)
    IGActivation* activation = nullptr;  // 6, 7
    std::vector<std::array<u8, kIgNavigationCommandBytes>> commands;  // 6, 7
};

// The navigator's side of the events: it records each and answers event 2
// with `answer` as its selected-button register.
class IgEvents {
public:
    static u32 Callback(void* context, u32 code, void* data) {
        return static_cast<IgEvents*>(context)->take(code, data);
    }
    std::vector<IgEvent> taken() {
        std::lock_guard<std::mutex> hold(lock_);
        return events_;
    }
    // Event code and button id of each event.
    std::vector<std::pair<u32, u16>> seen() {
        std::vector<std::pair<u32, u16>> out;
        for (const IgEvent& e : taken()) out.emplace_back(e.code, e.button);
        return out;
    }
    std::vector<u32> codes() {
        std::vector<u32> out;
        for (const IgEvent& e : taken()) out.push_back(e.code);
        return out;
    }
    void clear() {
        std::lock_guard<std::mutex> hold(lock_);
        events_.clear();
    }
    // The records of event 6 freed, as the navigator frees those it will
    // not hand back with a completion.
    void freeActivations() {
        for (const IgEvent& e : taken())
            if (e.code == IG_EVENT_BUTTON_ACTIVATED) IGFreeActivation(e.activation);
    }
    std::atomic<u32> answer{kIgNoButton};
    std::atomic<u32> result{IG_STATUS_OK};

private:
    u32 take(u32 code, void* data) {
        IgEvent e;
        e.code = code;
        if ((code == IG_EVENT_ACTIVATE_PAGE || code == IG_EVENT_ACTIVATE_PAGE_REPORTED) && data) {
            auto* record = static_cast<IG_PAGE_SELECT*>(data);
            if (record->page) e.page = static_cast<IGPage*>(record->page)->pageId;
            if (code == IG_EVENT_ACTIVATE_PAGE) record->answer = answer;
        } else if ((code == IG_EVENT_SELECT_BUTTON || code == IG_EVENT_SELECT_BUTTON_SILENT) && data) {
            e.button = static_cast<_tag_Button*>(data)->buttonId;
        } else if ((code == IG_EVENT_BUTTON_ACTIVATED || code == IG_EVENT_RUN_COMMANDS) && data) {
            auto* record = static_cast<IG_BUTTON_ACTIVATE*>(data);
            auto* button = static_cast<_tag_Button*>(record->button);
            e.activation = record->activation;
            if (button) {
                e.button = button->buttonId;
                for (u32 i = 0; i < button->commandCount && i < kIgNavigationCommands; ++i) {
                    std::array<u8, kIgNavigationCommandBytes> c{};
                    std::copy(button->commands[i], button->commands[i] + kIgNavigationCommandBytes,
                              c.begin());
                    e.commands.push_back(c);
                }
            }
        }
        std::lock_guard<std::mutex> hold(lock_);
        events_.push_back(std::move(e));
        return result;
    }
    std::mutex lock_;
    std::vector<IgEvent> events_;
};

class IgScene {
public:
    explicit IgScene(const char* stream = "menu", bool twoPlanes = false)
        : described(igs_description::Read(Path(stream, ".txt"))),
          packets_(igs_packets::ReadPackets(Path(stream, ".pes"))) {
        ig = rig.make(twoPlanes);
        if (!ig) return;
        EXPECT_EQ(IGAttachEvent(ig, &events, &IgEvents::Callback), IG_STATUS_OK);
        EXPECT_EQ(IGRun(ig, twoPlanes), IG_STATUS_OK);
    }
    ~IgScene() {
        if (!ig) return;
        // What a test left current is freed as a stop frees it.
        (void)IGStop(ig);
        IGTakeLock(ig->icsLock);
        for (auto*& ics : ig->current) {
            IGFreeICS(ics);
            ics = nullptr;
        }
        ig->activePage = nullptr;
        ig->selectedButton = nullptr;
        OS_SemGive(ig->icsLock);
    }

    // Display set `set`'s palettes and objects loaded into the base view,
    // and its composition read into a record of its own (the caller's:
    // install it or IGFreeICS it).
    tag_InteractiveCompositionSegment* load(std::size_t set) {
        std::size_t from = 0;
        for (std::size_t i = 0; i < set; ++i) from += described.sets.at(i).segments.size();
        const std::size_t count = described.sets.at(set).segments.size();
        std::vector<igs_packets::Packet> mine(packets_.begin() + static_cast<std::ptrdiff_t>(from),
                                              packets_.begin() + static_cast<std::ptrdiff_t>(from + count));
        for (const igs_packets::Packet& p : mine) {
            if (p.type == kIgSegmentPalette)
                IGLoadPalette(ig, p.body.data(), static_cast<u32>(p.body.size()));
            // The loader's own tests check what it refuses.
            if (p.type == kIgSegmentObject)
                (void)IGLoadObject(ig, p.body.data(), static_cast<u32>(p.body.size()), false);
        }
        const std::vector<u8> body = igs_packets::JoinComposition(mine);
        void* memory = OS_MemAlloc(sizeof(tag_InteractiveCompositionSegment));
        auto* ics = new (memory) tag_InteractiveCompositionSegment{};
        EXPECT_EQ(IGReadICSIdentity(body.data(), static_cast<u32>(body.size()), ics), IG_STATUS_OK);
        EXPECT_EQ(IGReadICSPages(body.data(), static_cast<u32>(body.size()), ics), IG_STATUS_OK);
        ics->presentationTime = mine.empty() ? 0 : mine.front().pts;
        return ics;
    }

    // `ics` current (what was current is freed) with page `pageIndex` shown.
    void install(tag_InteractiveCompositionSegment* ics, u8 pageIndex = 0) {
        IGTakeLock(ig->icsLock);
        IGFreeICS(ig->current[0]);
        ig->current[0] = ics;
        ig->selectedButton = nullptr;
        ig->pendingEnable = nullptr;
        ig->activePage = pageIndex < ics->pageCount ? &ics->pages[pageIndex] : nullptr;
        if (IGPage* page = ig->activePage)
            for (u32 g = 0; g < page->groupCount; ++g) {
                IGButtonOverlapGroup& group = page->groups[g];
                for (u32 b = 0; b < group.buttonCount; ++b) {
                    _tag_Button& button = group.buttons[b];
                    if (button.buttonId == group.defaultValidButtonId) {
                        IGSetButtonState(&button, kIgButtonNormal);
                    } else {
                        button.state = kIgButtonHidden;
                        button.currentObjectId = kIgNoObject;
                    }
                }
            }
        OS_SemGive(ig->icsLock);
    }

    // The button `id` of the active page.
    _tag_Button* button(u16 id) { return IGFindButton(ig->activePage, id); }

    // Button `id` of the active page put in `state` (with that state's start
    // object; hidden: none); selected and activated make it the selected
    // button.
    void put(u16 id, u32 state) {
        _tag_Button* b = button(id);
        ASSERT_NE(b, nullptr) << "no button " << id;
        IGSetButtonState(b, state);
        if (state == kIgButtonHidden) b->currentObjectId = kIgNoObject;
        if (state == kIgButtonSelected || state == kIgButtonActivated) ig->selectedButton = b;
    }
    // Object `id` of the base view present as a `width` x `height` surface
    // of one colour index, unless a loader has loaded it already (the
    // writer's faces are filled with the state's index inside a border). The
    // decoder's deletion releases it.
    void object(u16 id, int width, int height, u8 index) {
        DFBSurfaceDescription d{};
        d.flags = static_cast<DFBSurfaceDescriptionFlags>(DSDESC_WIDTH | DSDESC_HEIGHT | DSDESC_PIXELFORMAT);
        d.width = width;
        d.height = height;
        d.pixelformat = DSPF_LUT8;
        tag_Object_Definition_Segment& o = ig->parsers[0]->objects[id];
        if (o.present) return;
        ASSERT_EQ(rig.dfb->CreateSurface(rig.dfb, &d, &o.surface), DFB_OK);
        o.pitch = static_cast<u32>(FillLut8(o.surface, width, height, index));
        o.width = static_cast<u16>(width);
        o.height = static_cast<u16>(height);
        o.present = 1;
    }
    // The selected button's id, kIgNoButton when none is selected.
    u16 selected() const { return ig->selectedButton ? ig->selectedButton->buttonId : kIgNoButton; }

    IgRig rig;
    tag_IGInfo* ig = nullptr;
    IgEvents events;
    igs_description::Stream described;

private:
    static std::string Path(const char* stream, const char* suffix) {
        return igs_description::Folder(METANAV_FIXTURES_DIR) + "/" + stream + suffix;
    }
    std::vector<igs_packets::Packet> packets_;
};

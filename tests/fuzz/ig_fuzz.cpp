// Interactive-graphics input: byte 0 gives the size of the chunks the rest
// is handed to IGAddData in (1 to 256 bytes). The decoder is synchronised,
// so that nothing waits for a time stamp: every unit is parsed, its palettes,
// objects and compositions loaded. The fuzzer stands in for the render task:
// it takes each display set handed over, checks that its model lies inside
// the model's tables, and frees it; the stop then flushes what is left.
//
// Below 1,000 inputs a second (40 to 55 alone): every piece of the input,
// down to one byte, is a message to the parse task (the stream's find, send
// and release are a third of the time), and each input ends with a wait for
// the parser to drain. The world is made once; feeding in small pieces is
// what the target is for.
#include <directfb.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "bd_graphics_input.h"
#include "decoder/bdvd_graphics.h"
#include "decoder/standin_graphics.h"
#include "directfb_leaks.h"
#include "ig_decode/render/ig_render.h"
#include "os/os.h"
#include "quiet_log.h"
#include "rigs/ig_render_task_end.h"

namespace {

constexpr u32 kHeader = 1;

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

struct World {
    tag_IGInfo* ig = nullptr;

    World() {
        OS_SetClock(OS_CLOCK_REAL);
        OS_ThreadAttach("fuzz");
        const fuzz::GraphicsLayer g =
            fuzz::OpenGraphicsLayer(bdvd_dfb_ext_layer_ig, standin::graphics::kIgLayerId);
        Check(IGCreate(&ig, 1920, 1080, g.dfb, g.layer, false) == IG_STATUS_OK);
        // The fuzzer takes the display sets in the render task's place.
        IgEndRenderTask(ig);
    }
};

World& TheWorld() {
    static World world;
    return world;
}

void CheckSequence(const IGEffectSequence& s) {
    Check(s.windowCount <= kIgWindows && s.effectCount <= kIgEffects);
    for (u32 i = 0; i < s.effectCount; ++i) {
        Check(s.effects[i].objectCount <= kIgCompositionObjects);
        for (u32 o = 0; o < s.effects[i].objectCount; ++o)
            Check(s.effects[i].objects[o].windowId < kIgWindows);
    }
}

void CheckComposition(const tag_InteractiveCompositionSegment* ics) {
    Check(ics != nullptr);
    Check((ics->pages != nullptr) == (ics->pageCount > 0));
    for (u32 p = 0; p < ics->pageCount; ++p) {
        const IGPage& page = ics->pages[p];
        CheckSequence(page.inEffects);
        CheckSequence(page.outEffects);
        for (u32 g = 0; g < page.groupCount; ++g)
            for (u32 b = 0; b < page.groups[g].buttonCount; ++b)
                Check(page.groups[g].buttons[b].commandCount <= kIgNavigationCommands);
    }
}

// Every display set handed over so far, checked and freed.
void TakeDisplaySets(tag_IGInfo* ig) {
    while (u8* raw = ig->renderQueue->ReceiveMsg(OS_NO_WAIT)) {
        const auto* message = reinterpret_cast<const IGRenderMessage*>(raw);
        CheckComposition(message->base);
        Check(message->dependent == nullptr);
        IGFreeICS(message->base);
        ig->renderQueue->ReleaseMsg(raw);
    }
}

// The parse task has taken every unit and waits on its queue again; the
// render queue is emptied meanwhile, so that it never waits for room there.
void WaitForTheParser(tag_IGInfo* ig) {
    tag_IGPARSE* parser = ig->parsers[0];
    do {
        TakeDisplaySets(ig);
        OS_TaskDelayMsec(1);
    } while (parser->queue->NumFull() > 0 || !parser->idle);
    TakeDisplaySets(ig);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SilenceLog();
    if (size < kHeader) return 0;
    World& w = TheWorld();
    const u32 piece = static_cast<u32>(data[0]) + 1;
    Check(IGRun(w.ig, false) == IG_STATUS_OK);
    Check(IGSynchronize(w.ig, 1) == IG_STATUS_OK);
    fuzz::FeedInPieces(data, size, kHeader, piece, [&](const u8* bytes, u32 n) {
        (void)IGAddData(w.ig, bytes, n, false);
        return true;
    });
    WaitForTheParser(w.ig);
    Check(IGStop(w.ig) == IG_STATUS_OK);
    return 0;
}

// Presentation-graphics input: byte 0 gives the size of the chunks the rest
// is handed to PGAddData in (1 to 256 bytes), byte 1 the show mode. The time
// stands at its end, so that nothing waits: every unit is parsed, its
// objects decoded and its compositions drawn before the stop flushes.
//
// Below 1,000 inputs a second (65 to 240 alone): every piece goes through the
// ring and the parse task's semaphores (with the yields of the waits), and
// each input waits for the parser and for DirectFB to settle the heap
// (settled_heap.h). The world is made once.
#include <directfb.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <thread>

#include "bd_graphics_input.h"
#include "decoder/bdvd_graphics.h"
#include "decoder/standin_graphics.h"
#include "directfb_leaks.h"
#include "os/os.h"
#include "pg_decode/pg_info.h"
#include "quiet_log.h"
#include "settled_heap.h"

namespace {

constexpr u32 kHeader = 2;
constexpr u32 kLatest = 0xFFFFFFFE;

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

struct World {
    tag_PGInfo* pg = nullptr;
    fuzz::SettledHeap heap;

    World() {
        OS_SetClock(OS_CLOCK_REAL);
        OS_ThreadAttach("fuzz");
        const fuzz::GraphicsLayer g =
            fuzz::OpenGraphicsLayer(bdvd_dfb_ext_layer_pg, standin::graphics::kPgLayerId);
        Check(PGCreate(&pg, 1920, 1080, g.dfb, g.layer, 0, g.ext, 0) == PG_STATUS_OK);
    }
};

World& TheWorld() {
    static World world;
    return world;
}

// The parse task has taken every unit and waits on its queue again, or
// waits for a time stamp of 0xFFFFFFFF, which no time reaches.
void WaitForTheParser(tag_PGInfo* pg) {
    tag_PGPARSE* parser = pg->parsers[0];
    while ((parser->queue->NumFull() > 0 || !parser->waitingOnQueue) && !parser->dtsWaitPending &&
           !pg->renderWaitPending)
        std::this_thread::yield();  // a sleep per look would cap the target at a few hundred inputs a second
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SilenceLog();
    if (size < kHeader) return 0;
    World& w = TheWorld();
    w.heap.begin();
    const u32 piece = static_cast<u32>(data[0]) + 1;
    Check(PGRun(w.pg, 0) == PG_STATUS_OK);
    Check(PGShowHide(w.pg, data[1] % 3) == PG_STATUS_OK);
    Check(PGUpdateTimeStamp(w.pg, kLatest, 0) == PG_STATUS_OK);
    fuzz::FeedInPieces(data, size, kHeader, piece, [&](const u8* bytes, u32 n) {
        (void)PGAddData(w.pg, bytes, n, 0);
        // A unit may have set the time back to 0 (a reassembly error).
        Check(PGUpdateTimeStamp(w.pg, kLatest, 0) == PG_STATUS_OK);
        return true;
    });
    WaitForTheParser(w.pg);
    Check(PGStop(w.pg) == PG_STATUS_OK);
    w.heap.settle();
    return 0;
}

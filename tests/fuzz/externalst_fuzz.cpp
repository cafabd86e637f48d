// The side subtitle engine's readers and renderer on any file image: byte 0
// chooses the file type (modulo 5), byte 1 the video's frame-rate code
// (modulo 12, so the unsupported codes 0 and 11 come too), bytes 2-3 the
// skip's time in seconds (big-endian), and the rest is the image, a heap copy
// of exact size as a read-only mapping has no terminator. Each input runs the
// type's parse-init, every parse with a draw of each entry, then from the
// image's start again the skip-init, the skip and the draw of the entry it
// found, and every parse and draw after it; the renderer draws onto the
// stand-in's sub-picture layer and its off-screen surface, and erases once at
// the end. The fonts come from the box's font folder below a root of the
// target's own.
#include <directfb.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "bd_graphics_input.h"
#include "decoder/standin_graphics.h"
#include "directfb_leaks.h"
#include "externalst/Source/ExternalST_api.h"
#include "externalst/Source/ExternalST_render.h"
#include "os/os.h"
#include "pe/pe_app/pe_app.h"
#include "quiet_log.h"
#include "scratch_folder.h"
#include "sys/standin_fonts.h"
#include "sys/sys.h"

namespace {

// As the entry state machine parses: the previous entry's text goes first.
i32 Parse(tagEXTERNALST_INFO* handle) {
    if (handle->pui8Text) OS_MemFree(handle->pui8Text);
    handle->pui8Text = nullptr;
    return gpfnExtSTParse(handle);
}

// A parse that succeeds without moving on (SubViewer 1 reads nothing) would
// loop for ever: no image holds more entries than bytes.
void ParseAndDrawAll(tagEXTERNALST_INFO* handle, size_t bound) {
    for (size_t n = 0; n <= bound && Parse(handle) == 0; ++n) (void)gpfnExtSTDraw(handle);
}

void Setup() {
    static const bool done = [] {
        SysSetRootDir(fuzz::ScratchFolder("externalst_fuzz").c_str());
        std::string error;
        if (!standin::fonts::LinkBoxFonts(error)) __builtin_trap();
        const fuzz::GraphicsLayer g =
            fuzz::OpenGraphicsLayer(bdvd_dfb_ext_layer_subpicture, standin::graphics::kSubpictureLayerId);
        gpstExtSubFB = g.dfb;
        dfb_spu_graphics_layer = g.ext;
        // The renderer keeps its layer and surfaces for the whole run, as the
        // parser task keeps them from its start to its end.
        static tagEXTERNALST_INFO first{};
        if (ExternalSTRenderInit(&first) != 0 || ExternalCreateUniTables() != 0) __builtin_trap();
        return true;
    }();
    (void)done;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SilenceLog();
    if (size < 4) return 0;
    Setup();
    const u32 type = data[0] % 5;
    const u32 rateCode = data[1] % 12;
    const u32 skipTo = static_cast<u32>((data[2] << 8) | data[3]) * 45000u;
    std::vector<u8> image(data + 4, data + size);
    const u32 n = static_cast<u32>(image.size());

    tagEXTERNALST_INFO handle{};
    if (ExternalSTAddData(&handle, image.data(), n, rateCode, type) != 0) __builtin_trap();
    if (gpfnExtSTParseInit(&handle) == 0) {
        ParseAndDrawAll(&handle, n);
        if (ExternalSTAddData(&handle, image.data(), n, rateCode, type) != 0) __builtin_trap();
        if (gpfnExtSTSkipInit(&handle) == 0 && gpfnExtSTSkip(&handle, skipTo) == 0) {
            (void)gpfnExtSTDraw(&handle);
            ParseAndDrawAll(&handle, n);
        }
    }
    // Each draw clears the layer itself (two 1920 x 1080 fills, the run's
    // main cost): one erase an input is enough to keep the erase in.
    (void)ExternalSTRenderErase();
    (void)gpfnExtSTParseUnInit(&handle);
    // The format's uninit leaves the regular bold font to the renderer's
    // teardown, which comes only at the task's end.
    if (gpstRegFontsBd) {
        gpstRegFontsBd->Release(gpstRegFontsBd);
        gpstRegFontsBd = nullptr;
    }
    return 0;
}

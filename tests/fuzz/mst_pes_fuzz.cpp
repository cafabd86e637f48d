// The container-subtitle manager's framing over arbitrary PES bytes, handed
// in at cuts the input chooses, with a pass of the task after each piece:
// packets of two registered streams framed, parsed and drawn by the real
// plug-ins (0xBD UTF-8, 0xC0 SSA/ASS) with a font from its file on the
// sub-picture layer of DirectFB's dummy system, the budget kept, and at the
// end every byte given back exactly once. This thread stands in for the
// manager's task.
//
// Input: byte 0: bits 0-1 the visibility, bit 2 stream 0xC0 active instead
// of 0xBD, bit 3 a budget of 2,000 bytes, bit 4 no time while feeding. Byte
// 1: the number of cuts (modulo 17); then two bytes (big-endian) per cut,
// each the length of one call; the rest is the PES bytes, the last call
// taking what the cuts left.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <vector>

#include "decoder/bdvd_graphics.h"
#include "decoder/graphics_dfb_map.h"
#include "directfb_leaks.h"
#include "mst/mst.h"
#include "mst/mst_app.h"
#include "pe/pe_app/pe_app.h"
#include "quiet_log.h"

namespace {

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

struct Given {
    u64 bytes = 0;
    static void Release(const u8*, u32 size, void* context, void*) {
        static_cast<Given*>(context)->bytes += size;
    }
};

// fonts-dejavu-core; the platform's root is not set, so the path is used as it stands.
const char* const kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// One font entry from the file, so that a frame that parses is drawn too.
PE_ICONFIGURE_SUBTITLE_RENDER_ATTRIBUTES FontFromFile() {
    PE_ICONFIGURE_SUBTITLE_RENDER_ATTRIBUTES a{};
    a.count = 1;
    PE_ICONFIGURE_SUBTITLE_FONT_ATTRIBUTES& e = a.fonts[0];
    dfbmap::FontDescriptionField d{};
    d.description.flags = static_cast<DFBFontDescriptionFlags>(DFDESC_HEIGHT | DFDESC_ATTRIBUTES);
    d.description.height = 24;
    d.description.attributes = static_cast<DFBFontAttributes>(dfbmap::kPlatformFontMonochrome);
    std::memcpy(e.fontDescription, d.bytes, sizeof d.bytes);
    e.textColour[0] = e.boxColour[0] = 255;
    e.boxVerticalPadding = e.boxHorizontalPadding = 2;
    e.fontType = PE_ICONFIGURE_SUBTITLE_FONT_FILE;
    e.fontLocation = kFont;
    return a;
}

struct World {
    MST_DECODE_MANAGER* manager = nullptr;
    World() {
        pDfb = bdvd_dfb_ext_open(256);
        dfb_spu_graphics_layer = bdvd_dfb_ext_layer_open(bdvd_dfb_ext_layer_subpicture);
        Check(static_cast<bool>(std::ifstream(kFont)));
        const auto fonts = FontFromFile();
        Check(MSTSetSubtitleRenderAttributes(nullptr, &fonts) == MST_STATUS_OK);
        void* m = nullptr;
        Check(MSTCreate(&m, 1920, 1080, pDfb) == MST_STATUS_OK);
        manager = static_cast<MST_DECODE_MANAGER*>(m);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SilenceLog();
    static World world;
    MST_DECODE_MANAGER* m = world.manager;
    if (size < 2) return 0;
    const u8 flags = data[0];
    const size_t cutCount = data[1] % 17;
    size_t at = 2 + 2 * cutCount;
    if (size < at) return 0;
    std::vector<size_t> cuts;
    for (size_t i = 0; i < cutCount; ++i) cuts.push_back(size_t{data[2 + 2 * i]} << 8 | data[3 + 2 * i]);
    // The bytes in an allocation of their own, so that a read past them is caught.
    const std::vector<u8> bytes(data + at, data + size);

    for (u32 id : {0xBDu, 0xC0u}) {
        _tagPE_ISTREAMCTRL_SUBTITLE_ATTRIBUTES a{};
        a.subtitleType = id == 0xBD ? 2 : 3;
        a.subtitleValueA = 1920;
        a.subtitleValueB = 1080;
        Check(MSTStreamInitialize(m, id, &a) == MST_STATUS_OK);
    }
    Check(mst::PrepareRun(m, flags & 8 ? 2000 : 512000));
    (void)MSTShowHide(m, flags & 3);
    (void)MSTStreamActivate(m, flags & 4 ? 0xC0 : 0xBD);

    Given given;
    u64 fed = 0;
    u32 time = 0;
    auto add = [&](size_t offset, size_t length) {
        const MST_DATA_ITEM item{bytes.data() + offset, static_cast<u32>(length), &given, nullptr,
                                 &Given::Release};
        (void)MSTAddData(m, &item);
        fed += length;
        if (!(flags & 16)) (void)MSTUpdateTimeStamp(m, time += 1000);
        mst::Pass(m);
    };
    size_t offset = 0;
    for (size_t cut : cuts) {
        if (cut > bytes.size() - offset) break;
        add(offset, cut);
        offset += cut;
    }
    add(offset, bytes.size() - offset);
    (void)MSTUpdateTimeStamp(m, 0x80000000);
    for (int i = 0; i < 3; ++i) mst::Pass(m);
    Check(MSTFlush(m) == MST_STATUS_OK);
    Check(given.bytes == fed);
    Check(m->BufferedBytes == 0 && m->PreviousInputAtomIndex == MST_NO_INDEX &&
          m->PendingInputAtomIndex == 0);
    Check(MSTStop(m) == MST_STATUS_OK);
    return 0;
}

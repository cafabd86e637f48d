// The stream's YCrCb palette entries turned into the module's premultiplied
// ARGB palette, and that palette copied into the surfaces that draw with it.
// The conversion is this module's own: its constants and rounding are not
// those of the graphics decoders.
#include <directfb.h>

#include <algorithm>

#include "textst/textst_presctrl.h"
#include "textst/textst_presctrl_state.h"
#include "util/log.h"

namespace {

constexpr u32 kEntryBytes = 5;  // id, Y, Cr, Cb, T

struct Matrix {
    double rCr, rOffset, gCb, gCr, gOffset, bCb, bOffset;
};
constexpr double kLuma = 1.164;
constexpr Matrix kBt601{1.596, -223, 0.391, 0.813, 135, 2.018, -277};
constexpr Matrix kBt709{1.787, -247, 0.222, 0.531, 76, 2.112, -289};

// Truncated toward zero, then limited to a byte.
u8 Channel(double value) { return static_cast<u8>(std::clamp(static_cast<int>(value), 0, 255)); }

u8 Premultiplied(u8 channel, u8 alpha) { return static_cast<u8>((channel * alpha + 128) >> 8); }

DFBColor Converted(const u8* entry, const Matrix& m) {
    const double y = kLuma * entry[1];
    const double cr = entry[2];
    const double cb = entry[3];
    const u8 t = entry[4];
    const u8 r = Channel(y + m.rCr * cr + m.rOffset);
    const u8 g = Channel(y - m.gCb * cb - m.gCr * cr + m.gOffset);
    const u8 b = Channel(y + m.bCb * cb + m.bOffset);
    return DFBColor{t, Premultiplied(r, t), Premultiplied(g, t), Premultiplied(b, t)};
}

}  // namespace

int TextSTPresCtrlLoadPalette(const tag_TextSTPaletteDef* def, _IDirectFBPalette* palette) {
    if (!g_textstPresCtrl) {
        AppLog("TextSTPresCtrlLoadPalette: TextST Presentation Controller not created!");
        return -1;
    }
    if (!def || !palette) {
        AppLog("TextSTPresCtrlLoadPalette: NULL pointer!");
        return -5;
    }
    const tag_TextSTInfo* info = g_textstPresCtrl->info;
    DFBColor entries[kTextSTPaletteEntries] = {};
    IDirectFBPalette* current = info->palette;
    if (!current || current->GetEntries(current, entries, kTextSTPaletteEntries, 0) != DFB_OK) {
        AppLog("TextSTPresCtrlLoadPalette: Failed to get palette entries!");
        return -1;
    }
    const Matrix& matrix = info->colorSpace == 0 ? kBt601 : kBt709;
    if (def->entries)
        for (u32 at = 0; at + kEntryBytes <= def->length; at += kEntryBytes)
            entries[def->entries[at]] = Converted(def->entries + at, matrix);
    if (palette->SetEntries(palette, entries, kTextSTPaletteEntries, 0) != DFB_OK) {
        AppLog("TextSTPresCtrlLoadPalette: failed to set palette entries");
        return -1;
    }
    return 0;
}

int textstpresctrlCopyPalette(_IDirectFBPalette* from, _IDirectFBSurface* surface, const char* who) {
    unsigned int size = 0;
    if (from->GetSize(from, &size) != DFB_OK) {
        AppLog("%s(): Failed to get surface palette size!\n", who);
        return -1;
    }
    // Never more than a LUT8 palette holds, whatever the palette says.
    size = std::min<unsigned int>(size, kTextSTPaletteEntries);
    DFBColor entries[kTextSTPaletteEntries] = {};
    if (from->GetEntries(from, entries, size, 0) != DFB_OK) {
        AppLog("%s(): Failed to get surface palette entries!\n", who);
        return -1;
    }
    IDirectFBPalette* own = nullptr;
    if (surface->GetPalette(surface, &own) != DFB_OK || !own) {
        AppLog("%s(): Failed to get surface palette handle!\n", who);
        return -1;
    }
    const bool set = own->SetEntries(own, entries, size, 0) == DFB_OK;
    own->Release(own);
    if (!set) {
        AppLog("%s: Failed to set surface palette!", who);
        return -1;
    }
    return 0;
}

int TextSTPresCtrlSetPalette(_IDirectFBPalette* palette) {
    if (!g_textstPresCtrl) {
        AppLog("TextSTPresCtrlSetPalette: TextST Presentation Controller not created!");
        return -1;
    }
    if (!palette) {
        AppLog("TextSTPresCtrlSetPalette: NULL pointer!");
        return -5;
    }
    const tag_TextSTInfo* info = g_textstPresCtrl->info;
    for (IDirectFBSurface* view : {info->firstView, info->stereoscopic ? info->secondView : nullptr}) {
        if (!view) continue;
        if (textstpresctrlCopyPalette(palette, view, "TextSTPresCtrlSetPalette") != 0) return -1;
    }
    return 0;
}

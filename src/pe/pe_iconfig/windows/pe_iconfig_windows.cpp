// Video windows and scaling: fitting a source and a destination rectangle to
// the screen and applying them to a decode window, the geometry queries and
// the animated scaling effect.
#include "pe/pe_iconfig/windows/pe_iconfig_windows.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "decoder/bdvd_decode.h"
#include "decoder/bdvd_display.h"
#include "pe/pe_app/pe_app.h"
#include "pe/pe_iconfig/display/pe_iconfig_formats.h"
#include "pe/pe_iconfig/handle/pe_iconfig_internal.h"
#include "pe/pe_iconfig/handle/pe_iconfig_misc.h"
#include "pe/pe_iconfig/handle/pe_iconfig_switches.h"
#include "pe/pe_iconfig/display/pe_iconfig_video.h"
#include "pe/pe_istreamctrl/pe_istreamctrl.h"
#include "pe/pe_istreamctrl/pe_strm_handlers.h"
#include "util/env.h"
#include "util/log.h"

// Stamped by peiConfigScaleWindow with peGetTimeMsec after the platform has accepted new settings
// for window 0, and 0 until the first time. It is atomic, so it can be read without the
// configuration lock. PEiConfigureSetScalingEffect does not go through that function and leaves
// the stamp alone.
std::atomic<u32> g_pipScaleTimeMs{0};

namespace {

// The disc whose 853 x 120 clip makes the deinterlacer disturb the HDMI timing.
constexpr long kMisauthoredDeinterlacerDisc = 43;

// The source size stream control set up is trusted only inside these bounds.
constexpr u32 kInputMinWidth = 720, kInputMaxWidth = 1920;
constexpr u32 kInputMinHeight = 480, kInputMaxHeight = 1080;

// Geometry worked on in 64 bits, so that the caller's extreme values cannot
// overflow.
struct Box {
    // Positions may be negative and sizes may reach far past the screen while a Box is being
    // worked on; FitToScreen brings it back into range before RectOf narrows it.
    i64 x = 0, y = 0, w = 0, h = 0;
};

Box BoxOf(const _tagPE_ICONFIGURE_RECT& r) { return {r.x, r.y, r.width, r.height}; }
Box BoxOf(const bdvd_rect& r) { return {r.x, r.y, static_cast<i32>(r.width), static_cast<i32>(r.height)}; }
// Narrows to the platform's types, so the box must already be cut to the screen: a negative size
// would turn into a huge unsigned one here.
bdvd_rect RectOf(const Box& b) {
    return {static_cast<i32>(b.x), static_cast<i32>(b.y), static_cast<u32>(b.w), static_cast<u32>(b.h)};
}

// a x b / c of non-negative values, multiplying first and truncating. The
// product is taken in 64 bits: for any size a screen has this is the 32-bit
// result, and a window far larger than the screen cannot wrap it.
i64 MulDiv(i64 a, i64 b, i64 c) {
    // The early return also guards the division, because a window or clip of size 0 arrives here
    // as the divisor. A negative operand gives 0 rather than a negative share. The result is cut,
    // not rounded: 100 x 1280 / 1920 gives 66.
    if (a <= 0 || b <= 0 || c <= 0) return 0;
    return static_cast<i64>(static_cast<u64>(a) * static_cast<u64>(b) / static_cast<u64>(c));
}

// All zeros and unset are different things. An all-zero rectangle from a caller asks
// peiConfigScaleWindow to drop what was stored, while PE_ICONFIGURE_RECT_UNSET in the members
// marks a stored rectangle that holds no request.
bool IsZero(const _tagPE_ICONFIGURE_RECT& r) { return r.x == 0 && r.y == 0 && r.width == 0 && r.height == 0; }
bool IsZero(const bdvd_rect& r) { return r.x == 0 && r.y == 0 && r.width == 0 && r.height == 0; }
// Set: at least one member holds a value.
bool AnySet(const _tagPE_ICONFIGURE_RECT& r) {
    return r.x != PE_ICONFIGURE_RECT_UNSET || r.y != PE_ICONFIGURE_RECT_UNSET ||
           r.width != PE_ICONFIGURE_RECT_UNSET || r.height != PE_ICONFIGURE_RECT_UNSET;
}
// Stricter than AnySet: peiConfigGetClipRegion hands the rectangle out as it stands and so needs
// all four members, where one marker left over would be read as a coordinate.
bool AllSet(const _tagPE_ICONFIGURE_RECT& r) {
    return r.x != PE_ICONFIGURE_RECT_UNSET && r.y != PE_ICONFIGURE_RECT_UNSET &&
           r.width != PE_ICONFIGURE_RECT_UNSET && r.height != PE_ICONFIGURE_RECT_UNSET;
}
// What a stored position or clip is put back to on a reset; AnySet and AllSet are both false for
// it.
constexpr _tagPE_ICONFIGURE_RECT kUnset{PE_ICONFIGURE_RECT_UNSET, PE_ICONFIGURE_RECT_UNSET,
                                        PE_ICONFIGURE_RECT_UNSET, PE_ICONFIGURE_RECT_UNSET};

// Inside a decoded picture of inW x inH.
bool InsidePicture(const _tagPE_ICONFIGURE_RECT& s, u32 inW, u32 inH) {
    // The edges are inclusive, so the full picture passes, and so does a rectangle of size 0. The
    // sums are widened first because x + width of two large 32-bit values would overflow and could
    // look small enough.
    return s.x >= 0 && s.y >= 0 && s.width >= 0 && s.height >= 0 && i64{s.x} + s.width <= i64{inW} &&
           i64{s.y} + s.height <= i64{inH};
}

const char* WindowName(u32 primary) { return primary ? "Primary" : "Secondary"; }

// Exactly 1 selects the main window and any other value the second one. DecoderOf, StoredPosition
// and StoredClip use the same test, so window, decoder and stored rectangles belong together for
// any value passed in.
bdvd_decode_window* WindowOf(u32 primary) {
    return primary == 1 ? WexaDecodeWindow.load() : WexaDecodeWindowScnd.load();
}
bdvd_decode* DecoderOf(u32 primary) { return primary == 1 ? WexaDecode.load() : WexaDecodeScnd.load(); }

// Returns a reference into the handle, so assigning to the result changes the stored state. The
// position is kept in output pixels as the caller asked for it, before any cut to the screen.
_tagPE_ICONFIGURE_RECT& StoredPosition(tagICONFIGUREHANDLE* h, u32 primary) {
    return primary == 1 ? h->mainWindowPosition : h->pipWindowPosition;
}
// The clip is kept in pixels of the decoded picture, not in the window units the platform takes,
// so that it stays valid when the window changes size and can be converted again.
_tagPE_ICONFIGURE_RECT& StoredClip(tagICONFIGUREHANDLE* h, u32 primary) {
    return primary == 1 ? h->mainWindowClip : h->pipWindowClip;
}

// "(x,y,w,h)", or `none` when the rectangle is absent or unset.
struct RectText {
    // Built as a temporary inside the log call; its text lives until the end of that full
    // expression, which is long enough for the call but not for keeping the pointer. Four 32-bit
    // numbers with their signs and the punctuation need at most 50 bytes with the terminator.
    char text[64];
    RectText(const _tagPE_ICONFIGURE_RECT* r, const char* none, bool stored) {
        if (!r || (stored && !AnySet(*r)))
            snprintf(text, sizeof text, "%s", none);
        else
            snprintf(text, sizeof text, "(%li,%li,%li,%li)", long{r->x}, long{r->y}, long{r->width},
                     long{r->height});
    }
};

// Truncation of a non-negative float to an unsigned integer; what cannot be
// represented saturates instead of being undefined.
u32 FloatToU32(float v) {
    // Written as a negated comparison so that NaN lands here too and becomes 0, along with zero
    // and negative values.
    if (!(v > 0.0f)) return 0;
    // 4294967296 is 2 to the 32nd, the first value a u32 cannot hold; converting it or anything
    // larger would be undefined behaviour.
    if (v >= 4294967296.0f) return 0xFFFFFFFFu;
    return static_cast<u32>(v);
}

bool MisauthoredIs(long number) {
    // The variable is read again on each call. An unset variable matches nothing, and strtol stops
    // at the first character that is not a digit, so "43" and "43 x" both match 43.
    const auto value = EnvGet("MISAUTHORED");
    return value && std::strtol(value->c_str(), nullptr, 10) == number;
}

// The stored clip when all four members are set, else the whole decoded picture.
u32 peiConfigGetClipRegion(void* pe, u32 primary, _tagPE_ICONFIGURE_RECT* clip) {
    // The result is in pixels of the decoded picture in both cases, ready to be set against the
    // input size. Takes no lock itself; the callers in this file hold it.
    const _tagPE_ICONFIGURE_RECT& stored = StoredClip(PeConfigOf(pe), primary);
    if (AllSet(stored)) {
        *clip = stored;
        return PE_SUCCESS;
    }
    // Without a complete stored clip the input size has to be known, so this path can fail where
    // the stored one cannot.
    u32 inW = 0, inH = 0;
    if (peiConfigGetInputVideoSize(pe, primary, &inW, &inH) != PE_SUCCESS) return PE_FAILURE;
    *clip = {0, 0, static_cast<i32>(inW), static_cast<i32>(inH)};
    return PE_SUCCESS;
}

// Clip in window units of a window P wide and high, from a source rectangle.
Box ClipFromSource(const _tagPE_ICONFIGURE_RECT& s, const Box& p, u32 inW, u32 inH) {
    // The platform wants the clip measured on the picture as scaled to the window, so each source
    // value is multiplied by window size over picture size. For a 1920x1080 picture in a 960x540
    // window, the source {480,270,960,540} becomes {240,135,480,270}.
    return {MulDiv(s.x, p.w, inW), MulDiv(s.y, p.h, inH), MulDiv(p.w, s.width, inW),
            MulDiv(p.h, s.height, inH)};
}

// Cuts the part of P outside a W x H screen and trims the clip C to match.
void FitToScreen(Box& p, Box& c, i64 W, i64 H) {
    // The original size is kept because p shrinks below, while both the cuts and the clip are
    // still expressed against the uncut window.
    const i64 w0 = p.w, h0 = p.h;
    // A window wholly outside the screen, or only touching its edge, gets size 0. The rescaling at
    // the end then brings the clip to 0 as well, since MulDiv answers 0 for a zero factor.
    if (p.x + p.w <= 0 || p.x >= W || p.y + p.h <= 0 || p.y >= H) {
        p.w = 0;
        p.h = 0;
    } else {
        // Pixels cut off at the left, right, top and bottom. The left cut comes before the right
        // one, and the top before the bottom, because the second test of each pair relies on the
        // position and size the first has corrected.
        i64 dl = 0, dr = 0, dt = 0, db = 0;
        // Example: a window at x = -100, 1000 wide, with a clip of 1000 from 0. The cut is dl =
        // 100, the window becomes 900 wide at 0, and the clip becomes 900 wide from 100. Rescaled
        // by 900 / 1000 at the end, the clip is 810 wide from 90, which is the right nine tenths
        // of the picture.
        if (p.x < 0) {
            dl = -p.x;
            p.w += p.x;
            p.x = 0;
        }
        if (p.x + p.w > W) {
            dr = p.x + p.w - W;
            p.w = W - p.x;
        }
        if (p.y < 0) {
            dt = -p.y;
            p.h += p.y;
            p.y = 0;
        }
        if (p.y + p.h > H) {
            db = p.y + p.h - H;
            p.h = H - p.y;
        }
        // The cuts are output pixels of a window w0 x h0 showing c; the clip
        // loses the same share of itself, in its own (zoomed) units.
        const i64 cl = MulDiv(dl, c.w, w0), cr = MulDiv(dr, c.w, w0);
        const i64 ct = MulDiv(dt, c.h, h0), cb = MulDiv(db, c.h, h0);
        c.x += cl;
        // Held at 0 because a clip narrower than the sum of its two cuts would otherwise go
        // negative and be read as a huge size by the platform.
        c.w = std::max<i64>(0, c.w - cl - cr);
        c.y += ct;
        c.h = std::max<i64>(0, c.h - ct - cb);
    }
    // The clip is in units of the window's old size; bring it to the new one.
    if (p.w != w0) {
        c.x = MulDiv(c.x, p.w, w0);
        c.w = MulDiv(c.w, p.w, w0);
    }
    if (p.h != h0) {
        c.y = MulDiv(c.y, p.h, h0);
        c.h = MulDiv(c.h, p.h, h0);
    }
}

}  // namespace

// ---- the core ----------------------------------------------------------------

u32 peiConfigGetInputVideoSize(void* pe, u32 primary, u32* width, u32* height) {
    // Prefers the size stream control recorded and asks the decoder when that is missing or out of
    // bounds. Both outputs are written even on failure, so a caller that carries on after
    // PE_FAILURE has to reset them itself.
    u32 w = 0, h = 0;
    // Loaded once, so the null test and the reads below use the same pointer. A null handle is
    // allowed here and simply leads to the decoder's answer.
    const tagISTREAMCTRLHANDLE* strm = pe ? static_cast<tagPEHANDLE*>(pe)->hIStreamCtrl.load() : nullptr;
    if (strm) {
        w = primary == 1 ? strm->PrimarySrcWidth : strm->SecondarySrcWidth;
        h = primary == 1 ? strm->PrimarySrcHeight : strm->SecondarySrcHeight;
    }
    // The initial zeros fail the lower bounds, so having no stream control takes this path as
    // well. A second picture smaller than 720x480 is also measured by the decoder; 720x480 itself
    // is still accepted from stream control.
    if (w < kInputMinWidth || w > kInputMaxWidth || h < kInputMinHeight || h > kInputMaxHeight) {
        bdvd_decode_status status{};
        if (bdvd_decode_get_status(DecoderOf(primary), &status) == bdvd_ok) {
            w = status.source_width;
            h = status.source_height;
        } else {
            w = 0;
            h = 0;
        }
    }
    *width = w;
    *height = h;
    // Callers divide by these values, so success guarantees that both are non-zero.
    if (w == 0 || h == 0) {
        AppLog("%s -- could not determine input video size\n", __func__);
        return PE_FAILURE;
    }
    return PE_SUCCESS;
}

// Takes two steps: the display names the format in use, and the format's settings give its size.
// The answer is therefore the current output size, which can differ from the one in force when a
// window was last placed.
u32 peiConfigGetVideoOutputSettings(_tagPE_ICONFIGURE_VIDEO_OUTPUT_SETTINGS* settings) {
    bdvd_display_settings display{};
    if (bdvd_display_get(WexaDisplay, &display) != bdvd_ok) {
        AppLog("%s -- bdvd_display_get failed\n", __func__);
        return PE_FAILURE;
    }
    bdvd_video_format_settings format{};
    if (bdvd_video_get_format_settings(display.format, &format) != bdvd_ok) {
        AppLog("%s -- bdvd_video_get_format_settings failed\n", __func__);
        return PE_FAILURE;
    }
    *settings = {format.width, format.height, {format.more[0], format.more[1]}};
    return PE_SUCCESS;
}

// Looks in three places in turn: the position last requested, the position the platform reports,
// and the whole output. The requested one comes first because the platform holds only the part
// that was fitted to the screen, so a window moved partly outside would otherwise lose its full
// size.
u32 peiConfigGetVideoArea(void* pe, u32 primary, _tagPE_ICONFIGURE_RECT* area) {
    const _tagPE_ICONFIGURE_RECT& stored = StoredPosition(PeConfigOf(pe), primary);
    if (AnySet(stored)) {
        *area = stored;
        return PE_SUCCESS;
    }
    bdvd_decode_window_settings window{};
    if (bdvd_decode_window_get(WindowOf(primary), &window) != bdvd_ok) {
        AppLog("%s -- bdvd_decode_window_get failed\n", __func__);
        return PE_FAILURE;
    }
    // A platform position of all zeros is taken as "not placed yet" and answered with the whole
    // output below.
    if (!IsZero(window.position)) {
        *area = {window.position.x, window.position.y, static_cast<i32>(window.position.width),
                 static_cast<i32>(window.position.height)};
        return PE_SUCCESS;
    }
    _tagPE_ICONFIGURE_VIDEO_OUTPUT_SETTINGS out{};
    if (peiConfigGetVideoOutputSettings(&out) != PE_SUCCESS) {
        AppLog("%s -- peiConfigGetVideoOutputSettings failed\n", __func__);
        return PE_FAILURE;
    }
    *area = {0, 0, static_cast<i32>(out.width), static_cast<i32>(out.height)};
    return PE_SUCCESS;
}

// Computes position and clip, fits them to the screen, applies them and then remembers the
// request. For src and dst alike, null means keep what is in force, all zeros means reset, and
// other values are a new request. It takes no lock; the exported functions in this file take the
// one from PeBdvdMutexOf before calling, and it has to be held because the window settings are
// read, changed and written back.
u32 peiConfigScaleWindow(void* pe, u32 primary, const _tagPE_ICONFIGURE_RECT* src,
                         const _tagPE_ICONFIGURE_RECT* dst) {
    tagICONFIGUREHANDLE* h = nullptr;
    if (const u32 rc = PeConfigCheck(pe, &h); rc != PE_SUCCESS) return rc;
    bdvd_decode_window* window = WindowOf(primary);
    _tagPE_ICONFIGURE_RECT& storedPos = StoredPosition(h, primary);
    _tagPE_ICONFIGURE_RECT& storedClip = StoredClip(h, primary);
    if (PeTraceScaling()) {
        AppLog("%s -- primary=%s, pSrc=%s, pDst=%s, clip=%s, position=%s\n", __func__, WindowName(primary),
               RectText(src, "NULL", false).text, RectText(dst, "NULL", false).text,
               RectText(&storedClip, "?", true).text, RectText(&storedPos, "?", true).text);
    }

    // A window of negative size has no meaning on the screen, and its width
    // would reach the platform as a huge unsigned size.
    if (dst && (dst->width < 0 || dst->height < 0)) {
        AppLog("%s -- destination size %ldx%ld is negative\n", __func__, long{dst->width}, long{dst->height});
        return PE_INVALID_PARAM;
    }

    _tagPE_ICONFIGURE_VIDEO_OUTPUT_SETTINGS out{};
    if (peiConfigGetVideoOutputSettings(&out) != PE_SUCCESS) {
        AppLog("%s -- peiConfigGetVideoOutputSettings failed\n", __func__);
        return PE_FAILURE;
    }
    // Read first and written back whole at the end, so that the settings this function does not
    // touch keep their values.
    bdvd_decode_window_settings settings{};
    if (bdvd_decode_window_get(window, &settings) != bdvd_ok) {
        AppLog("%s -- bdvd_decode_window_get failed\n", __func__);
        return PE_FAILURE;
    }
    const i64 W = out.width, H = out.height;

    // The reset request is remembered in flags before the pointers are cleared. From here on, a
    // null pointer means no rectangle to work with, and only the flags tell a reset from an
    // omitted argument.
    const bool dstZero = dst && IsZero(*dst);
    const bool srcZero = src && IsZero(*src);
    if (dstZero) dst = nullptr;
    if (srcZero) src = nullptr;

    u32 inW = 0, inH = 0;
    // Asked for only when a clip has to be derived, and then kept. A move or resize without any
    // clip therefore works even while the picture size is not yet known.
    auto inputSize = [&]() {
        if (inW) return true;
        if (peiConfigGetInputVideoSize(pe, primary, &inW, &inH) == PE_SUCCESS) return true;
        AppLog("%s -- peiConfigGetInputVideoSize failed\n", __func__);
        return false;
    };
    // Uses *src without a test, so it may be called only in branches where src is set. The range
    // check comes before the conversion because MulDiv would silently turn a negative coordinate
    // into 0.
    auto clipFromSource = [&](const Box& p, Box& c) {
        if (!inputSize()) return false;
        if (!InsidePicture(*src, inW, inH)) {
            AppLog("%s -- source region (%ld, %ld) %ldx%ld is out of range\n", __func__, long{src->x},
                   long{src->y}, long{src->width}, long{src->height});
            return false;
        }
        c = ClipFromSource(*src, p, inW, inH);
        return true;
    };

    Box p, c;
    // Only a clip was given, so the window must come from elsewhere: the full screen on a reset,
    // else the last requested position, else the platform's own, where all zeros again stands for
    // the full screen. The requested position is preferred because the platform's has already been
    // cut to the screen.
    if (!dst && src) {
        if (dstZero) {
            p = {0, 0, W, H};
            if (PeTraceScaling())
                AppLog("%s(): Re-initialize window position - Assuming full screen because nothing is set\n",
                       __func__);
        } else if (AnySet(storedPos)) {
            p = BoxOf(storedPos);
            if (PeTraceScaling())
                AppLog("%s(): Re-initialize window position - using previously set position\n", __func__);
        } else if (IsZero(settings.position)) {
            p = {0, 0, W, H};
            if (PeTraceScaling())
                AppLog("%s(): Re-initialize window position - Assuming full screen because nothing is set\n",
                       __func__);
        } else {
            p = BoxOf(settings.position);
        }
        if (!clipFromSource(p, c)) return PE_FAILURE;
    } else if (dst) {
        p = BoxOf(*dst);
        if (src) {
            if (!clipFromSource(p, c)) return PE_FAILURE;
        } else if (srcZero || !AnySet(storedClip)) {
            c = {0, 0, p.w, p.h};
            if (PeTraceScaling()) AppLog("%s(): Re-initialize clipping - no clip region set\n", __func__);
        } else {
            if (PeTraceScaling())
                AppLog("%s(): Re-initialize clipping - translating previous clip region\n", __func__);
            if (!inputSize()) return PE_FAILURE;
            // The stored clip is in picture pixels and has to be converted for the new window
            // size; the platform's current clip would still be in units of the old one. With
            // {0,0,960,540} stored for a 1920x1080 picture, a 640x360 window gets {0,0,320,180}.
            c = ClipFromSource(storedClip, p, inW, inH);
        }
    } else {
        // Nothing to compute from: each rectangle is either zeroed by its reset or taken from the
        // platform unchanged. With both arguments null, the current geometry is simply applied
        // again.
        p = dstZero ? Box{} : BoxOf(settings.position);
        c = srcZero ? Box{} : BoxOf(settings.clip);
    }

    if (PeTraceScaling()) {
        AppLog("%s -- line %i -- new window position=(%i,%i,%i,%i), clip_rect=(%i,%i,%i,%i)\n", __func__,
               __LINE__, int(p.x), int(p.y), int(p.w), int(p.h), int(c.x), int(c.y), int(c.w), int(c.h));
    }
    if (!dst && !src) {
        // A reset position with a clip still in force needs a real window for that clip to refer
        // to, so the full screen is written out. If the clip is reset too or is empty, the zeros
        // stay.
        if (dstZero && !srcZero && c.w != 0 && c.h != 0) p = {0, 0, W, H};
    } else {
        // Skipped when neither rectangle was given, because those values are zeros, the platform's
        // own or the full screen.
        FitToScreen(p, c, W, H);
    }
    if (PeTraceScaling()) {
        AppLog("%s -- line %i -- fit window position=(%i,%i,%i,%i), clip_rect=(%i,%i,%i,%i)\n", __func__,
               __LINE__, int(p.x), int(p.y), int(p.w), int(p.h), int(c.x), int(c.y), int(c.w), int(c.h));
    }

    // Set afresh on each call, so switching it off below lasts only until the next call with a
    // different clip. The clip compared is the fitted one in window units, and the environment is
    // read only when its size matches.
    settings.deinterlacer_enable = 1;
    if (c.w == 853 && c.h == 120 && MisauthoredIs(kMisauthoredDeinterlacerDisc)) {
        AppLog("%s: turn off deinterlacer for JTD800 as it caused some timing issues with HDMI\n", __func__);
        settings.deinterlacer_enable = 0;
    }
    settings.position = RectOf(p);
    settings.clip = RectOf(c);
    if (bdvd_decode_window_set(window, &settings) != bdvd_ok) {
        AppLog("%s -- bdvd_decode_window_set failed\n", __func__);
        return PE_FAILURE;
    }

    if (primary == 0) {
        g_pipScaleTimeMs = peGetTimeMsec();
        if (PeTraceScaling())
            AppLog("%s: PIP window was scaled at time %ums\n", __func__, g_pipScaleTimeMs.load());
    }

    // Stored only after the platform accepted the settings, so a failed call leaves the previous
    // request in force. The rectangles are the caller's own, not the fitted ones: a window pushed
    // partly off the screen and later moved back regains its full size and clip.
    if (dst)
        storedPos = *dst;
    else if (dstZero)
        storedPos = kUnset;
    if (src)
        storedClip = *src;
    else if (srcZero)
        storedClip = kUnset;
    return PE_SUCCESS;
}

extern "C" {

// ---- setting a window -----------------------------------------------------------

u32 PEiConfigureScaleSourceWindowToDestination(void* pe, u32 primary, const _tagPE_ICONFIGURE_RECT* src,
                                               const _tagPE_ICONFIGURE_RECT* dst) {
    tagICONFIGUREHANDLE* h = nullptr;
    // The handle is checked before the lock is taken, since the mutex is looked up through it. The
    // result of the scaling is passed on unchanged, so the caller can tell PE_INVALID_PARAM for a
    // negative size from PE_FAILURE.
    if (const u32 rc = PeConfigCheck(pe, &h); rc != PE_SUCCESS) return rc;
    PeConfigLock lock(PeBdvdMutexOf(pe));
    if (PeTraceScaling())
        AppLog("%s(): Calling peiConfigScaleWindow for %s window\n", __func__, WindowName(primary));
    return peiConfigScaleWindow(pe, primary, src, dst);
}

u32 PEiConfigureSetClipRegion(void* pe, u32 primary, const _tagPE_ICONFIGURE_RECT* src) {
    if (!pe) return PE_INVALID_HANDLE;
    if (!src) return PE_NULL_POINTER;
    tagICONFIGUREHANDLE* h = nullptr;
    if (const u32 rc = PeConfigCheck(pe, &h); rc != PE_SUCCESS) return rc;
    PeConfigLock lock(PeBdvdMutexOf(pe));
    if (PeTraceScaling())
        AppLog("%s(): Calling peiConfigScaleWindow for %s window\n", __func__, WindowName(primary));
    // Null for the destination keeps the window where it is and changes only the clip. An all-zero
    // src resets the clip, and any error inside is reported as PE_FAILURE.
    if (peiConfigScaleWindow(pe, primary, src, nullptr) != PE_SUCCESS) {
        AppLog("%s -- peiConfigScaleWindow failed\n", __func__);
        return PE_FAILURE;
    }
    return PE_SUCCESS;
}

u32 PEiConfigureSetVideoPosition(void* pe, u32 primary, i32 x, i32 y) {
    tagICONFIGUREHANDLE* h = nullptr;
    if (const u32 rc = PeConfigCheck(pe, &h); rc != PE_SUCCESS) return rc;
    PeConfigLock lock(PeBdvdMutexOf(pe));
    _tagPE_ICONFIGURE_RECT area{};
    // Reading the area and applying it happen under one lock, so no other holder of it can resize
    // the window in between. The size is the last requested one: with {100,100,640,360} stored, a
    // move to 200, 50 asks for {200,50,640,360}, and a stored clip is kept.
    if (peiConfigGetVideoArea(pe, primary, &area) != PE_SUCCESS) {
        AppLog("%s -- peiConfigGetVideoArea failed\n", __func__);
        return PE_FAILURE;
    }
    area.x = x;
    area.y = y;
    if (PeTraceScaling())
        AppLog("%s(): Calling peiConfigScaleWindow for %s window, new pos, x=%ld, y=%ld\n", __func__,
               WindowName(primary), long{x}, long{y});
    if (peiConfigScaleWindow(pe, primary, nullptr, &area) != PE_SUCCESS) {
        AppLog("%s -- peiConfigScaleWindow failed\n", __func__);
        return PE_FAILURE;
    }
    return PE_SUCCESS;
}

u32 PEiConfigureSetScalingFactors(void* pe, u32 primary, float horizontal, float vertical) {
    tagICONFIGUREHANDLE* h = nullptr;
    if (const u32 rc = PeConfigCheck(pe, &h); rc != PE_SUCCESS) return rc;
    u32 inW = 0, inH = 0;
    // Called before this function takes the lock, because the exported query takes the same lock
    // itself.
    if (PEiConfigureGetInputVideoSize(pe, primary, &inW, &inH) != PE_SUCCESS) return PE_FAILURE;
    // The factors refer to the decoded picture, not to the present window, so repeated calls do
    // not add up: 0.5 on a 1920x1080 picture gives 960x540 each time. Fractions of a pixel are
    // dropped.
    const u32 width = FloatToU32(static_cast<float>(inW) * horizontal);
    const u32 height = FloatToU32(static_cast<float>(inH) * vertical);
    // Rectangle members are signed, so a size above INT32_MAX would turn negative in the casts
    // below. The saturated value from FloatToU32 is caught here as well.
    if (width > INT32_MAX || height > INT32_MAX) {
        AppLog("%s -- scaling (hor=%f, vert=%f) is out of range\n", __func__, double{horizontal},
               double{vertical});
        return PE_INVALID_PARAM;
    }
    PeConfigLock lock(PeBdvdMutexOf(pe));
    _tagPE_ICONFIGURE_RECT area{};
    if (peiConfigGetVideoArea(pe, primary, &area) != PE_SUCCESS) {
        AppLog("%s -- peiConfigGetVideoArea failed\n", __func__);
        return PE_FAILURE;
    }
    area.width = static_cast<i32>(width);
    area.height = static_cast<i32>(height);
    if (PeTraceScaling())
        AppLog("%s(): Calling peiConfigScaleWindow for %s window, scaling (hor=%f, vert=%f) => w=%ld,h=%ld\n",
               __func__, WindowName(primary), double{horizontal}, double{vertical}, long{area.width},
               long{area.height});
    if (peiConfigScaleWindow(pe, primary, nullptr, &area) != PE_SUCCESS) {
        AppLog("%s -- peiConfigScaleWindow failed\n", __func__);
        return PE_FAILURE;
    }
    return PE_SUCCESS;
}

// Lets the platform animate the window from its present geometry to a target, with count passed
// straight through. Unlike peiConfigScaleWindow it neither fits the target to the screen nor reads
// all-zero rectangles as a reset. The size is a fraction of the output, numerator over
// denominator, and applies to width and height alike.
u32 PEiConfigureSetScalingEffect(void* pe, u32 primary, i32 x, i32 y, u8 numerator, u8 denominator,
                                 const _tagPE_ICONFIGURE_RECT* clip, u8 count) {
    if (!pe) {
        AppLogBare("PEiConfigureSetScalingEffect: PE_INVALID_HANDLE!\n");
        return PE_INVALID_HANDLE;
    }
    if (denominator == 0) {
        AppLogBare("PEiConfigureSetScalingEffect: scalefactor_denom cannot be zero!\n");
        return PE_INVALID_PARAM;
    }
    if (!clip) {
        AppLogBare("PEiConfigureSetScalingEffect: PE_NULL_POINTER!\n");
        return PE_NULL_POINTER;
    }
    tagICONFIGUREHANDLE* h = nullptr;
    if (const u32 rc = PeConfigCheck(pe, &h); rc != PE_SUCCESS) return rc;
    PeConfigLock lock(PeBdvdMutexOf(pe));
    u32 inW = 0, inH = 0;
    if (peiConfigGetInputVideoSize(pe, primary, &inW, &inH) != PE_SUCCESS) {
        AppLog("%s -- peiConfigGetInputVideoSize failed\n", __func__);
        return PE_FAILURE;
    }
    if (!InsidePicture(*clip, inW, inH)) {
        AppLog("%s -- clip rectangle (%ld, %ld) %ldx%ld is out of range\n", __func__, long{clip->x},
               long{clip->y}, long{clip->width}, long{clip->height});
        return PE_FAILURE;
    }
    _tagPE_ICONFIGURE_VIDEO_OUTPUT_SETTINGS out{};
    if (peiConfigGetVideoOutputSettings(&out) != PE_SUCCESS) {
        AppLog("%s -- peiConfigGetVideoOutputSettings failed\n", __func__);
        return PE_FAILURE;
    }
    // The starting point is what was last requested, where there is such a request. As the target
    // is stored at the end, a following effect starts where this one was told to finish.
    _tagPE_ICONFIGURE_RECT area{};
    if (peiConfigGetVideoArea(pe, primary, &area) != PE_SUCCESS) {
        AppLog("%s -- peiConfigGetVideoArea failed\n", __func__);
        return PE_FAILURE;
    }
    _tagPE_ICONFIGURE_RECT start{};
    if (peiConfigGetClipRegion(pe, primary, &start) != PE_SUCCESS) {
        AppLog("%s -- peiConfigGetClipRegion failed\n", __func__);
        return PE_FAILURE;
    }
    // Every value goes over as a fraction of its own reference: clips against the decoded picture,
    // positions and sizes against the output. The references must not be mixed, because the two
    // sizes usually differ.
    auto f = [](i32 value, u32 reference) { return bdvd_fraction{static_cast<u32>(value), reference}; };
    const bdvd_window_scaling from{f(start.x, inW),          f(start.y, inH),           f(start.width, inW),
                                   f(start.height, inH),     f(area.x, out.width),      f(area.y, out.height),
                                   f(area.width, out.width), f(area.height, out.height)};
    const bdvd_fraction size{numerator, denominator};
    const bdvd_window_scaling to{f(clip->x, inW),
                                 f(clip->y, inH),
                                 f(clip->width, inW),
                                 f(clip->height, inH),
                                 f(x, out.width),
                                 f(y, out.height),
                                 size,
                                 size};
    if (bdvd_display_window_scaling(WindowOf(primary), &from, &to, count, 0, 0, 0) != bdvd_ok) {
        AppLog("%s -- bdvd_display_window_scaling failed\n", __func__);
        return PE_FAILURE;
    }
    // Stored as pixels to match the other setters: 1/2 on a 1920x1080 output is remembered as
    // 960x540. The multiplication comes first so that the integer division does not reduce a
    // factor below 1 to 0.
    StoredPosition(h, primary) = {x, y, static_cast<i32>(u32{numerator} * out.width / denominator),
                                  static_cast<i32>(u32{numerator} * out.height / denominator)};
    StoredClip(h, primary) = *clip;
    return PE_SUCCESS;
}

// ---- queries ----------------------------------------------------------------------

u32 PEiConfigureGetVideoArea(void* pe, u32 primary, _tagPE_ICONFIGURE_RECT* area) {
    if (!pe) return PE_INVALID_HANDLE;
    if (!area) return PE_NULL_POINTER;
    tagICONFIGUREHANDLE* h = nullptr;
    if (const u32 rc = PeConfigCheck(pe, &h); rc != PE_SUCCESS) return rc;
    PeConfigLock lock(PeBdvdMutexOf(pe));
    return peiConfigGetVideoArea(pe, primary, area);
}

u32 PEiConfigureGetVideoPosition(void* pe, u32 primary, i32* x, i32* y) {
    if (!pe) return PE_INVALID_HANDLE;
    if (!x || !y) return PE_NULL_POINTER;
    _tagPE_ICONFIGURE_RECT area{};
    // Takes no lock of its own, because the query called here does. The caller's variables are
    // written only on success.
    if (const u32 rc = PEiConfigureGetVideoArea(pe, primary, &area); rc != PE_SUCCESS) return rc;
    *x = area.x;
    *y = area.y;
    return PE_SUCCESS;
}

u32 PEiConfigureGetVideoSize(void* pe, u32 primary, u32* width, u32* height) {
    if (!pe) return PE_INVALID_HANDLE;
    if (!width || !height) return PE_NULL_POINTER;
    _tagPE_ICONFIGURE_RECT area{};
    if (const u32 rc = PEiConfigureGetVideoArea(pe, primary, &area); rc != PE_SUCCESS) return rc;
    *width = static_cast<u32>(area.width);
    *height = static_cast<u32>(area.height);
    return PE_SUCCESS;
}

// Clamps both edges of the area to the screen and takes the difference. The area {-100,50,800,600}
// on a 1920x1080 output has its edges at 0 and 700 across and gives {0,50,700,600}. A window
// wholly outside gets both edges on the same border and so a size of 0 on that axis.
u32 PEiConfigureGetVideoAreaOnScreen(void* pe, u32 primary, _tagPE_ICONFIGURE_RECT* onScreen) {
    if (!pe) return PE_INVALID_HANDLE;
    if (!onScreen) return PE_NULL_POINTER;
    tagICONFIGUREHANDLE* h = nullptr;
    if (const u32 rc = PeConfigCheck(pe, &h); rc != PE_SUCCESS) return rc;
    PeConfigLock lock(PeBdvdMutexOf(pe));
    _tagPE_ICONFIGURE_VIDEO_OUTPUT_SETTINGS out{};
    _tagPE_ICONFIGURE_RECT a{};
    if (peiConfigGetVideoOutputSettings(&out) != PE_SUCCESS ||
        peiConfigGetVideoArea(pe, primary, &a) != PE_SUCCESS)
        return PE_FAILURE;
    const i64 W = out.width, H = out.height;
    auto clamp = [](i64 v, i64 hi) { return v < 0 ? 0 : (v > hi ? hi : v); };
    const i64 left = clamp(a.x, W), top = clamp(a.y, H);
    // Widened before adding, since position plus size can exceed 32 bits.
    const i64 right = clamp(i64{a.x} + a.width, W), bottom = clamp(i64{a.y} + a.height, H);
    *onScreen = {static_cast<i32>(left), static_cast<i32>(top), static_cast<i32>(right - left),
                 static_cast<i32>(bottom - top)};
    return PE_SUCCESS;
}

u32 PEiConfigureGetClipRegion(void* pe, u32 primary, _tagPE_ICONFIGURE_RECT* clip) {
    if (!pe) return PE_INVALID_HANDLE;
    if (!clip) return PE_NULL_POINTER;
    tagICONFIGUREHANDLE* h = nullptr;
    if (const u32 rc = PeConfigCheck(pe, &h); rc != PE_SUCCESS) return rc;
    PeConfigLock lock(PeBdvdMutexOf(pe));
    return peiConfigGetClipRegion(pe, primary, clip);
}

u32 PEiConfigureGetInputVideoSize(void* pe, u32 primary, u32* width, u32* height) {
    if (!pe) return PE_INVALID_HANDLE;
    if (!width || !height) return PE_NULL_POINTER;
    PeConfigLock lock(PeBdvdMutexOf(pe));
    return peiConfigGetInputVideoSize(pe, primary, width, height);
}

u32 PEiConfigureGetVideoOutputSettings(void* pe, _tagPE_ICONFIGURE_VIDEO_OUTPUT_SETTINGS* settings) {
    if (!pe) return PE_INVALID_HANDLE;
    if (!settings) return PE_NULL_POINTER;
    PeConfigLock lock(PeBdvdMutexOf(pe));
    return peiConfigGetVideoOutputSettings(settings);
}

// The inverse of PEiConfigureSetScalingFactors: window size over picture size, so a 960 wide
// window on a 1920 wide picture gives 0.5. Success from the input size query means neither divisor
// is 0. As pixels were cut to whole numbers when setting, the factor read back can be slightly
// smaller than the one set.
u32 PEiConfigureGetScalingFactors(void* pe, u32 primary, float* horizontal, float* vertical) {
    if (!pe) return PE_INVALID_HANDLE;
    if (!horizontal || !vertical) return PE_NULL_POINTER;
    tagICONFIGUREHANDLE* h = nullptr;
    if (const u32 rc = PeConfigCheck(pe, &h); rc != PE_SUCCESS) return rc;
    PeConfigLock lock(PeBdvdMutexOf(pe));
    _tagPE_ICONFIGURE_RECT area{};
    u32 inW = 0, inH = 0;
    if (peiConfigGetVideoArea(pe, primary, &area) != PE_SUCCESS ||
        peiConfigGetInputVideoSize(pe, primary, &inW, &inH) != PE_SUCCESS)
        return PE_FAILURE;
    *horizontal = static_cast<float>(static_cast<u32>(area.width)) / static_cast<float>(inW);
    *vertical = static_cast<float>(static_cast<u32>(area.height)) / static_cast<float>(inH);
    return PE_SUCCESS;
}

// Both rectangles are input and output: PE_FAILURE can mean that they now hold corrected values
// the caller may use instead. The same code is returned when the output size cannot be read, but
// then neither rectangle has been touched. The window itself is not changed.
u32 PEiConfigureCanScaleSourceWindowToDestination(void* pe, u32 primary, _tagPE_ICONFIGURE_RECT* src,
                                                  _tagPE_ICONFIGURE_RECT* dst) {
    if (!pe) return PE_INVALID_HANDLE;
    if (!src || !dst) return PE_NULL_POINTER;
    u32 inW = 0, inH = 0;
    // An unknown picture size counts as 0 x 0. Any source rectangle other than all zeros is then
    // reduced to zeros and reported as corrected, while the destination is still checked normally.
    if (PEiConfigureGetInputVideoSize(pe, primary, &inW, &inH) != PE_SUCCESS) inW = inH = 0;
    _tagPE_ICONFIGURE_VIDEO_OUTPUT_SETTINGS out{};
    if (PEiConfigureGetVideoOutputSettings(pe, &out) != PE_SUCCESS) return PE_FAILURE;

    // Raises a rectangle to the minimum size and pulls it inside limitW x
    // limitH; true when anything had to change. Sums are taken in 64 bits so
    // that a negative position (a huge unsigned one) cannot wrap into range.
    auto correct = [](_tagPE_ICONFIGURE_RECT& r, u32 minW, u32 minH, u32 limitW, u32 limitH) {
        bool raised = false;
        // Sizes are compared as unsigned, so a negative one passes the minimum as a huge number
        // and is brought down to the limit further on.
        if (static_cast<u32>(r.width) < minW) {
            r.width = static_cast<i32>(minW);
            raised = true;
        }
        if (static_cast<u32>(r.height) < minH) {
            r.height = static_cast<i32>(minH);
            raised = true;
        }
        auto beyond = [](i32 pos, i32 size, u32 limit) {
            return u64{static_cast<u32>(pos)} + static_cast<u32>(size) > limit;
        };
        if (!raised && !beyond(r.x, r.width, limitW) && !beyond(r.y, r.height, limitH)) return false;
        // The size is limited before the position is tested again, so that moving to 0 is enough
        // to make the rectangle fit. The position goes to 0 and not to the nearest place that
        // fits.
        if (static_cast<u32>(r.width) > limitW) r.width = static_cast<i32>(limitW);
        if (beyond(r.x, r.width, limitW)) r.x = 0;
        if (static_cast<u32>(r.height) > limitH) r.height = static_cast<i32>(limitH);
        if (beyond(r.y, r.height, limitH)) r.y = 0;
        return true;
    };
    constexpr u32 kMinDestination = 16;  // output pixels
    // A source region must cover at least half the picture each way. With 1920x1080,
    // {1200,0,800,540} is raised to 960 wide, would then end at 2160, and so becomes
    // {0,0,960,540}. Both calls are made before the results are combined, so both rectangles get
    // corrected even when the first already failed.
    const bool srcCorrected = correct(*src, inW / 2, inH / 2, inW, inH);
    const bool dstCorrected = correct(*dst, kMinDestination, kMinDestination, out.width, out.height);
    return srcCorrected || dstCorrected ? PE_FAILURE : PE_SUCCESS;
}

u32 PEiConfigureGetIsPanAndScan(void* pe, u32 primary, u32* panAndScan) {
    if (!pe) return PE_INVALID_HANDLE;
    if (!panAndScan) return PE_NULL_POINTER;
    PeConfigLock lock(PeBdvdMutexOf(pe));
    bdvd_decode_status status{};
    if (bdvd_decode_get_status(DecoderOf(primary), &status) != bdvd_ok) return PE_FAILURE;
    *panAndScan = status.pan_scan == 1 ? 1 : 0;
    return PE_SUCCESS;
}

// Takes no handle and no lock, and asks the main decoder only. On failure just value is cleared;
// the other fields keep what the caller had in them.
u32 PEiConfigureGetDecodeStatus(tagZEBU_AUDIO_DECODE_STATUS* record) {
    if (!record) return PE_NULL_POINTER;
    bdvd_decode_status status{};
    if (bdvd_decode_get_status(WexaDecode.load(), &status) != bdvd_ok) {
        record->value = 0;
        return PE_FAILURE;
    }
    record->value = status.audio_value;
    switch (status.ac3_coding_mode) {
        case 0:
            record->channelMode = 0;
            break;
        case 1:
        case 6:
            record->channelMode = 1;
            break;
        case 2:
            record->channelMode = 2;
            break;
        // For a coding mode not listed, value is cleared and channelMode keeps its earlier
        // content, though the call still succeeds. A caller should therefore look at value before
        // using channelMode.
        default:
            record->value = 0;
            break;
    }
    const u32 mode = status.audio_output_mode;
    record->multichannel = mode == 1 || mode == 3 || mode == 5 ? 1 : 0;
    return PE_SUCCESS;
}

u32 PEiConfigureGetDisplayMaxHorizontalSize(void* pe, u32* sizeCm) {
    tagICONFIGUREHANDLE* h = nullptr;
    if (const u32 rc = PeConfigCheck(pe, &h); rc != PE_SUCCESS) return rc;
    if (!sizeCm) return PE_NULL_POINTER;
    // Comes from the display information held in the handle. 0 means undefined and is passed on as
    // 0 with success; larger sizes are held at 255, so 300 is answered as 255.
    const u32 size = h->hdmiTxInfo.maxHorizontalSizeCm;
    if (size == 0) {
        AppLog("%s: Maximum horizontal size is undefined. Set the max horizontal size to 0x000.\n", __func__);
        *sizeCm = 0;
    } else if (size >= 255) {
        AppLog(
            "%s: Maximum horizontal size is greater than or equal to 255cm. Set the max horizontal size to "
            "255.\n",
            __func__);
        *sizeCm = 255;
    } else {
        *sizeCm = size;
    }
    return PE_SUCCESS;
}

u32 PEiConfigurePiPLumaKeyMode(void* pe, u32 enable) {
    AppLog("%s @ %d: ENTER\n", __func__, __LINE__);
    tagICONFIGUREHANDLE* h = nullptr;
    if (const u32 rc = PeConfigCheck(pe, &h); rc != PE_SUCCESS) return rc;
    // Any non-zero enable switches the mode on.
    PeConfigLock lock(PeBdvdMutexOf(pe));
    // The platform's answer changes nothing for the caller.
    (void)bdvd_display_enable_pip_luma_key_mode(WexaDisplay, enable != 0);
    return PE_SUCCESS;
}

// ---- capabilities ------------------------------------------------------------------

namespace {
constexpr float kMinScale = 0.0f, kMaxScale = 32.0f;
// Shared by both directions, which therefore report the same range. The exported functions ignore
// handle and window, so the answer does not depend on a valid handle; the outputs are written only
// when all three pointers are given.
u32 ArbitraryScaling(u32* supported, float* minimum, float* maximum) {
    if (!supported || !minimum || !maximum) return PE_NULL_POINTER;
    *supported = 1;
    *minimum = kMinScale;
    *maximum = kMaxScale;
    return PE_SUCCESS;
}
}  // namespace

u32 PEiConfigureGetSupportsArbitraryHorizontalScaling(void*, u32, u32* supported, float* minimum,
                                                      float* maximum) {
    return ArbitraryScaling(supported, minimum, maximum);
}

u32 PEiConfigureGetSupportsArbitraryVerticalScaling(void*, u32, u32* supported, float* minimum,
                                                    float* maximum) {
    return ArbitraryScaling(supported, minimum, maximum);
}

u32 PEiConfigureGetSupportsClipping(void*, u32, u32* supported) {
    if (!supported) return PE_NULL_POINTER;
    *supported = 1;
    return PE_SUCCESS;
}

u32 PEiConfigureGetPositioningCapability(void*, u32* capability) {
    // The output is cleared even though the call is not implemented, so a caller that ignores the
    // result does not read an undefined value. Here a null pointer is tolerated.
    if (capability) *capability = 0;
    return PE_NOT_IMPLEMENTED;
}

u32 PEiConfigureGetHorizontalScalingFactors(void*, u32, float*, u32*) { return PE_NOT_IMPLEMENTED; }
u32 PEiConfigureGetVerticalScalingFactors(void*, u32, float*, u32*) { return PE_NOT_IMPLEMENTED; }

// ---- stream control's calls ---------------------------------------------------------

u32 PEiConfigureGetGraphicsRects(void* pe, u32 sourceAspect, float src[4], float scr[4]) {
    tagICONFIGUREHANDLE* h = nullptr;
    if (const u32 rc = PeConfigCheck(pe, &h); rc != PE_SUCCESS) return rc;
    const tagISTREAMCTRLHANDLE* strm = static_cast<tagPEHANDLE*>(pe)->hIStreamCtrl;
    if (!strm) return PE_INVALID_STATE;
    if (!src || !scr) return PE_NULL_POINTER;
    _tagPE_ICONFIGURE_ASPECT_RATIO aspect = 0;
    if (PEiConfigureGetAspectRatio(pe, &aspect) != PE_SUCCESS) {
        AppLogBare("PEiConfigureGetGraphicsRects: PEiConfigureGetAspectRatio failed\n");
        return PE_FAILURE;
    }
    _tagPE_ICONFIGURE_VIDEO_FORMAT format = PE_ICONFIGURE_VIDEO_FORMAT_INVALID;
    if (PEiConfigureGetVideoOutput(pe, &format) != PE_SUCCESS) {
        AppLogBare("PEiConfigureGetGraphicsRects: PEiConfigureGetVideoOutput failed\n");
        return PE_FAILURE;
    }

    constexpr float k4x3 = 1.3333334f, k16x9 = 1.7777778f;
    // Fit keeps the whole surface and shrinks its place on the screen, Crop fills the screen and
    // takes less of the surface, and None stretches the whole surface over the whole screen.
    enum class Adapt { None, Fit, Crop };
    float R = 0;
    Adapt mode = Adapt::None;
    switch (aspect) {
        case PE_ICONFIGURE_ASPECT_RATIO_4X3_PANSCAN:
            R = k4x3, mode = Adapt::Crop;
            break;
        case PE_ICONFIGURE_ASPECT_RATIO_4X3_LETTERBOX:
            R = k4x3, mode = Adapt::Fit;
            break;
        case PE_ICONFIGURE_ASPECT_RATIO_4X3_LBOX_REMOVED:
            R = k4x3;
            break;
        case PE_ICONFIGURE_ASPECT_RATIO_16X9:
            R = k16x9;
            break;
        case PE_ICONFIGURE_ASPECT_RATIO_16X9_WINDOWBOX:
            R = k16x9, mode = Adapt::Fit;
            break;
        default:
            AppLogBare("PEiConfigureGetGraphicsRects: Invalid screen aspect ratio %i\n", int(aspect));
            return PE_FAILURE;
    }
    float S = 0;
    if (sourceAspect == 2) {
        S = k4x3;
    } else if (sourceAspect == 3) {
        S = k16x9;
    } else {
        AppLogBare("PEiConfigureGetGraphicsRects: Invalid source aspect ratio %i\n", int(sourceAspect));
        return PE_FAILURE;
    }

    // {x, y, width, height} as fractions of the surface (src) and of the screen (scr).
    float s[4] = {0, 0, 1, 1}, d[4] = {0, 0, 1, 1};
    if (mode == Adapt::Fit) {
        // The screen is narrower than the graphics: they keep the full width and lose height. For
        // 16:9 graphics on a 4:3 letterbox screen R / S is 0.75, so scr is {0, 0.125, 1, 0.75}.
        // The other branch covers 4:3 graphics in a 16:9 window box, giving {0.125, 0, 0.75, 1},
        // and leaves everything whole when the shapes are equal.
        if (R < S) {
            d[3] = R / S;
            d[1] = (1 - R / S) * 0.5f;
        } else {
            d[2] = S / R;
            d[0] = (1 - S / R) * 0.5f;
        }
    } else if (mode == Adapt::Crop) {
        // With 16:9 graphics on a 4:3 pan-and-scan screen, src becomes {0.125, 0, 0.75, 1}, the
        // middle three quarters. Crop is chosen only for a 4:3 screen, so the other branch is
        // reached only with equal shapes and changes nothing.
        if (R < S) {
            s[2] = R / S;
            s[0] = (1 - R / S) * 0.5f;
        } else {
            s[3] = S / R;
            s[1] = (1 - S / R) * 0.5f;
        }
    }

    // These adjustments work on the rectangles computed above and must follow them. The DVD types
    // take the first branch and so do not get the standard-definition corrections.
    const i32 type = strm->StreamType.load();
    if (type == PE_ISTREAMCTRL_STREAM_TYPE_DVD || type == PE_ISTREAMCTRL_STREAM_TYPE_DVD_VR) {
        // DVD graphics are authored for the wide picture as a whole: undo the cut or the box.
        if (S == k16x9 && aspect == PE_ICONFIGURE_ASPECT_RATIO_4X3_PANSCAN) {
            s[0] = 0;
            s[2] = 1;
        } else if (S == k16x9 && aspect == PE_ICONFIGURE_ASPECT_RATIO_4X3_LETTERBOX) {
            d[1] = 0;
            d[3] = 1;
        }
    } else if (S == k16x9 && format < kPeFormatCount && peiConfigFormats[format].lines < 720) {
        // Standard-definition corrections of the wide graphics on a 4:3 screen.
        if (aspect == PE_ICONFIGURE_ASPECT_RATIO_4X3_PANSCAN) {
            // Widens the part taken from 0.75 to 0.7515 without moving its left edge.
            s[2] = static_cast<float>(double{s[2]} + 0.0015);
        } else if (aspect == PE_ICONFIGURE_ASPECT_RATIO_4X3_LETTERBOX) {
            if (format == PE_ICONFIGURE_VIDEO_FORMAT_NTSC ||
                format == PE_ICONFIGURE_VIDEO_FORMAT_NTSC_JAPAN || format == PE_ICONFIGURE_VIDEO_FORMAT_PAL_M)
                d[3] = static_cast<float>(double{d[3]} + 0.001);
        } else if (aspect == PE_ICONFIGURE_ASPECT_RATIO_4X3_LBOX_REMOVED) {
            // No adaptation was made for this setting, so both values are set here outright.
            // 0.1111 above and below plus 0.7778 makes 1, which centres the graphics vertically.
            d[3] = 0.7778f;
            d[1] = 0.1111f;
        }
    }
    for (int i = 0; i < 4; ++i) {
        src[i] = s[i];
        scr[i] = d[i];
    }
    return PE_SUCCESS;
}

// Forgets the requests without touching the platform's window, which stays as it is until the next
// scaling call. Afterwards peiConfigGetVideoArea answers from the platform, peiConfigGetClipRegion
// gives the whole picture, and a new destination starts without a clip. It takes no lock itself.
u32 peResetWindowValues(void* pe, u32 primary) {
    tagICONFIGUREHANDLE* h = nullptr;
    if (const u32 rc = PeConfigCheck(pe, &h); rc != PE_SUCCESS) return rc;
    if (PeTraceScaling()) AppLog("%s(): Resetting %s window values\n", __func__, WindowName(primary));
    StoredPosition(h, primary) = kUnset;
    StoredClip(h, primary) = kUnset;
    return PE_SUCCESS;
}

}  // extern "C"

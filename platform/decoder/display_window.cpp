// Decode windows as records: settings as last set, the still kept from a
// closed decoder, scaling effects, and capture buffers of the picture shown.
#include <algorithm>

#include "decode_internal.h"

using namespace standin::decode;

namespace {

// Documented defaults: the whole output, shown, picture processing neutral,
// deinterlacing and 2:2 pull-down detection on, no 3D offsets.
bdvd_decode_window_settings Defaults(u32 index) {
    // The empty braces zero the fields that are not named below.
    bdvd_decode_window_settings s{};
    s.visible = 1;
    s.mode = index == bdvd_decode_window_pip ? 2 : 0;
    s.deinterlacer_enable = 1;
    s.reverse22_enable = 1;
    s.pg_offset_id = 0xFF;
    s.ig_offset_id = 0xFF;
    return s;
}

// Leaves the calling function with bdvd_err_failed, so code after it may use w and its record
// freely.
#define CHECK_WINDOW(g, w, name)                                             \
    do {                                                                     \
        if (!ValidWindow(w)) {                                               \
            (g).log("%s: not an open decode window (%p)", name, (void*)(w)); \
            return bdvd_err_failed;                                          \
        }                                                                    \
    } while (0)

// Looks for a started decoder whose output goes to this window. Empty slots are passed over, and
// null means that no such decoder runs.
bdvd_decode* DecoderOn(const bdvd_decode_window* w) {
    for (bdvd_decode* d : C().decoders)
        if (d && d->started && d->window == w) return d;
    return nullptr;
}

// Works the flag out anew from the settings, the kept still and the decoder, so it must run after
// a change to one of them. With visible 1, no decoder and a kept still the result is true; with
// visible 0 it is false whatever else holds.
void UpdateShown(bdvd_decode_window* w) {
    const bdvd_decode* d = DecoderOn(w);
    w->record->shows_picture = w->settings.visible && (w->still_kept || (d && d->video.presented_any));
}

}  // namespace

extern "C" {

bdvd_decode_window* bdvd_decode_window_open(u32 index, bdvd_display* display) {
    Guard g;
    g.call("bdvd_decode_window_open(%u, display %u)", index, ValidDisplay(display) ? display->index : 0);
    Core& c = C();
    if (!c.up) {
        g.log("bdvd_decode_window_open: the platform is not up");
        return nullptr;
    }
    // The index is a subscript into both window tables below, so it has to be in range first.
    if (index < bdvd_decode_window_main || index > bdvd_decode_window_secondary_display) {
        g.log("bdvd_decode_window_open: no window %u", index);
        return nullptr;
    }
    if (!ValidDisplay(display)) {
        g.log("bdvd_decode_window_open: window %u: not an open display (%p)", index, (void*)display);
        return nullptr;
    }
    if (c.windows[index]) {
        g.log("bdvd_decode_window_open: window %u is already open", index);
        return nullptr;
    }
    auto* w = new bdvd_decode_window;
    w->index = index;
    w->display = display;
    w->settings = Defaults(index);
    // The record sits in Core's table and outlives the window; w->record is only a pointer to it.
    // Clearing it here drops the counts of an earlier opening.
    auto& r = c.window_records[index];
    r = {};
    r.open = true;
    r.index = index;
    r.display = display->index;
    r.settings = w->settings;
    w->record = &r;
    c.windows[index] = w;
    return w;
}

// Everything that points at the window is detached or freed first, then the record is closed, and
// the window itself is deleted last, since its index and record are still needed until then.
bdvd_result bdvd_decode_window_close(bdvd_decode_window* w) {
    Guard g;
    g.call("bdvd_decode_window_close(%u)", WindowIndex(w));
    CHECK_WINDOW(g, w, "bdvd_decode_window_close");
    Core& c = C();
    // Decoders are not stopped; they merely lose their window.
    for (bdvd_decode* d : c.decoders)
        if (d && d->window == w) d->window = nullptr;
    // Captures belong to their window and are freed with it, so buffer pointers that a caller
    // still holds are invalid from here on. erase() returns the next element, which is why only
    // the other branch advances.
    for (auto it = c.captures.begin(); it != c.captures.end();) {
        if ((*it)->window == w) {
            delete *it;
            it = c.captures.erase(it);
        } else {
            ++it;
        }
    }
    w->record->open = false;
    w->record->captures_live = 0;
    w->record->shows_picture = false;
    c.windows[w->index] = nullptr;
    delete w;
    return bdvd_ok;
}

bdvd_result bdvd_decode_window_get(bdvd_decode_window* w, bdvd_decode_window_settings* s) {
    Guard g;
    CHECK_WINDOW(g, w, "bdvd_decode_window_get");
    if (!s) {
        g.log("bdvd_decode_window_get: window %u: null record", w->index);
        return bdvd_err_failed;
    }
    *s = w->settings;
    return bdvd_ok;
}

// Takes the values as they come, without a range check, and replaces the whole set: a caller that
// wants to change one field should get the settings first.
bdvd_result bdvd_decode_window_set(bdvd_decode_window* w, const bdvd_decode_window_settings* s) {
    Guard g;
    g.call("bdvd_decode_window_set(%u, visible %u)", WindowIndex(w), s ? s->visible : 0);
    CHECK_WINDOW(g, w, "bdvd_decode_window_set");
    if (!s) {
        g.log("bdvd_decode_window_set: window %u: null record", w->index);
        return bdvd_err_failed;
    }
    w->settings = *s;
    w->record->settings = *s;
    ++w->record->sets;
    // The visible field may have changed, and shows_picture depends on it.
    UpdateShown(w);
    return bdvd_ok;
}

bdvd_result bdvd_decode_set_still_display_mode(bdvd_decode_window* w, bool on) {
    Guard g;
    g.call("bdvd_decode_set_still_display_mode(%u, %d)", WindowIndex(w), on);
    CHECK_WINDOW(g, w, "bdvd_decode_set_still_display_mode");
    w->still_mode = on;
    w->record->still_mode = on;
    // Turning the mode off gives up the kept still in both places. This has to come before
    // UpdateShown, which reads still_kept. Turning the mode on keeps no picture by itself.
    if (!on) w->still_kept = w->record->still_kept = false;
    UpdateShown(w);
    return bdvd_ok;
}

// Tells whether a still is being kept, not whether the mode is on: with the mode on and no still
// kept the answer is false.
bool bdvd_decode_is_still_display_on(bdvd_decode_window* w) {
    Guard g;
    if (!ValidWindow(w)) {
        g.log("bdvd_decode_is_still_display_on: not an open decode window (%p)", (void*)w);
        return false;
    }
    return w->still_kept;
}

bdvd_result bdvd_decode_force_progressive_chromainterpolation(bdvd_decode_window* w, bool on) {
    Guard g;
    g.call("bdvd_decode_force_progressive_chromainterpolation(%u, %d)", WindowIndex(w), on);
    CHECK_WINDOW(g, w, "bdvd_decode_force_progressive_chromainterpolation");
    w->chroma_interpolation = on;
    w->record->chroma_interpolation = on;
    return bdvd_ok;
}

// Stores the request without carrying out an effect. Each call overwrites the start, end and count
// of the one before, and only the number of calls adds up.
bdvd_result bdvd_display_window_scaling(bdvd_decode_window* w, const bdvd_window_scaling* start,
                                        const bdvd_window_scaling* end, u32 count, u32, u32, u32) {
    Guard g;
    g.call("bdvd_display_window_scaling(%u, %u)", WindowIndex(w), count);
    CHECK_WINDOW(g, w, "bdvd_display_window_scaling");
    if (!start || !end) {
        g.log("bdvd_display_window_scaling: window %u: null record", w->index);
        return bdvd_err_failed;
    }
    auto& r = *w->record;
    ++r.scalings;
    r.scaling_start = *start;
    r.scaling_end = *end;
    r.scaling_count = count;
    return bdvd_ok;
}

bdvd_result bdvd_acquire_capture_buffer(bdvd_decode_window* w, u32 a, u32 b, u32 c,
                                        bdvd_capture_buffer** buffer) {
    Guard g;
    g.call("bdvd_acquire_capture_buffer(%u, %u, %u, %u)", WindowIndex(w), a, b, c);
    CHECK_WINDOW(g, w, "bdvd_acquire_capture_buffer");
    if (!buffer) {
        g.log("bdvd_acquire_capture_buffer: window %u: null out pointer", w->index);
        return bdvd_err_failed;
    }
    // The buffer belongs to Core's list until it is released or its window closes; the caller gets
    // the pointer but must not delete it.
    auto* out = new bdvd_capture_buffer;
    out->window = w;
    out->args[0] = a;
    out->args[1] = b;
    out->args[2] = c;
    // This value stays, and tells that there was no picture, when no decoder on the window has
    // presented one.
    out->pts = kNoPts;
    // Unlike DecoderOn, this does not ask for a started decoder, so the last picture of a stopped
    // one still counts. If several match, the last in the table wins.
    for (const bdvd_decode* d : C().decoders) {
        if (d && d->window == w && d->video.presented_any) {
            out->pts = d->video.last_pts45;
            out->width = d->video.sequence.width;
            out->height = d->video.sequence.height;
        }
    }
    C().captures.push_back(out);
    // One counter is a total, the other the number now held: two acquired and one released give 2
    // and 1.
    ++w->record->captures;
    ++w->record->captures_live;
    *buffer = out;
    return bdvd_ok;
}

bdvd_result bdvd_release_capture_buffer(bdvd_decode_window* w, bdvd_capture_buffer* buffer) {
    Guard g;
    g.call("bdvd_release_capture_buffer(%u)", WindowIndex(w));
    CHECK_WINDOW(g, w, "bdvd_release_capture_buffer");
    auto& list = C().captures;
    // The pointer is looked up by value before it is followed, so a null, unknown or already
    // released buffer is refused without being read.
    const auto it = std::find(list.begin(), list.end(), buffer);
    if (it == list.end() || (*it)->window != w) {
        g.log("bdvd_release_capture_buffer: window %u: not a capture buffer of this window (%p)", w->index,
              (void*)buffer);
        return bdvd_err_failed;
    }
    list.erase(it);
    delete buffer;
    --w->record->captures_live;
    return bdvd_ok;
}

// Counts the request on the buffer and converts nothing. It takes no window, so a live capture of
// whichever window is accepted.
bdvd_result bdvd_convert_capture_buffer_to_cvf(bdvd_capture_buffer* buffer, i32 argument) {
    Guard g;
    g.call("bdvd_convert_capture_buffer_to_cvf(%p, %d)", (void*)buffer, argument);
    auto& list = C().captures;
    if (std::find(list.begin(), list.end(), buffer) == list.end()) {
        g.log("bdvd_convert_capture_buffer_to_cvf: not a capture buffer (%p)", (void*)buffer);
        return bdvd_err_failed;
    }
    ++buffer->conversions;
    return bdvd_ok;
}

}  // extern "C"

namespace standin::display {

// Gives a copy of the record, or an empty one for an index outside 1 to 3.
WindowRecord Window(u32 index) {
    Guard g;
    return index >= 1 && index <= 3 ? C().window_records[index] : WindowRecord{};
}

}  // namespace standin::display

// Displays and analog outputs as records: each display's settings as last
// set, the routing of the outputs checked on every set, the format table.
#include "decode_internal.h"

using namespace standin::decode;

namespace {

struct FormatSize {
    u32 width;
    u32 height;
};
// By bdvd_video_format_e; the frame-packed formats give the size of one view.
constexpr FormatSize kFormats[BDVD_VIDEO_FORMAT_COUNT] = {
    {720, 480},  {720, 480},  {720, 576},   {720, 480},   {720, 576},   {720, 576},   {720, 576},
    {720, 480},  {720, 576},  {1920, 1080}, {1920, 1080}, {1920, 1080}, {1920, 1080}, {1920, 1080},
    {1280, 720}, {1280, 720}, {1920, 1080}, {1920, 1080}, {1920, 1080}, {1280, 720},  {1280, 720}};

// The empty braces leave the output pointers null, so a newly opened display has no output routed
// to it until the first set.
bdvd_display_settings Defaults(u32 index) {
    bdvd_display_settings s{};
    s.format = index == bdvd_display_primary ? bdvd_video_format_1080i : bdvd_video_format_480i;
    s.aspect_ratio = 1;
    s.content_mode = 0;
    return s;
}

// Returns from the calling function, so it fits only functions that return bdvd_result. It must
// come before the first unguarded use of the handle.
#define CHECK_DISPLAY(g, d, name)                                      \
    do {                                                               \
        if (!ValidDisplay(d)) {                                        \
            (g).log("%s: not an open display (%p)", name, (void*)(d)); \
            return bdvd_err_failed;                                    \
        }                                                              \
    } while (0)

// Null means that the output is not routed, so two nulls are no clash; only the same non-null
// handle on both displays is.
template <class T>
bool OnBoth(T* mine, T* theirs) {
    return mine && mine == theirs;
}

}  // namespace

extern "C" {

bdvd_display* bdvd_display_open(u32 index) {
    Guard g;
    g.call("bdvd_display_open(%u)", index);
    Core& c = C();
    if (!c.up) {
        g.log("bdvd_display_open: the platform is not up");
        return nullptr;
    }
    // This check must stay ahead of the table accesses below, which use index as a subscript.
    if (index != bdvd_display_primary && index != bdvd_display_secondary) {
        g.log("bdvd_display_open: no display %u", index);
        return nullptr;
    }
    if (c.displays[index]) {
        g.log("bdvd_display_open: display %u is already open", index);
        return nullptr;
    }
    auto* d = new bdvd_display;
    d->index = index;
    d->settings = Defaults(index);
    c.displays[index] = d;
    auto& r = c.display_records[index];
    // Opening again starts a fresh record: the counts of sets and refusals from an earlier opening
    // are dropped, while the display_sets list keeps its entries.
    r = {};
    r.open = true;
    r.index = index;
    r.settings = d->settings;
    return d;
}

bdvd_result bdvd_display_close(bdvd_display* d) {
    Guard g;
    // The handle is tested before it is read even for the call record; a handle that is not open
    // shows as 0.
    g.call("bdvd_display_close(%u)", ValidDisplay(d) ? d->index : 0);
    CHECK_DISPLAY(g, d, "bdvd_display_close");
    Core& c = C();
    // Windows may outlive their display. Their pointers are cleared before the delete so that none
    // is left pointing at freed memory.
    for (bdvd_decode_window* w : c.windows)
        if (w && w->display == d) w->display = nullptr;
    // Only the open flag changes: the record keeps the last settings and counts, and they can
    // still be read after the close.
    c.display_records[d->index].open = false;
    c.displays[d->index] = nullptr;
    delete d;
    return bdvd_ok;
}

bdvd_result bdvd_display_get(bdvd_display* d, bdvd_display_settings* s) {
    Guard g;
    CHECK_DISPLAY(g, d, "bdvd_display_get");
    if (!s) {
        g.log("bdvd_display_get: display %u: null record", d->index);
        return bdvd_err_failed;
    }
    *s = d->settings;
    return bdvd_ok;
}

// The checks all come before the first write, so a refused set leaves the earlier settings in
// force. Refusals are counted in the record, except for a null record, which is only logged.
bdvd_result bdvd_display_set(bdvd_display* d, const bdvd_display_settings* s) {
    Guard g;
    g.call("bdvd_display_set(%u, format %u)", ValidDisplay(d) ? d->index : 0, s ? Raw(s->format) : 0);
    CHECK_DISPLAY(g, d, "bdvd_display_set");
    Core& c = C();
    auto& r = c.display_records[d->index];
    if (!s) {
        g.log("bdvd_display_set: display %u: null record", d->index);
        return bdvd_err_failed;
    }
    if (Raw(s->format) >= BDVD_VIDEO_FORMAT_COUNT) {
        g.log("bdvd_display_set: display %u: format %u out of range", d->index, Raw(s->format));
        ++r.refused;
        return bdvd_err_failed;
    }
    // A null output passes, as it just means none is wanted. A non-null one must be the very
    // handle that the matching open function returned.
    if ((s->component && s->component != c.component) || (s->composite && s->composite != c.composite) ||
        (s->svideo && s->svideo != c.svideo)) {
        g.log("bdvd_display_set: display %u: an output that was not opened here", d->index);
        ++r.refused;
        return bdvd_err_failed;
    }
    if (s->hdmi && d->index != bdvd_display_primary) {
        g.log("bdvd_display_set: display %u: HDMI is only on the primary display", d->index);
        ++r.refused;
        return bdvd_err_failed;
    }
    // The other display may be closed, and then there is nothing to clash with. The comparison
    // uses the settings it last accepted.
    const bdvd_display* other =
        c.displays[d->index == bdvd_display_primary ? bdvd_display_secondary : bdvd_display_primary];
    if (other) {
        const bdvd_display_settings& o = other->settings;
        // To move the component output from the primary to the secondary display, the caller first
        // sets the primary with a null component and then the secondary with the handle; the other
        // order is refused here.
        if (OnBoth(s->component, o.component) || OnBoth(s->composite, o.composite) ||
            OnBoth(s->svideo, o.svideo) || OnBoth(s->hdmi, o.hdmi)) {
            // The engine gives an output up on one display before it takes it to the other.
            g.log("bdvd_display_set: display %u: an output is still on display %u", d->index, other->index);
            ++r.refused;
            return bdvd_err_failed;
        }
    }
    // The settings are held twice: in the handle, where bdvd_display_get reads them, and in the
    // record, which outlives the handle.
    d->settings = *s;
    r.settings = *s;
    ++r.sets;
    // One sequence number runs over both displays, so the list shows in which order an output left
    // one and reached the other.
    c.display_sets.push_back({++c.display_sequence, d->index, *s});
    return bdvd_ok;
}

// The mute flag lies outside the settings, so a later bdvd_display_set does not change it.
bdvd_result bdvd_display_mute(bdvd_display* d, bool mute) {
    Guard g;
    g.call("bdvd_display_mute(%u, %d)", ValidDisplay(d) ? d->index : 0, mute);
    CHECK_DISPLAY(g, d, "bdvd_display_mute");
    d->muted = mute;
    C().display_records[d->index].muted = mute;
    return bdvd_ok;
}

bdvd_result bdvd_display_enable_pip_luma_key_mode(bdvd_display* d, bool enable) {
    Guard g;
    g.call("bdvd_display_enable_pip_luma_key_mode(%u, %d)", ValidDisplay(d) ? d->index : 0, enable);
    CHECK_DISPLAY(g, d, "bdvd_display_enable_pip_luma_key_mode");
    d->pip_luma_key = enable;
    C().display_records[d->index].pip_luma_key = enable;
    return bdvd_ok;
}

// A plain table lookup that needs neither an open display nor a running platform. Fields other
// than width and height come back zero.
bdvd_result bdvd_video_get_format_settings(bdvd_video_format_e format, bdvd_video_format_settings* s) {
    if (!s || Raw(format) >= BDVD_VIDEO_FORMAT_COUNT) {
        Log("bdvd_video_get_format_settings: %s", s ? "no such format" : "null record");
        return bdvd_err_failed;
    }
    *s = {};
    // The range check above keeps the subscript inside kFormats; format 0, for example, gives 720
    // by 480.
    s->width = kFormats[format].width;
    s->height = kFormats[format].height;
    return bdvd_ok;
}

// Opening twice gives the same handle, with the mode of the latest call. Keeping one handle
// matters because bdvd_display_set compares pointers.
bdvd_output_component* bdvd_output_component_open(u32 index, u32 mode) {
    Guard g;
    g.call("bdvd_output_component_open(%u, %u)", index, mode);
    Core& c = C();
    if (!c.up || index != 1) {
        g.log("bdvd_output_component_open: %s", c.up ? "no such output" : "the platform is not up");
        return nullptr;
    }
    if (!c.component) c.component = new bdvd_output_component{index, mode};
    c.component->mode = mode;
    c.outputs.component = true;
    c.outputs.component_mode = mode;
    return c.component;
}

// Index 1 is the one output accepted, and a repeated open returns the handle made by the first.
bdvd_output_composite* bdvd_output_composite_open(u32 index) {
    Guard g;
    g.call("bdvd_output_composite_open(%u)", index);
    Core& c = C();
    if (!c.up || index != 1) {
        g.log("bdvd_output_composite_open: %s", c.up ? "no such output" : "the platform is not up");
        return nullptr;
    }
    if (!c.composite) c.composite = new bdvd_output_composite{index};
    c.outputs.composite = true;
    return c.composite;
}

bdvd_output_svideo* bdvd_output_svideo_open(u32 index) {
    Guard g;
    g.call("bdvd_output_svideo_open(%u)", index);
    Core& c = C();
    if (!c.up || index != 1) {
        g.log("bdvd_output_svideo_open: %s", c.up ? "no such output" : "the platform is not up");
        return nullptr;
    }
    if (!c.svideo) c.svideo = new bdvd_output_svideo{index};
    c.outputs.svideo = true;
    return c.svideo;
}

}  // extern "C"

namespace standin::display {

// Returns a copy, so later changes do not show in it. An index other than 1 or 2 gives an empty
// record instead of reading outside the table.
DisplayRecord Display(u32 index) {
    Guard g;
    return index >= 1 && index <= 2 ? C().display_records[index] : DisplayRecord{};
}

// Hands out a copy of the accepted sets, in the order they were made; refused ones are not in it.
std::vector<DisplaySet> DisplaySets() {
    Guard g;
    return C().display_sets;
}

OutputRecord Outputs() {
    Guard g;
    return C().outputs;
}

}  // namespace standin::display

// Inspection of the stand-in platform's displays, analog outputs and decode
// windows, for tests and the host: the records as last set, every display set
// in order, the still and scaling state of each window and its capture
// buffers. Not part of the platform contract.
#pragma once

#include <vector>

#include "decoder/bdvd_display.h"

namespace standin::display {

struct DisplayRecord {
    bool open = false;
    u32 index = 0;
    bdvd_display_settings settings{};
    bool muted = false;
    bool pip_luma_key = false;
    u32 sets = 0;     // accepted sets
    u32 refused = 0;  // sets refused (routing)
};
// The display opened last with this index (1 or 2), also after its close.
DisplayRecord Display(u32 index);

struct DisplaySet {
    u64 sequence = 0;  // counts every accepted display set of the platform, from 1
    u32 display = 0;
    bdvd_display_settings settings{};
};
// Every accepted display set since the platform came up, in order.
std::vector<DisplaySet> DisplaySets();

struct WindowRecord {
    bool open = false;
    u32 index = 0;
    u32 display = 0;
    bdvd_decode_window_settings settings{};
    u32 sets = 0;
    bool still_mode = false;
    bool still_kept = false;  // shows the picture kept from a closed decoder
    bool chroma_interpolation = false;
    u32 scalings = 0;
    bdvd_window_scaling scaling_start{};
    bdvd_window_scaling scaling_end{};  // where the last effect left the window
    u32 scaling_count = 0;
    u32 decoder = 0;             // index of the decoder started on it, 0 none
    bool shows_picture = false;  // visible and showing a decoded or kept picture
    u32 captures = 0;            // capture buffers handed out
    u32 captures_live = 0;
};
// The window opened last with this index (1 to 3), also after its close.
WindowRecord Window(u32 index);

struct OutputRecord {
    bool component = false;
    u32 component_mode = 0;
    bool composite = false;
    bool svideo = false;
};
OutputRecord Outputs();

}  // namespace standin::display

// What the two text plug-ins of the file-subtitle manager (plain UTF-8 and
// SSA/ASS) share: the records of their packets, the choice and creation of
// their font from the render attributes, the palette they draw with, the
// common start of their render operations and the layout of a text as
// centred lines at the bottom of the picture.
//
// Decisions recorded here:
// - An entry count above the 18 entries the render attributes hold counts
//   as 18, with a log line.
// - A text line goes to DirectFB only after its ill-formed UTF-8 has become
//   U+FFFD: DirectFB's decoder takes as many bytes as a lead byte says, past
//   the count it is given. The 2,048-byte limit is the line's length as the
//   packet holds it; the repaired copy may be longer.
// - A record is walked only while its length fits the frame; one that does
//   not ends the walk with a log line. A duration record shorter than its
//   4-byte value is skipped with a log line and leaves the end unset.
// - A font file's path is joined to the player's root like every player
//   path, so "/usr/local/share/fonts/arial.ttf" resolves below it.
// - The font description's attribute bits are the platform's; they are
//   mapped by meaning onto this DirectFB's.
#pragma once

#include <directfb.h>

#include "decoder/batom.h"
#include "mst/mst_plugin.h"
#include "pe/pe_consumer/pe_types.h"
#include "pe/pe_iconfig/windows/pe_iconfig_subpic.h"
#include "util/types.h"

// Packet record tags.
enum : u8 { kMstTextRecordText = 0, kMstTextRecordHeader = 1, kMstTextRecordDuration = 2 };

// Palette indices of a text plug-in: 0 transparent, 1 the text, 2 never set,
// 3 the box behind each line.
enum : u32 {
    kMstTextTransparent = 0,
    kMstTextInk = 1,
    kMstTextUnused = 2,
    kMstTextBox = 3,
    kMstTextColours = 4
};

inline constexpr u32 kMstTextMaxLines = 8;
inline constexpr u32 kMstTextMaxLineBytes = 2048;

// The text state of a text plug-in record, after its head.
struct MST_TEXT_STATE {
    IDirectFB* dfb;
    PE_ICONFIGURE_SUBTITLE_FONT_ATTRIBUTES fontEntry;  // copy of the chosen entry
    IDirectFBFont* font;
};

// Called for a header record (tag 1) with the cursor at its value; it must
// leave the cursor just past the record.
using MstTextHeaderReader = void (*)(MST_DECODER_PLUGIN* plugin, batom_cursor* cursor, unsigned length);

// The record walk of both text plug-ins: sets the frame's end from its
// duration record and its plug-in word to the text's offset. A null reader
// skips header records. Always MST_STATUS_OK.
u32 MstTextParse(MST_DECODER_PLUGIN* plugin, batom_t frame, MstTextHeaderReader header);

// The set render attributes operation of both text plug-ins.
u32 MstTextSetRenderAttributes(MST_DECODER_PLUGIN* plugin, MST_TEXT_STATE* text,
                               DFBColor (&colours)[kMstTextColours],
                               const PE_ICONFIGURE_SUBTITLE_RENDER_ATTRIBUTES* attributes);

// The font of an entry, or null.
IDirectFBFont* CreateFont(IDirectFB* dfb, const PE_ICONFIGURE_SUBTITLE_FONT_ATTRIBUTES* entry);

// The start of both render operations: `text` at the text record's value,
// the font set on the surface, the blit geometry, the palette loaded.
// MST_STATUS_OK, or MST_STATUS_REFUSED with its log line (`name`: the
// render operation's).
u32 MstTextRenderStart(MST_DECODER_PLUGIN* plugin, MST_TEXT_STATE* text,
                       const DFBColor (&colours)[kMstTextColours], IDirectFBSurface* surface,
                       IDirectFBPalette* palette, batom_t frame, const char* name, batom_cursor* cursor);

// Lays the text out from the cursor to the end of the data as at most eight
// centred lines whose last ink ends at 7/8 of the rectangle's height, each
// on a box of the entry's box colour and padding. The surface already has
// the font and the palette.
u32 PrintStringToSurface(IDirectFBSurface* surface, IDirectFBFont* font,
                         const PE_ICONFIGURE_SUBTITLE_FONT_ATTRIBUTES* entry, const DFBRectangle* rect,
                         batom_cursor* text);

// The first 8 bytes of a stream's set-up block (words 4 and 5 of its
// attributes): the key its font entry carries.
void MstTextStreamKey(const _tagPE_ISTREAMCTRL_SUBTITLE_ATTRIBUTES& attributes, u32 (&key)[2]);

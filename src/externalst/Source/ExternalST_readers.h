// The readers' own steps below the format operations: the kinds of the SUB
// and TXT dispatchers, the UTF-16 variants, the markup of one line. Open to
// the tests; nothing outside the readers calls them.
#pragma once

#include "externalst/Source/ExternalST_api.h"
#include "util/types.h"

extern "C" {

// ---- SRT
i32 ExternalSTParseSRTUnicode(tagEXTERNALST_INFO* handle);
i32 ExternalSTRenderSRTUnicode(tagEXTERNALST_INFO* handle);
// Each skip in this header takes its target as an unsigned 45 kHz count. One hour is 3600 * 45000
// = 162,000,000, and a u32 runs out after about 26.5 hours.
i32 ExternalSTSkipSRTUnicode(tagEXTERNALST_INFO* handle, u32 time45k);
// The signature is that of DrawLine in ExternalST_read.h, so this can be handed to DrawBottomUp.
// The line is not const: give it a working copy, because markup cut out of the entry text itself
// would be lost to a redraw.
i32 ExternalSTCheckFontSRT(tagEXTERNALST_INFO* handle, char* line);

// ---- SUB: MicroDVD, SubViewer 2, SubViewer 1
i32 ExternalSTParse_MicroDvd(tagEXTERNALST_INFO* handle);
i32 ExternalSTRender_MicroDvd(tagEXTERNALST_INFO* handle);
i32 ExternalSTSkip_MicroDvd(tagEXTERNALST_INFO* handle, u32 time45k);
i32 ExternalSTParseHeader_MicroDvd(tagEXTERNALST_INFO* handle);
// UTF-16 text needs its own steps because a code unit is two bytes: "{" is 7B 00 in little-endian
// order, which a byte pattern of several characters would not match.
i32 ExternalSTParse_MicroDvdUnicode(tagEXTERNALST_INFO* handle);
i32 ExternalSTRender_MicroDvdUnicode(tagEXTERNALST_INFO* handle);
i32 ExternalSTSkip_MicroDvdUnicode(tagEXTERNALST_INFO* handle, u32 time45k);
i32 ExternalSTParseHeader_MicroDvdUnicode(tagEXTERNALST_INFO* handle);
i32 ExternalSTParse_Subview2(tagEXTERNALST_INFO* handle);
i32 ExternalSTRender_Subview2(tagEXTERNALST_INFO* handle);
i32 ExternalSTSkip_Subview2(tagEXTERNALST_INFO* handle, u32 time45k);
i32 ExternalSTParseHeader_Subview2(tagEXTERNALST_INFO* handle);
i32 ExternalSTParse_Subview2Unicode(tagEXTERNALST_INFO* handle);
i32 ExternalSTRender_Subview2Unicode(tagEXTERNALST_INFO* handle);
i32 ExternalSTSkip_Subview2Unicode(tagEXTERNALST_INFO* handle, u32 time45k);
i32 ExternalSTParseHeader_Subview2Unicode(tagEXTERNALST_INFO* handle);
// The one SUB kind in this header that has no Unicode counterparts.
i32 ExternalSTParse_Subview1(tagEXTERNALST_INFO* handle);
i32 ExternalSTRender_Subview1(tagEXTERNALST_INFO* handle);
i32 ExternalSTSkip_Subview1(tagEXTERNALST_INFO* handle, u32 time45k);
i32 ExternalSTParseHeader_Subview1(tagEXTERNALST_INFO* handle);
i32 ExternalSTCheckFontSUB(tagEXTERNALST_INFO* handle, char* line);

// ---- SSA/ASS
i32 ExtST_ParseSSAScriptInfo(tagEXTERNALST_INFO* handle);
i32 ExtST_ParseSSAStyles(tagEXTERNALST_INFO* handle);
// Events are declared for byte and UTF-16 text separately, while the script info and styles steps
// have a single declaration each.
i32 ExtST_ParseSSAEvents(tagEXTERNALST_INFO* handle);
i32 ExtST_ParseSSAEventsUnicode(tagEXTERNALST_INFO* handle);
// Returns a time and not a status, so the negative result codes of the neighbouring functions do
// not apply here.
u32 SSA_DurationTo45Khz(const char* stamp);
i32 ExternalSTRenderSSAUnicode(tagEXTERNALST_INFO* handle);
i32 ExternalSTCheckFontSSA(tagEXTERNALST_INFO* handle, char* line);
i32 ExternalSTDrawWord(tagEXTERNALST_INFO* handle, char* line);
i32 ExternalSTSkipSSAUnicode(tagEXTERNALST_INFO* handle, u32 time45k);

// ---- SAMI
i32 ExtST_ParseSMIHeader(tagEXTERNALST_INFO* handle);
i32 ExtST_ParseSMIData(tagEXTERNALST_INFO* handle);
i32 ExtST_ParseSMIDataUnicode(tagEXTERNALST_INFO* handle);
i32 ExtST_RenderSMIDataUnicode(tagEXTERNALST_INFO* handle);
// SAMI lines differ from SRT ones in their paragraph tag, which TagMarkup cuts only when its
// `paragraphs` argument is true.
i32 ExternalSTCheckFontSMI(tagEXTERNALST_INFO* handle, char* line);
i32 ExternalSTSkipSMIUnicode(tagEXTERNALST_INFO* handle, u32 time45k);

// ---- bracketed text: braces (Text1) and square brackets (Text2)
i32 ExternalSTParse_Text1(tagEXTERNALST_INFO* handle);
i32 ExternalSTRender_Text1(tagEXTERNALST_INFO* handle);
i32 ExternalSTSkip_Text1(tagEXTERNALST_INFO* handle, u32 time45k);
i32 ExternalSTParse_Text1Unicode(tagEXTERNALST_INFO* handle);
i32 ExternalSTRender_Text1Unicode(tagEXTERNALST_INFO* handle);
i32 ExternalSTSkip_Text1Unicode(tagEXTERNALST_INFO* handle, u32 time45k);
// Text1 and Text2 differ in the bracket characters around the frame numbers; ReadFrames takes that
// pair as its Brackets argument.
i32 ExternalSTParse_Text2(tagEXTERNALST_INFO* handle);
i32 ExternalSTRender_Text2(tagEXTERNALST_INFO* handle);
i32 ExternalSTSkip_Text2(tagEXTERNALST_INFO* handle, u32 time45k);
i32 ExternalSTParse_Text2Unicode(tagEXTERNALST_INFO* handle);
i32 ExternalSTRender_Text2Unicode(tagEXTERNALST_INFO* handle);
i32 ExternalSTSkip_Text2Unicode(tagEXTERNALST_INFO* handle, u32 time45k);
// Declared once for both bracket kinds, again in the shape of DrawLine.
i32 ExternalSTCheckFontTXT(tagEXTERNALST_INFO* handle, char* line);

}  // extern "C"

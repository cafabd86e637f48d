// The engine's handle, slots and globals, its interface and the parser task.
#include "externalst/Source/ExternalST_api.h"

#include "externalst/Source/ExternalST_formats.h"
#include "externalst/Source/ExternalST_render.h"
#include "externalst/Source/ExternalST_util.h"

extern "C" {

EXTST_OP gpfnExtSTParseInit = nullptr;
EXTST_OP gpfnExtSTParseUnInit = nullptr;
EXTST_OP gpfnExtSTParse = nullptr;
EXTST_OP gpfnExtSTDraw = nullptr;
EXTST_SKIP_OP gpfnExtSTSkip = nullptr;
EXTST_OP gpfnExtSTSkipInit = nullptr;

EXTST_OP gpfnExtST_SubParse = nullptr;
EXTST_OP gpfnExtST_SubDraw = nullptr;
EXTST_SKIP_OP gpfnExtST_SubSkip = nullptr;
EXTST_OP gpfnExtST_TxtParse = nullptr;
EXTST_OP gpfnExtST_TxtDraw = nullptr;
EXTST_SKIP_OP gpfnExtST_TxtSkip = nullptr;
EXTST_SUB_TYPE genSubType = EXTST_SUB_SUBVIEW1;
EXTST_TXT_TYPE genTxtType = EXTST_TXT_TEXT1;

u32 gui32ExtSTMut = 0;
tagEXTST_PARSER* gpstExtSTParser = nullptr;
u32 gbExtSTParserRunning = 0;
u32 gbExtSTRedraw = 0;
IDirectFB* gpstExtSubFB = nullptr;

IDirectFBFont* gpstRegFonts = nullptr;
IDirectFBFont* gpstItalicFonts = nullptr;
IDirectFBFont* gpstRegFontsBd = nullptr;
IDirectFBFont* gpstItalicFontsBd = nullptr;
IDirectFBFont** gpstUnicodeFonts = nullptr;
u8* gpaui8LangLookup = nullptr;

const u8* gpui8ExtSTImage = nullptr;

const u8* ExternalSTDataEnd(const tagEXTERNALST_INFO* handle) {
    if (!handle) return nullptr;
    const u8* at = handle->pui8Data;
    const u8* image = gpui8ExtSTImage;
    if (!at || !image || at < image) return at;
    const u8* end = image + handle->ui32DataSize;
    return at <= end ? end : at;
}

}  // extern "C"

// The side-file subtitle engine: a subtitle file that lies beside a video
// file plays with it. The caller maps the file, hands its image over with the
// video's frame-rate code and the file type, and one parser task steps the
// entries against the video time, drawing each on the sub-picture layer at its
// start and erasing it at its end.
//
// One side file at a time: the operation slots, the parser, the renderer's
// layer and fonts and the module mutex are module-wide; the handle is the only
// per-file record.
//
// Results are signed 32-bit: 0 success, -1 invalid state / nothing found /
// malformed entry, -3 a null handle where the interface says so, -5 a null
// handle or an exhausted heap.
#pragma once

#include <directfb.h>

#include "util/types.h"

extern "C" {

// File types: the `type` of ExternalSTAddData.
enum : u32 {
    EXTST_TYPE_TXT = 0,  // bracketed text
    EXTST_TYPE_SSA = 1,  // SSA/ASS
    EXTST_TYPE_SMI = 2,  // SAMI
    EXTST_TYPE_SRT = 3,
    EXTST_TYPE_SUB = 4,  // MicroDVD and SubViewer
};

// ui32Encoding, found by the format's parse-init from the byte-order mark.
enum : u32 {
    EXTST_ENC_BYTES = 0,  // no mark: single-byte or UTF-8 without a mark
    EXTST_ENC_UTF16LE = 1,
    EXTST_ENC_UTF16BE = 2,
    EXTST_ENC_UTF8 = 3,
};

// ui32ParseState.
enum : u32 {
    EXTST_PARSE_NEXT = 0,     // the next entry must be parsed
    EXTST_PARSE_WAITING = 1,  // an entry is parsed and waits for its start time
    EXTST_PARSE_SHOWN = 2,    // the entry is on screen until its end time
};

constexpr u32 EXTST_NAME_LEN = 100;   // acFontName, acHeaderLine
constexpr u32 EXTST_STAMP_LEN = 27;   // acStartTime, acEndTime, terminator included
constexpr i32 EXTST_DEFAULT_POS_X = 960;
constexpr i32 EXTST_DEFAULT_POS_Y = 980;
constexpr u32 EXTST_DEFAULT_FONT_SIZE = 40;

// The handle: allocated zeroed by ExternalSTCreate, freed by ExternalSTDelete.
typedef struct tagEXTERNALST_INFO {
    u32 ui32State;         // what ExternalSTGetState returns; zero from creation
    u32 ui32ParseState;    // EXTST_PARSE_*
    u32 bShow;             // 1 shown, anything else hidden; written only by ExternalSTShow under the mutex
    u32 bItalic;           // 1: the line is drawn in the italic font
    u32 bBold;             // set by the markup readers; the single-byte drawing keeps its font
    u32 bUnderline;        // 1: an underline bar under the line
    u32 bMultiLine;        // 1 while the lines of one entry are drawn one after another
    u32 bSurfaceCleared;   // set by the renderer the first time it clears
    u32 ui32Alignment;     // 1 right-aligned at i32PosX, else centred on it
    u32 ui32FontSize;      // from a file header where the format has one; 40
    u8 aui8Color[3];       // red, green, blue; 255, 255, 255
    char acFontName[EXTST_NAME_LEN];  // face name from a file header; "arial"
    i32 i32PosX;           // on the 1920 x 1080 layer; 960
    i32 i32PosY;           // baseline; 980
    const u8* pui8Data;    // read position in the caller's image, moved along the entries
    u8* pui8Text;          // heap copy of the current entry's text, one zero byte after it
    u32 ui32TextLen;       // bytes of pui8Text without the terminator
    char acHeaderLine[EXTST_NAME_LEN];  // the file's first line (SUB kind detection)
    u32 ui32FrameRate;     // frames per 1000 s (convertFrameRate)
    u32 bParseInit;        // 1 after the format's parse-init, 0 after its uninit
    u32 ui32DataSize;      // bytes of the image
    u32 ui32StartTime;     // current entry, 45 kHz ticks
    u32 ui32EndTime;       // current entry, 45 kHz ticks
    char acStartTime[EXTST_STAMP_LEN];  // the start stamp as text, zero-terminated
    char acEndTime[EXTST_STAMP_LEN];    // the end stamp as text, zero-terminated
    u32 ui32Type;          // EXTST_TYPE_*
    u32 ui32Encoding;      // EXTST_ENC_*
    void* pvStreamCtrl;    // the PE handle given to ExternalSTCreate: the source of the video time
} tagEXTERNALST_INFO;

// ---- format operations ------------------------------------------------------

typedef i32 (*EXTST_OP)(tagEXTERNALST_INFO* handle);
typedef i32 (*EXTST_SKIP_OP)(tagEXTERNALST_INFO* handle, u32 time45k);

// The six slots ExternalSTAddData installs for the file type.
extern EXTST_OP gpfnExtSTParseInit;
extern EXTST_OP gpfnExtSTParseUnInit;
extern EXTST_OP gpfnExtSTParse;
extern EXTST_OP gpfnExtSTDraw;
extern EXTST_SKIP_OP gpfnExtSTSkip;
extern EXTST_OP gpfnExtSTSkipInit;

// The sub-slots of the SUB and TXT dispatchers, filled by their parse-init.
extern EXTST_OP gpfnExtST_SubParse;
extern EXTST_OP gpfnExtST_SubDraw;
extern EXTST_SKIP_OP gpfnExtST_SubSkip;
extern EXTST_OP gpfnExtST_TxtParse;
extern EXTST_OP gpfnExtST_TxtDraw;
extern EXTST_SKIP_OP gpfnExtST_TxtSkip;

// The kind a SUB file holds.
typedef enum { EXTST_SUB_SUBVIEW1 = 0, EXTST_SUB_SUBVIEW2 = 1, EXTST_SUB_MICRODVD = 2 } EXTST_SUB_TYPE;
// The kind a TXT file holds: 0 braces, 1 square brackets.
typedef enum { EXTST_TXT_TEXT1 = 0, EXTST_TXT_TEXT2 = 1 } EXTST_TXT_TYPE;
extern EXTST_SUB_TYPE genSubType;
extern EXTST_TXT_TYPE genTxtType;

// ---- module globals -----------------------------------------------------------

// The parser's local record (gpstExtSTParser). The hand-over between the
// caller and the task is described in docs/modules/externalst.md.
typedef struct tagEXTST_PARSER {
    u32 ui32TaskId;      // 0 when no task was spawned
    u32 bExit;           // the task ends its loop
    u32 bStop;           // the task leaves its presenting loop
    u32 ui32WaitSem;     // binary, created empty: releases the task to present
    u32 ui32SynchSem;    // binary, created empty: the task has stopped presenting
    u32 ui32HandOverSem; // binary, created full: guards the flags, the gives and the generations
    u32 ui32Released;    // releases given so far (under ui32HandOverSem)
    u32 ui32Finished;    // releases the task has finished (under ui32HandOverSem)
} tagEXTST_PARSER;

extern u32 gui32ExtSTMut;                 // the module mutex; guards bShow
extern tagEXTST_PARSER* gpstExtSTParser;  // null when no parser exists
extern u32 gbExtSTParserRunning;          // 1 while the task presents
extern u32 gbExtSTRedraw;                 // the shown entry was erased for hiding: draw it again on show
extern IDirectFB* gpstExtSubFB;           // the presentation engine's DirectFB interface

// The standard font set (made by the formats' parse-init for encodings 0 and 3)
// and the Unicode tables of the multi-language drawing.
extern IDirectFBFont* gpstRegFonts;
extern IDirectFBFont* gpstItalicFonts;
extern IDirectFBFont* gpstRegFontsBd;
extern IDirectFBFont* gpstItalicFontsBd;
extern IDirectFBFont** gpstUnicodeFonts;  // five entries, the last always null
extern u8* gpaui8LangLookup;              // one block value per code point 0..0x10FFFF

// The start of the image ExternalSTAddData was given: the handle keeps only
// the read position, and every search in the image stops ui32DataSize bytes
// from its start.
extern const u8* gpui8ExtSTImage;

// One past the last byte of the image that `handle` reads, or `handle`'s
// read position when that lies outside the image handed over by
// ExternalSTAddData (so that nothing is read).
const u8* ExternalSTDataEnd(const tagEXTERNALST_INFO* handle);

// ---- interface ----------------------------------------------------------------

i32 ExternalCreateUniTables(void);
i32 ExternalDeleteUniTables(void);

// The second argument is the PE handle that PEiStreamCtrlGetVidPTS takes.
i32 ExternalSTCreate(tagEXTERNALST_INFO** handle, void* streamCtrl);
i32 ExternalSTAddData(tagEXTERNALST_INFO* handle, const u8* data, u32 size, u32 frameRateCode, u32 type);
i32 ExternalSTGetState(tagEXTERNALST_INFO* handle);
i32 ExternalSTShow(tagEXTERNALST_INFO* handle, i32 show);
i32 ExternalSTParserStart(tagEXTERNALST_INFO* handle);
i32 ExternalSTDelete(tagEXTERNALST_INFO* handle);

// Internal operations, open to the tests.
i32 ExternalSTParserCreate(tagEXTERNALST_INFO* handle);
i32 ExternalSTParserStop(tagEXTERNALST_INFO* handle);
i32 ExternalSTParserDelete(void);
i32 ExternalSTProcess(tagEXTERNALST_INFO* handle);
u32 ExternalSTParserTask(void* handle);

}  // extern "C"

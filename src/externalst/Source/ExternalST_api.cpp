// The engine's handle, slots and globals, its interface and the parser task.
//
// The hand-over between the caller and the task. Every release of the task
// (ExternalSTParserStart) counts up `ui32Released`; the task records the
// release it presented in `ui32Finished` when it leaves its presenting loop
// and then gives the synch semaphore. The flags, the counts and the gives
// change only under the hand-over lock, so a stop knows which release it
// stopped and waits until exactly that one is finished: no give can be left
// over for a later stop to take early, and a stop with nothing released
// returns at once instead of passing the task through its loop.
#include "externalst/Source/ExternalST_api.h"

#include <sys/prctl.h>

#include <algorithm>
#include <cstring>

#include "externalst/Source/ExternalST_formats.h"
#include "externalst/Source/ExternalST_render.h"
#include "externalst/Source/ExternalST_util.h"
#include "os/os.h"
#include "pe/pe_app/pe_app.h"
#include "util/log.h"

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
    // The end is counted from the start of the image, not from the read position. With an image at
    // 1000 that is 500 bytes long, position 1200 gives 1500, while position 1600 gives 1600 back,
    // an empty range.
    const u8* end = image + handle->ui32DataSize;
    return at <= end ? end : at;
}

}  // extern "C"

namespace {

constexpr u32 kTaskPriority = 127;
constexpr u32 kTaskStack = 4096;
constexpr const char* kThreadName = "DIVX_EXT_ST_TASK";
constexpr u32 kStartDelayMs = 1000;
constexpr u32 kStepMs = 5;

// The words the other side polls.
u32 Load(const u32& word) { return __atomic_load_n(&word, __ATOMIC_ACQUIRE); }
// The release store pairs with the acquire in Load, which lets the task poll bStop and bExit
// without taking the hand-over lock.
void Store(u32& word, u32 value) { __atomic_store_n(&word, value, __ATOMIC_RELEASE); }

// Hold this only for short sections: waiting on ui32SynchSem with it held would keep the task from
// recording its release, and the wait would not end.
void Lock(const tagEXTST_PARSER* p) { (void)OS_SemTakeTrack(p->ui32HandOverSem, OS_WAIT_FOREVER, __FILE__, __LINE__); }
void Unlock(const tagEXTST_PARSER* p) { (void)OS_SemGive(p->ui32HandOverSem); }

// Whether release `finished` has reached `target`, across the count's wrap.
bool Reached(u32 finished, u32 target) { return static_cast<i32>(finished - target) >= 0; }

// Linux keeps 15 characters of a thread's name; the OS layer cuts task names
// the same way.
void NameThread() {
    // The name has 16 characters, so the copy stops after 15 (DIVX_EXT_ST_TAS) and the zeroed last
    // byte ends the string.
    char name[16] = {};
    std::memcpy(name, kThreadName, std::min(std::strlen(kThreadName), sizeof name - 1));
    (void)prctl(PR_SET_NAME, name, 0, 0, 0);
}

struct FormatOps {
    EXTST_OP parseInit;
    EXTST_OP parseUnInit;
    EXTST_OP parse;
    EXTST_OP draw;
    EXTST_SKIP_OP skip;
    EXTST_OP skipInit;
    const char* logLine;
};

}  // namespace

extern "C" {

i32 ExternalSTParserCreate(tagEXTERNALST_INFO* handle) {
    const char* failure = nullptr;
    if (gpstExtSTParser) {
        failure = "%s: ExternalST Parser already created!\n";
    } else if (!(gpstExtSTParser = static_cast<tagEXTST_PARSER*>(OS_MemAlloc(sizeof(tagEXTST_PARSER))))) {
        failure = "%s: Failure creating local handle!\n";
    } else {
        // Zero marks what has not been made yet, so ExternalSTParserDelete can undo a creation
        // that failed part way: it deletes only semaphores, and joins only a task, whose id is
        // set.
        std::memset(gpstExtSTParser, 0, sizeof *gpstExtSTParser);
        tagEXTST_PARSER* p = gpstExtSTParser;
        if (!(p->ui32WaitSem = OS_SemBCreate(0, 0))) {
            failure = "%s: Failure creating waiting semaphore!\n";
        } else if (!(p->ui32SynchSem = OS_SemBCreate(0, 0))) {
            failure = "%s: Failure creating synch semaphore!\n";
        } else if (!(p->ui32HandOverSem = OS_SemBCreate(0, 1))) {
            failure = "%s: Failure creating hand-over lock!\n";
        } else {
            // The handle is prepared before the spawn, because the task receives this same handle
            // and may run at once.
            if (handle) {
                handle->ui32ParseState = EXTST_PARSE_NEXT;
                handle->bParseInit = 0;
            }
            const u32 task =
                OS_TaskSpawnParam("ExternalSTParserTask", kTaskPriority, kTaskStack, ExternalSTParserTask, handle, 0);
            if (task == OS_INVALID_HANDLE)
                failure = "%s: Failure spawning task!\n";
            else
                p->ui32TaskId = task;
        }
    }
    if (!failure) return 0;
    AppLog(failure, __func__);
    (void)ExternalSTParserDelete();
    AppLog("%s: ERROR\n", __func__);
    return -1;
}

i32 ExternalSTParserDelete(void) {
    tagEXTST_PARSER* p = gpstExtSTParser;
    if (!p) return 0;
    if (p->ui32TaskId) {
        Lock(p);
        // An idle task woken by the give below finds no unfinished release, skips presenting and
        // sees bExit. A presenting task leaves its loop on bStop and then comes to the same test.
        Store(p->bStop, 1);
        Store(p->bExit, 1);
        (void)OS_SemGive(p->ui32WaitSem);
        Unlock(p);
        (void)OS_TaskJoin(p->ui32TaskId);
        (void)OS_TaskDelete(p->ui32TaskId);
    }
    // This has to follow the join, since the task still takes and gives these semaphores on its
    // way out.
    if (p->ui32WaitSem) (void)OS_SemDelete(p->ui32WaitSem);
    if (p->ui32SynchSem) (void)OS_SemDelete(p->ui32SynchSem);
    if (p->ui32HandOverSem) (void)OS_SemDelete(p->ui32HandOverSem);
    OS_MemFree(p);
    gpstExtSTParser = nullptr;
    return 0;
}

i32 ExternalSTParserStart(tagEXTERNALST_INFO* handle) {
    tagEXTST_PARSER* p = gpstExtSTParser;
    if (!p) {
        AppLog("%s: ExternalST Parser not created!\n", __func__);
        return -1;
    }
    if (!handle) {
        AppLog("%s: Null pointer!\n", __func__);
        return -5;
    }
    // Parse-init runs on the caller's thread ahead of the release, so the format is ready when the
    // task takes its first step. Once a stop has run the uninit, the next start comes through here
    // again.
    if (handle->bParseInit == 0) {
        const i32 result = gpfnExtSTParseInit ? gpfnExtSTParseInit(handle) : -1;
        if (result != 0) {
            AppLog("%s: ERROR - gpfnExtSTParseInit Failed\n", __func__);
            return result;
        }
    }
    Lock(p);
    Store(p->bExit, 0);
    Store(p->bStop, 0);
    // A release the task has not finished yet is still the current one.
    if (p->ui32Released == p->ui32Finished) {
        // With both counts at 3 this makes ui32Released 4, and the woken task sees the difference
        // and presents. A second start before release 4 is finished finds 4 and 3, and neither
        // counts nor gives.
        ++p->ui32Released;
        (void)OS_SemGive(p->ui32WaitSem);
    }
    Unlock(p);
    return 0;
}

i32 ExternalSTParserStop(tagEXTERNALST_INFO* handle) {
    tagEXTST_PARSER* p = gpstExtSTParser;
    if (!p) {
        AppLog("%s: ExternalST Parser not created!\n", __func__);
        return -1;
    }
    Lock(p);
    Store(p->bStop, 1);
    const u32 target = p->ui32Released;
    Unlock(p);
    for (;;) {
        Lock(p);
        // A give only prompts another look at the count, which decides. The signed difference
        // holds across the wrap: finished 0 against target 0xFFFFFFFF gives 1, so it is reached;
        // finished 3 against target 4 gives -1, so it is not.
        const bool finished = Reached(p->ui32Finished, target);
        Unlock(p);
        if (finished || OS_SemTakeTrack(p->ui32SynchSem, OS_WAIT_FOREVER, __FILE__, __LINE__) != OS_OK) break;
    }
    if (handle) {
        // Placed after the wait so that the format is not torn down under a running step. The
        // reset state makes a later start parse a new entry instead of waiting on the old one.
        handle->ui32ParseState = EXTST_PARSE_NEXT;
        if (gpfnExtSTParseUnInit) (void)gpfnExtSTParseUnInit(handle);
    }
    return 0;
}

u32 ExternalSTParserTask(void* argument) {
    auto* handle = static_cast<tagEXTERNALST_INFO*>(argument);
    tagEXTST_PARSER* p = gpstExtSTParser;  // set before the spawn, cleared only after the join
    NameThread();
    (void)ExternalSTRenderInit(handle);
    for (;;) {
        (void)OS_SemTakeTrack(p->ui32WaitSem, OS_WAIT_FOREVER, __FILE__, __LINE__);
        Lock(p);
        const u32 release = p->ui32Released;
        // Equal counts mean there is nothing to present, as when ExternalSTParserDelete wakes an
        // idle task only to end it.
        const bool present = release != p->ui32Finished;
        if (present) Store(gbExtSTParserRunning, 1);
        Unlock(p);
        if (present) {
            (void)OS_TaskDelayMsec(kStartDelayMs);
            // bStop is first looked at after the start delay, so a stop that arrives during that
            // second waits it out, and the loop then runs no step.
            while (Load(p->bStop) == 0) {
                (void)OS_TaskDelayMsec(kStepMs);
                (void)ExternalSTProcess(handle);
            }
            Lock(p);
            // The running flag, the count and the give change in one locked section, so a stop
            // woken by the give finds the count already updated.
            Store(gbExtSTParserRunning, 0);
            p->ui32Finished = release;
            (void)OS_SemGive(p->ui32SynchSem);
            Unlock(p);
        }
        if (Load(p->bExit)) break;
    }
    (void)ExternalSTRenderUninit();
    return 0;
}

i32 ExternalSTCreate(tagEXTERNALST_INFO** handle, void* streamCtrl) {
    if (!handle) {
        AppLog("ExternalSTCreate: NULL Pointer!");
        return -5;
    }
    auto* h = static_cast<tagEXTERNALST_INFO*>(OS_MemAlloc(sizeof(tagEXTERNALST_INFO)));
    const char* failure = nullptr;
    if (!h) {
        failure = "ExternalSTCreate: Failure creating handle!";
    } else {
        std::memset(h, 0, sizeof *h);
        // The stream handle and the DirectFB pointer are in place before the parser is created,
        // because its task starts working with this handle at once.
        h->pvStreamCtrl = streamCtrl;
        gpstExtSubFB = pDfb;
        if (ExternalSTParserCreate(h) != 0) {
            failure = "ExternalSTCreate: Failure creating ExternalST Parser!";
        } else if (!(gui32ExtSTMut = OS_SemBCreate(0, 1))) {
            // A failed parser creation has already cleaned up after itself. Here the parser exists
            // and its task holds h, so it must be taken down before h is freed below.
            failure = "ExternalSTCreate: Failure creating module mutex!";
            (void)ExternalSTParserDelete();
        }
    }
    if (!failure) {
        *handle = h;
        return 0;
    }
    AppLog("%s", failure);
    OS_MemFree(h);
    *handle = nullptr;
    AppLog("%s: ERROR\n", "ExternalSTCreate");
    return -1;
}

i32 ExternalSTAddData(tagEXTERNALST_INFO* handle, const u8* data, u32 size, u32 frameRateCode, u32 type) {
    if (!handle) {
        AppLog("ExternalSTAddData: ExternalST Module not initialized!");
        return -3;
    }
    handle->ui32StartTime = 0;
    handle->ui32EndTime = 0;
    handle->ui32FrameRate = convertFrameRate(frameRateCode);
    // Only the pointer is kept: pui8Data moves along the entries while gpui8ExtSTImage stays at
    // the start. The caller's image must therefore stay mapped for as long as entries are parsed
    // from it.
    handle->pui8Data = data;
    handle->ui32Type = type;
    gpui8ExtSTImage = data;
    // Indexed by type, so the rows must keep the order of the EXTST_TYPE_ values: type 3 picks the
    // fourth row, SRT.
    static constexpr FormatOps kFormats[] = {
        {ExternalSTParseTXT_Init, ExternalSTParseTXT_UnInit, ExternalSTParseTXT, ExternalSTRenderTXT,
         ExternalSTSkipTXT, ExternalSTSkipTXTInit, "\n TXT"},
        {ExternalSTParseSSA_Init, ExternalSTParseSSA_UnInit, ExternalSTParseSSA, ExternalSTRenderSSA,
         ExternalSTSkipSSA, ExternalSTSkipSSAInit, "\n SSA"},
        {ExternalSTParseSMI_Init, ExternalSTParseSMI_UnInit, ExternalSTParseSMI, ExternalSTRenderSMI,
         ExternalSTSkipSMI, ExternalSTSkipSMIInit, "\n SMI"},
        {ExternalSTParseSRT_Init, ExternalSTParseSRT_UnInit, ExternalSTParseSRT, ExternalSTRenderSRT,
         ExternalSTSkipSRT, ExternalSTSkipSRTInit, "\n SRT"},
        {ExternalSTParseSUB_Init, ExternalSTParseSUB_UnInit, ExternalSTParseSUB, ExternalSTRenderSUB,
         ExternalSTSkipSUB, ExternalSTSkipSUBInit, "\n SUB"},
    };
    if (type < sizeof kFormats / sizeof kFormats[0]) {
        const FormatOps& f = kFormats[type];
        gpfnExtSTParseInit = f.parseInit;
        gpfnExtSTParseUnInit = f.parseUnInit;
        gpfnExtSTParse = f.parse;
        gpfnExtSTDraw = f.draw;
        gpfnExtSTSkip = f.skip;
        gpfnExtSTSkipInit = f.skipInit;
        AppLog("%s", f.logLine);
    }
    handle->ui32DataSize = size;
    return 0;
}

i32 ExternalSTGetState(tagEXTERNALST_INFO* handle) {
    if (!handle) {
        AppLog("%s:  ExternalST Module not initialized\n", __func__);
        return -1;
    }
    return static_cast<i32>(handle->ui32State);
}

i32 ExternalSTShow(tagEXTERNALST_INFO* handle, i32 show) {
    if (!handle) {
        AppLog("ExternalSTShow: ExternalST Module not initialized!");
        return -3;
    }
    // The wait for the mutex is bounded; a timeout is logged, leaves bShow as it was and returns
    // 0.
    const i32 twoSeconds = static_cast<i32>(2 * OS_GetTickRate());
    if (OS_SemTakeTrack(gui32ExtSTMut, twoSeconds, __FILE__, __LINE__) != OS_OK) {
        AppLog("%s: SemTake Failed!!\n", __func__);
        return 0;
    }
    handle->bShow = show == 1 ? 1 : 0;
    (void)OS_SemGive(gui32ExtSTMut);
    return 0;
}

i32 ExternalSTDelete(tagEXTERNALST_INFO* handle) {
    // The stop comes first because it also runs the format's uninit, which ExternalSTParserDelete
    // does not; the delete then ends and joins the task.
    if (handle) {
        (void)ExternalSTParserStop(handle);
        (void)ExternalSTParserDelete();
    }
    if (gui32ExtSTMut) {
        (void)OS_SemDelete(gui32ExtSTMut);
        gui32ExtSTMut = 0;
    }
    if (handle) {
        // The task has been joined by now, so it no longer uses this text. The image is only
        // forgotten, not freed, as it belongs to the caller.
        OS_MemFree(handle->pui8Text);
        gpui8ExtSTImage = nullptr;
    }
    OS_MemFree(handle);
    return 0;
}

}  // extern "C"

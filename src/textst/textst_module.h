// What the module's own files share: the handle behind the callers' opaque
// pointer, the time mapping, the dialog search, the draw lock and the
// releases that creation, flushing and deletion have in common.
#pragma once

#include "os/os.h"
#include "textst/textst_info.h"

inline tag_TextSTInfo* TextSTInfoOf(void* handle) { return static_cast<tag_TextSTInfo*>(handle); }

// A stream start time on the presentation timeline: before the clip's IN
// time it is shown at the time base.
u32 textstMapStart(const tag_TextSTInfo* info, u32 pts);
// A stream end time on the presentation timeline: beyond the clip's OUT time
// it ends at the mapped OUT time.
u32 textstMapEnd(const tag_TextSTInfo* info, u32 pts);

// The first dialog of the clip that has not ended at `time`, or -1.
int textstGetNextDPS(tag_TextSTInfo* info, u32 time);
// Starts the decoder at the first dialog not ended at `time`, to the clip's
// last: 0 (also when no dialog is left), -1 when the decoder refused.
int textstStartDecoderFrom(tag_TextSTInfo* info, u32 time);
// Starts the decoder at the dialog of the current time: 0 (also when no
// dialog is left), -1, -5.
int textstFindDPSAndStartDecoder(tag_TextSTInfo* info);

// The check that opens the operations of one state: without a module
// "<name>: TextST Module not initialized!", in the other state "<name>: Must
// be in stop state!" (or running state); -2, else 0.
int textstRefuseOutside(const tag_TextSTInfo* info, u32 state, const char* name);

// Holds the handle's draw lock for its scope.
class TextSTDrawLock {
public:
    TextSTDrawLock(const tag_TextSTInfo* info, const char* file, int line) : sem_(info->drawLock) {
        (void)OS_SemTakeTrack(sem_, OS_WAIT_FOREVER, file, line);
    }
    ~TextSTDrawLock() { (void)OS_SemGive(sem_); }
    TextSTDrawLock(const TextSTDrawLock&) = delete;
    TextSTDrawLock& operator=(const TextSTDrawLock&) = delete;

private:
    u32 sem_;
};

// Releases and clears the shown composition; the caller holds the draw lock.
void textstReleaseShown(tag_TextSTInfo* info);
// Returns a loaded dialog style set to the pool; dialog style loaded := 0.
void textstFreeDSS(tag_TextSTInfo* info);
// Closes the converter; false when the close failed (it is dropped anyway).
bool textstCloseConverter(tag_TextSTInfo* info);
// Frees every font buffer and the decoder's font objects; font count := 0.
void textstFreeFonts(tag_TextSTInfo* info);

#include <initializer_list>

#include "cStream.h"

// Out of line so that every module and the host share one copy.
void cStream::ReleaseMsg(u8* message) {
    if (depth_ <= 0) return;
    u8** entry = Find(message);
    if (!entry) return;
    if (OS_MsgQSend(freeList_, entry, sizeof(u8*), OS_WAIT_FOREVER, 0) != 0) return;
    OS_SemTakeTrack(emptySem_, OS_WAIT_FOREVER, __FILE__, __LINE__);
    Fire(releaseCallback_, releaseArgument_);
    OS_SemGive(emptySem_);
    // The level is looked at here and when arming, never on receive: the
    // count drops at receive time, but the notification waits for a release.
    OS_SemTakeTrack(fullLevelSem_, OS_WAIT_FOREVER, __FILE__, __LINE__);
    if (levelCallback_ && NumFull() <= levelThreshold_) Fire(levelCallback_, levelArgument_);
    OS_SemGive(fullLevelSem_);
}

void StreamTearDown(cStream* stream, u8* block) {
    if (stream) {
        if (stream->fullList_) OS_MsgQDelete(stream->fullList_);
        stream->fullList_ = 0;
        if (stream->freeList_) OS_MsgQDelete(stream->freeList_);
        stream->freeList_ = 0;
        stream->releaseCallback_ = nullptr;
        stream->sendCallback_ = nullptr;
        stream->levelCallback_ = nullptr;
        OS_MemFree(stream->msgTable_);
        stream->msgTable_ = nullptr;
        for (u32* sem : {&stream->emptySem_, &stream->fullSem_, &stream->fullLevelSem_}) {
            if (*sem) OS_SemDelete(*sem);
            *sem = 0;
        }
        delete stream;
    }
    OS_MemFree(block);
}

/*
 * Checks a thumbnail request for a program or playlist, copies it to the heap and queues it as a
 * message, without waiting for the picture. The two entry points differ in the message id and in
 * the table count that bounds the number. Once sent, the request block belongs to the receiver.
 */
#include "core/vrm/vrm_app_thumbnail.h"

#include "core/vrm/pbm/src/vrm_pbm_thumbnail_starts.h"
#include "core/vrm/pbm/vrm_pbm.h"
#include "core/vrm/smm/vrm_smm.h"
#include "core/vrm/vrm_ifo.h"
#include "os/os.h"
#include "util/log.h"

namespace {

constexpr u32 kBadParameter = 3;
constexpr u32 kFailed = 1;
constexpr u64 kBytesPerPixel = 4;

// The buffer is written by the engine's decoder: it must hold the whole
// picture, reckoned in 64 bits.
bool BufferHoldsPicture(const void* buffer, u32 bufferSize, u32 width, u32 height) {
    // Sizes are narrowed first, as the request stores them: a width of 65536 becomes 0 and is
    // refused. 720 by 480 needs 1382400 bytes.
    const u16 w = static_cast<u16>(width), h = static_cast<u16>(height);
    return buffer && w != 0 && h != 0 && u64{w} * h * kBytesPerPixel <= bufferSize;
}

u32 Request(u32 id, u32 number, u32 count, void* buffer, u32 bufferSize, u32 width, u32 height,
            void* context) {
    const u8 n = static_cast<u8>(number);
    if (!BufferHoldsPicture(buffer, bufferSize, width, height) || n == 0 || n > count) return kBadParameter;
    auto* request = static_cast<tagVRM_THUMBNAIL_REQUEST*>(OS_MemAlloc(sizeof(tagVRM_THUMBNAIL_REQUEST)));
    if (!request) {
        AppLog("VRM_UOP_RequestProgramThumbnail(): OS_MemAlloc() API Failed ");
        return kFailed;
    }
    *request = {n, buffer, bufferSize, {static_cast<u16>(width), static_cast<u16>(height)}, context};
    const tagVRM_MSG message{0, id, reinterpret_cast<uintptr_t>(request), 0};
    // Announced before the send, since the receiver may take the message before the send returns;
    // a failed send withdraws the announcement and frees the block, which nobody else holds then.
    VRM_PBM_ThumbnailQueued();
    if (VRM_SMM_SendMsg(&message) != 0) {
        VRM_PBM_ThumbnailNotQueued();
        OS_MemFree(request);
        return kFailed;
    }
    return 0;
}

}  // namespace

u32 VrmAppRequestProgramThumbnail(u32 program, void* buffer, u32 bufferSize, u32 width, u32 height,
                                  void* context) {
    return Request(VRM_MSG_PG_THUMBNAIL, program, gsIfoHandle.ucPgNs, buffer, bufferSize, width, height,
                   context);
}

u32 VrmAppRequestPlaylistThumbnail(u32 playlist, void* buffer, u32 bufferSize, u32 width, u32 height,
                                   void* context) {
    return Request(VRM_MSG_PL_THUMBNAIL, playlist, gsIfoHandle.ucPlNs, buffer, bufferSize, width, height,
                   context);
}

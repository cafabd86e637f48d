// The numbers and the two size values narrowed to the record's widths;
// the buffer and the caller's value travel pointer-sized.
#include "core/vrm/vrm_app_thumbnail.h"

#include "core/vrm/vrm_uop.h"

u32 VrmAppRequestProgramThumbnail(u32 program, uintptr_t cap1, u32 cap2, u32 cap3, u32 cap4,
                                  uintptr_t caller) {
    return VRM_UOP_RequestProgramThumbnail(static_cast<u8>(program), cap1, cap2, static_cast<u16>(cap3),
                                           static_cast<u16>(cap4), caller);
}

u32 VrmAppRequestPlaylistThumbnail(u32 playlist, uintptr_t cap1, u32 cap2, u32 cap3, u32 cap4,
                                   uintptr_t caller) {
    return VRM_UOP_RequestPlaylistThumbnail(static_cast<u8>(playlist), cap1, cap2, static_cast<u16>(cap3),
                                            static_cast<u16>(cap4), caller);
}

// Drive controls that are not built yet.
#include "disc.h"
#include "drive/drive_control.h"

extern "C" int DriveSetTocResponse(u32, const void*, u32) {
    drive::DriveLog("DriveSetTocResponse: not built yet");
    return DRIVE_ERR_INVALID;
}

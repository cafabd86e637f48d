// The check of a DirectFB call's result that every renderer on the
// sub-picture layer shares: a failure logs the renderer's file name, the line
// and the call's text with DirectFB's reason ("%s <%d>:\n\t<call>: <reason>"),
// and the caller fails. No failure ends the process.
//
// Each renderer names itself once and wraps the check in its own macro:
//     #define XYZ_DFB(call) DFB_CHECKED("src/xyz/xyz_render", call)
#pragma once

// True when `result` is DFB_OK; otherwise logs and false.
bool DfbCheck(const char* file, int result, const char* call, int line);

#define DFB_CHECKED(file, call) ::DfbCheck((file), static_cast<int>(call), #call, __LINE__)
